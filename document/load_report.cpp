#include "document/load_report.h"

#include <set>

#include "document/message_box.h"

namespace {
int g_depth = 0;
std::set<std::string>& shown() {
    static std::set<std::string> texts;
    return texts;
}
}  // namespace

LoadReportScope::LoadReportScope() {
    if (g_depth++ == 0) shown().clear();
}

LoadReportScope::~LoadReportScope() {
    if (--g_depth == 0) shown().clear();
}

void report_load_problem(const std::string& text) {
    if (g_depth > 0 && !shown().insert(text).second) return;
    show_message_box(text, MessageIcon::exclamation);
}
