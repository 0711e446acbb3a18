#pragma once
// Problems found while a patch is read (a module of a type this build does
// not know, a pin its type does not declare). Each is shown in a message
// box; while a LoadReportScope is open on the thread the same text is shown
// only once.
#include <string>

class LoadReportScope {
public:
    LoadReportScope();
    ~LoadReportScope();
    LoadReportScope(const LoadReportScope&) = delete;
    LoadReportScope& operator=(const LoadReportScope&) = delete;
};

void report_load_problem(const std::string& text);
