#pragma once
// A dialog run modally on a worker thread of its own, so the thread that
// starts it is never blocked. Stop ends the dialog and waits for the thread;
// while it waits, the calling thread keeps answering the messages the
// dialog's thread sends to its windows (a dialog owned by one of them
// talks to it as it closes), so the wait cannot lock up.
#include <functional>
#include <memory>

class CDialog;

class DialogThread {
public:
    using Factory = std::function<std::unique_ptr<CDialog>()>;

    DialogThread() = default;
    // Stops a running dialog.
    ~DialogThread();
    DialogThread(const DialogThread&) = delete;
    DialogThread& operator=(const DialogThread&) = delete;

    // Starts a thread that makes its dialog with `make` (on that thread) and
    // runs it modally; the thread ends when the dialog closes. False when
    // one is still running or no thread can be started (natively always).
    bool Start(Factory make);
    // True from Start until the thread has ended.
    bool running() const;
    // Asks the dialog to close and waits until the thread has ended; then
    // nothing of it is left. Nothing when no thread was started.
    void Stop();

    // Threads of this kind alive in the process.
    static int live_count();

    // What the thread and its starter share (the platform's).
    struct State;

private:
    std::shared_ptr<State> state_;
};
