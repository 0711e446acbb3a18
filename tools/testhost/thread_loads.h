#pragma once
// States saved and loaded on a second thread while the editor is open, as
// hosts that restore projects or automate from worker threads do: each
// round saves the bank chunk, sets every parameter to a random value, sets
// the saved chunk back and reads every parameter back. The GUI thread meets
// the loader in one of two ways hosts have:
// - lock: every call into the plug-in (the editor's idle from a timer on
//   the GUI thread among them) is made under one host lock, as JUCE's hosts
//   make them;
// - join: the GUI thread waits for the loader to finish without answering
//   any message.
// A plug-in whose load waits on the GUI thread (a window call from inside
// it) never lets the rounds finish; the watchdog says so and ends them.
#include <iosfwd>
#include <string>

#include "tools/testhost/host_windows.h"
#include "tools/testhost/test_host.h"

enum class ThreadLoadForm { lock, join };

struct ThreadLoadResult {
    int rounds = 0;  // finished
    int mismatches = 0;
    std::string first_mismatch;
    double slowest_load_ms = 0.0;
    double slowest_idle_ms = 0.0;  // the editor's idle calls meanwhile (lock form)
    bool timed_out = false;
};

bool parse_thread_load_form(const std::string& text, ThreadLoadForm& form);
const char* thread_load_form_name(ThreadLoadForm form);

// The editor is open in `parent`. On a time-out the loader is left where it
// hangs (the caller ends the process).
ThreadLoadResult run_thread_loads(TestHost& host, HostWindows& windows, ThreadLoadForm form, int rounds,
                                  int timeout_ms);

// One line for the log; false when the rounds failed.
bool print_thread_loads(const ThreadLoadResult& r, ThreadLoadForm form, int rounds, std::ostream& out);
