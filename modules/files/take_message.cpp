#include "modules/files/take_message.h"

std::string take_missed_message(const ReplacingFile& take, const std::string& write_error) {
    std::string lead, subject;
    switch (take.missed()) {
        case ReplacingFile::Missed::none: return {};
        case ReplacingFile::Missed::unwritten:
            lead = write_error;
            subject = "what reached the disk";
            break;
        case ReplacingFile::Missed::refused:
            lead = "The take could not replace the file";
            subject = "it";
            break;
        case ReplacingFile::Missed::replaced:
            lead = "Another take replaced the file while this one was recorded";
            subject = "this one";
            break;
    }
    if (!take.kept_take().empty()) return lead + "; " + subject + " was kept as " + take.kept_take();
    if (!take.left_part().empty())
        return lead + "; " + subject + " stays in " + take.left_part() + " until the next take keeps it";
    return lead;
}
