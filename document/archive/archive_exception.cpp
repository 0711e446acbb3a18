/*
 * Turns a numeric cause and an optional detail into the exception that archive code throws.
 * Callers go through throw_archive_error, whose constructor call builds the complete message at
 * once, so what() merely returns stored text.
 */
#include "document/archive/archive_exception.h"

namespace {
const char* cause_text(int cause) {
    switch (cause) {
        case CArchiveException::generic: return "archive error";
        case CArchiveException::readOnly: return "archive is read-only";
        case CArchiveException::endOfFile: return "unexpected end of archive";
        case CArchiveException::writeOnly: return "archive is write-only";
        case CArchiveException::badIndex: return "bad object index in archive";
        case CArchiveException::badClass: return "bad class in archive";
        case CArchiveException::badSchema: return "unsupported schema in archive";
        // The cause arrives as a plain int, so values outside 1 to 7 get the generic text.
        default: return "archive error";
    }
}
}  // namespace

CArchiveException::CArchiveException(int cause, std::string detail)
    : m_cause(cause), message_(cause_text(cause)) {
    // Cause 3 with detail "x" reads "unexpected end of archive: x".
    if (!detail.empty()) message_ += ": " + detail;
}

void throw_archive_error(int cause, const std::string& detail) { throw CArchiveException(cause, detail); }
