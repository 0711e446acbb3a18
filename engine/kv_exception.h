#pragma once
// An engine build error: code 1 a feedback path, code 2 note sources that
// cannot share one voice (a note-source container nested in another, or
// several note sources in one voice). The two unit generators say where
// (an error raised while the units are made outlives them: the container
// deletes what it built). A build error may carry its own message text,
// reported by the module titled `title`.
#include <cstdint>
#include <string>

class ug_base;

struct KvException {
    static constexpr int32_t kFeedback = 1;
    static constexpr int32_t kNoteSources = 2;

    KvException(int32_t c, ug_base* a, ug_base* b, std::string text = {}, std::string module_title = {})
        : code(c), ug1(a), ug2(b), message(std::move(text)), title(std::move(module_title)) {}

    // The message as the user reads it: the module's title, " : ", the text.
    std::string user_text() const { return title.empty() || message.empty() ? message : title + " : " + message; }

    int32_t code;
    ug_base* ug1;
    ug_base* ug2;
    std::string message;
    std::string title;
};
