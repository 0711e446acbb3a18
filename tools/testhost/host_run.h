#pragma once
// One run of the test host over a plug-in, as the command line asks: load,
// set rate and block size, resume, play the MIDI (a file or a note list) and
// the input audio through it, write the output as a WAVE file and print what
// happened. The Windows program and the tests share it.
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/vst2/vst2_effect.h"
#include "tools/testhost/host_windows.h"
#include "tools/testhost/note_list.h"
#include "tools/testhost/wave_probe.h"

struct RunOptions {
    std::string plugin_path;
    std::string wave_path;
    std::string midi_path;  // empty: none
    double seconds = 0.0;
    int sample_rate = 44100;
    int block_size = 512;
    std::vector<HostNote> notes;
    double sine_hz = 0.0;
    double tempo = 120.0;
    bool float_wave = false;
    bool accumulate = false;
    bool chunk = false;   // bank chunk read, set back and read again
    bool editor = false;  // open the editor on a parent window
    std::string editor_script;  // then run these user actions on it (editor_script.h)
    // Then this many rounds of state saved and loaded on a second thread
    // while the editor is open (thread_loads.h), the GUI thread meeting the
    // loader in this form.
    int thread_loads = 0;
    std::string thread_load_form = "lock";
    bool timing = false;  // print the time per block
    int idle_every = 0;   // the host's idle pass every this many blocks (0: only after the render)
    bool watch_folder = false;  // watch the process's current directory while the plug-in runs
    // After the render: the host sequences and the validator's checks, with
    // the same rate, block size, MIDI and length.
    bool conformance = false;
    // Press OK on the plug-in's message boxes and print their texts
    // (the Windows program only).
    bool answer_messages = false;
    // The plug-in's file dialogs answered in turn with these paths (empty:
    // cancelled) (the Windows program only).
    std::vector<std::string> file_dialogs;
    std::vector<ProbeWindow> probes;  // level, pitch, silence and notes of the output
    // Programs the host selects during the render, from the block that holds
    // each time on (seconds, in order).
    struct ProgramChange {
        double seconds = 0.0;
        int program = 0;
    };
    std::vector<ProgramChange> programs;
    // After the render and its suspend: this many more resume and suspend
    // pairs without an audio call between (as hosts do when they scan, load
    // a project or change the rate).
    int cycles = 0;
    // The process ends at the block that holds this time (seconds; below 0:
    // never), at once and without clean-up, as a crash would end it.
    double kill_at = -1.0;
    // A second instance of the plug-in, resumed with the first and played
    // block by block beside it with the same input and MIDI for this many
    // seconds, then suspended (0: none).
    double second_seconds = 0.0;
    // At the block that holds `hold_seconds` (below 0: never) the render
    // waits until the file `hold_until` exists (at most a minute), so that
    // another process can run meanwhile.
    double hold_seconds = -1.0;
    std::string hold_until;
    // More plug-in libraries (a library named again gives another instance
    // of it): the plug-in and these are each played alone, then all at once
    // on a thread each (the Windows program only).
    std::vector<std::string> together;
};

// Ends this process at once (--kill-at).
using EndProcess = void (*)();

// Arguments after the program name. False with a message for a bad line.
bool parse_run_options(const std::vector<std::string>& args, RunOptions& options, std::string& error);
std::string run_usage();

// Exit code: 0 done, 1 failed (the message is printed).
int run_host(VstPluginEntry entry, const RunOptions& options, std::ostream& out, HostWindows* windows = nullptr,
             EndProcess end_process = nullptr);
