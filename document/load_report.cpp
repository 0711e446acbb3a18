#include "document/load_report.h"

#include <set>

#include "document/message_box.h"

namespace {
// Per thread: each document read on its own thread reports its own problems.
thread_local int t_depth = 0;
std::set<std::string>& shown() {
    thread_local std::set<std::string> texts;
    return texts;
}
}  // namespace

LoadReportScope::LoadReportScope() {
    if (t_depth++ == 0) shown().clear();
}

LoadReportScope::~LoadReportScope() {
    if (--t_depth == 0) shown().clear();
}

void report_load_problem(const std::string& text) {
    if (t_depth > 0 && !shown().insert(text).second) return;
    show_message_box(text, MessageIcon::exclamation);
}
