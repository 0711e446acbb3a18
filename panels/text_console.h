#pragma once
// The document of "Monitor" and "MIDI Monitor": a small text console. The
// engine unit posts lines from the audio thread (tty_post_line); the GUI
// thread moves them to the shown lines at its refresh and repaints. The
// console shows the last seven lines; "<CLS>" clears it, any other line
// that starts with "<" is dropped.
//
// The pending lines are a fixed ring of seven lines of at most
// kMaxLineLength characters plus a pending clear: a line that could never
// show is dropped when it is posted, so a host that stops its idle calls
// cannot make the console grow, and posting allocates nothing. The console
// mutex guards the ring only and is taken inside the application's
// pending-list work, never the other way round (tty_post_line asks for the
// refresh after it has released it).
//
// On the panel the console is an owner-drawn window of 200 x 100 pixels:
// black, the shown lines oldest first, 12 pixels a line, in the skin font
// "tty" of the window's skin.
#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "engine/text_console.h"
#include "panels/self_drawing.h"

class Ctl_tty : public Ctl_SelfDrawing, public text_console {
    KV_DECLARE_SERIAL(Ctl_tty)
public:
    static constexpr int kShownLines = 7;
    static constexpr int kMaxLineLength = 255;
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    explicit Ctl_tty(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new Ctl_tty(type); }

    // The unit gets this console to print on.
    ug_base* CreateEngineObject() override;
    void SendValueToEngine() override {}
    // The pending lines become shown lines, then the panel repaints.
    void Refresh() override { RefreshFromEngine(); }
    void RefreshFromEngine();

    // Any thread; newline characters are dropped and a line is cut to
    // kMaxLineLength characters.
    void tty_post_line(const char* text) override;

    // GUI thread: one line onto the shown lines ("<CLS>" clears them, other
    // "<" lines are dropped; at most kShownLines stay).
    void AddShownLine(const std::string& text);
    const std::deque<std::string>& shown_lines() const { return shown_; }

    // ---- the panel window
    void Paint(CWnd* window, CDC& dc) override;
    KvSize GetSize() override { return {kWidth, kHeight}; }
    static constexpr int kLineHeight = 12;
    // Lines waiting for the refresh (any thread).
    int pending_count();

private:
    struct line {
        std::array<char, kMaxLineLength + 1> text;
    };

    std::mutex mutex_;
    std::array<line, kShownLines> pending_{};
    int pending_first_ = 0;  // oldest pending line
    int pending_count_ = 0;
    bool pending_clear_ = false;
    std::deque<std::string> shown_;
};
