#pragma once
// An engine build error: code 1 a feedback path, code 2 note sources that
// cannot share one voice (a note-source container nested in another, or
// several note sources in one voice). The two unit generators say where;
// a build error may carry its own message text.
#include <cstdint>
#include <string>

class ug_base;

struct KvException {
    static constexpr int32_t kFeedback = 1;
    static constexpr int32_t kNoteSources = 2;

    KvException(int32_t c, ug_base* a, ug_base* b, std::string text = {})
        : code(c), ug1(a), ug2(b), message(std::move(text)) {}

    int32_t code;
    ug_base* ug1;
    ug_base* ug2;
    std::string message;
};
