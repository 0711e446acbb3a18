/*
 * Carries an archive failure as a number for code to test and a text for people to read, both set
 * on construction.
 */
#pragma once
#include <exception>
#include <string>

// An archive error; the cause ends the whole read.
class CArchiveException : public std::exception {
public:
    enum Cause {
        generic = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
    };

    explicit CArchiveException(int cause, std::string detail = {});
    int cause() const { return m_cause; }
    const char* what() const noexcept override { return message_.c_str(); }

    // Writable from outside, but the message is not rebuilt when it changes.
    int m_cause;

private:
    std::string message_;
};

[[noreturn]] void throw_archive_error(int cause, const std::string& detail = {});
