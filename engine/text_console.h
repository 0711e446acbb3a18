#pragma once
// Where the diagnostic modules ("Monitor", "MIDI Monitor") print their
// lines: the console their document keeps. The document implements it and
// gives it to its engine object when it creates it.
class text_console {
public:
    virtual ~text_console() = default;
    // Any thread, the audio thread included: copies the line (newline
    // characters are dropped) into the console's pending lines. The console
    // keeps what it can show, so a stream of lines with no refresh in
    // between needs no more memory. The caller asks for the refresh.
    virtual void tty_post_line(const char* text) = 0;
};
