/*
 * Reads the command line into a RunOptions, then takes one plug-in through a whole session and
 * reports each stage as text on a stream. parse_run_options settles the ranges and the conflicts
 * between options, and run_host counts on that when it turns seconds into frames. The render is a
 * single call; what must happen between blocks (holding, killing, the second instance, idle
 * passes, program changes) hangs on the job's before_block callback. The editor, the chunk and the
 * resume cycles follow the render while the plug-in is still open. The measurements are printed
 * next, then the plug-in is closed and the WAVE file written. The answer is 0, or 1 as soon as a
 * stage fails.
 */
#include "tools/testhost/host_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <thread>
#include <ostream>

#include "tools/testhost/editor_script.h"
#include "tools/testhost/thread_loads.h"
#include "tools/testhost/host_sequences.h"
#include "tools/testhost/plugin_validator.h"
#include "tools/testhost/smf_reader.h"
#include "tools/testhost/test_host.h"
#include "tools/testhost/wave_writer.h"

namespace {

// The whole text must be the number: strtod stops at the first character it can't use, so "4x"
// ends short of the size and is refused. The finite test refuses "inf", "nan" and overflows such
// as "1e999". With a text that isn't empty, out is written even when the answer is false.
bool number_text(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(out);
}

// The range is tested before the cast, so the conversion can't overflow while low and high fit an
// int. Exponents count as whole numbers too: "48e3" gives 48000, "2.5" fails at floor. On false,
// out keeps its old value.
bool whole_number(const std::string& text, double low, double high, int& out) {
    double v = 0.0;
    if (!number_text(text, v) || v < low || v > high || v != std::floor(v)) return false;
    out = static_cast<int>(v);
    return true;
}

// snprintf cuts the text at 63 characters, so a huge value loses its end instead of overrunning
// the buffer.
std::string fixed(double v, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, v);
    return text;
}

// Reads the id as four characters, highest byte first: 0x41424344 gives "ABCD". A byte outside
// printable ASCII becomes '?', so the text always has four characters and can't upset the output.
std::string id_text(int32_t id) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<uint32_t>(id) >> shift) & 0xFF);
        text += (c >= 32 && c < 127) ? c : '?';
    }
    return text;
}

// "seconds:program,..." with the times in order.
bool parse_program_list(const std::string& text, std::vector<RunOptions::ProgramChange>& out, std::string& error) {
    // Set before the loop so that every early return carries the message; cleared only once the
    // whole list has passed.
    error = "--programs needs seconds:program,... with the times in order, e.g. 0:0,4:1";
    std::string item;
    for (size_t at = 0; at <= text.size();) {
        // A missing comma gives npos, the largest size_t, so min picks the end of the text. For
        // "0:0,4:1" the items are "0:0" (at becomes 4) and "4:1" (at becomes 8, past the size of
        // 7, which ends the loop). An empty text or a trailing comma still yields one empty item,
        // which has no colon and is refused.
        const size_t comma = std::min(text.find(',', at), text.size());
        item = text.substr(at, comma - at);
        at = comma + 1;
        const size_t colon = item.find(':');
        RunOptions::ProgramChange c;
        if (colon == std::string::npos || !number_text(item.substr(0, colon), c.seconds) || c.seconds < 0.0 ||
            !whole_number(item.substr(colon + 1), 0, 1e6, c.program))
            return false;
        // Equal times may follow each other. The order matters because run_host walks the list
        // with one index that never goes back. A repeated --programs adds to the same list, so its
        // times must go on from the earlier ones.
        if (!out.empty() && c.seconds < out.back().seconds) return false;
        out.push_back(c);
    }
    error.clear();
    return true;
}

// The number of failed checks of the editor script (and of the thread
// loads). Loads that hang end the process.
int run_editor(TestHost& host, HostWindows* windows, const RunOptions& options, std::ostream& out,
               EndProcess end_process) {
    // A plug-in without an editor, or a host without windows, counts as a failure only if a script
    // was to be run on the editor.
    const auto rect = host.edit_rect();
    if (!rect) {
        out << "editor: none\n";
        return options.editor_script.empty() ? 0 : 1;
    }
    const int width = rect->right - rect->left;
    const int height = rect->bottom - rect->top;
    if (!windows) {
        out << "editor: " << width << " x " << height << " (no windows here)\n";
        return options.editor_script.empty() ? 0 : 1;
    }
    std::string error;
    void* parent = windows->create_parent(width, height, error);
    if (!parent) {
        out << "editor: " << width << " x " << height << ", no parent window: " << error << "\n";
        return options.editor_script.empty() ? 0 : 1;
    }
    host.edit_open(parent);
    // Editors may finish their windows in messages or idle calls, so ten rounds of both come
    // before the child window is measured and the script runs.
    for (int i = 0; i < 10; ++i) {
        windows->pump_messages();
        host.idle();
    }
    int child_width = 0, child_height = 0;
    out << "editor: " << width << " x " << height;
    if (windows->child_size(parent, child_width, child_height)) {
        out << ", child window " << child_width << " x " << child_height << "\n";
    } else {
        out << ", no child window\n";
    }
    int failures = 0;
    if (!options.editor_script.empty()) {
        std::vector<std::string> lines;
        if (read_editor_script(options.editor_script, lines)) {
            failures = run_editor_script(host, *windows, parent, lines, out);
        } else {
            out << "editor check failed: can't read " << options.editor_script << "\n";
            failures = 1;
        }
        out << "editor checks: " << (failures ? "failed" : "passed") << "\n";
    }
    if (options.thread_loads > 0) {
        ThreadLoadForm form = ThreadLoadForm::lock;
        // The answer isn't looked at: parse_run_options has already refused texts given to
        // --thread-load-form that name no form.
        parse_thread_load_form(options.thread_load_form, form);
        constexpr int kTimeoutMs = 30000;
        const ThreadLoadResult r = run_thread_loads(host, *windows, form, options.thread_loads, kTimeoutMs);
        if (!print_thread_loads(r, form, options.thread_loads, out)) ++failures;
        if (r.timed_out) {
            // The loader hangs inside the plug-in: nothing can be closed.
            out.flush();
            // Without an end_process the function returns with the editor still open and its
            // parent window still there, as the close below would call into the hanging plug-in.
            if (end_process) end_process();
            return failures;
        }
    }
    // The editor closes first: destroying the parent also destroys its child windows, which would
    // take the editor's window away while the plug-in still uses it.
    host.edit_close();
    windows->destroy_parent(parent);
    return failures;
}

// Prints the plug-in's own text for each value and the raw value in brackets. At most 32 are
// listed: with 40 parameters, 0 to 31 are shown and the last line says 8 more.
void print_parameters(TestHost& host, std::ostream& out) {
    const int32_t count = host.effect()->numParams;
    constexpr int32_t kShown = 32;
    for (int32_t i = 0; i < count && i < kShown; ++i) {
        out << "parameter " << i << ": " << host.parameter_name(i).text << " = "
            << host.parameter_display(i).text;
        const std::string label = host.parameter_label(i).text;
        if (!label.empty()) out << " " << label;
        out << " (" << fixed(host.get_parameter(i), 4) << ")\n";
    }
    if (count > kShown) out << "parameters: " << (count - kShown) << " more not shown\n";
}

// Polls the process's current directory on a thread of its own until
// stopped, counting the polls that saw another one than at the start.
class FolderWatch {
public:
    // The folder stays the one found at the start, so a change that lasts raises the changes with
    // every poll, not once.
    struct Report {
        std::string folder;
        int64_t checks = 0;
        int64_t changes = 0;
    };
    // Destroying a std::thread that is still joinable ends the program. run_host has error returns
    // while the watch runs, and this join covers them.
    ~FolderWatch() { stop(); }
    // The starting folder and running_ are set before the thread exists: the thread then reads the
    // folder without a lock, and its loop doesn't end at once. Call it once per watch, as
    // assigning over a joinable thread ends the program.
    void start() {
        std::error_code ec;
        report_.folder = std::filesystem::current_path(ec).string();
        running_ = true;
        thread_ = std::thread([this] {
            while (running_) {
                // With an error code a failed query doesn't throw on this thread, which would end
                // the process. It gives an empty path instead, and that counts as a change.
                std::error_code e;
                const std::string now = std::filesystem::current_path(e).string();
                ++report_.checks;
                if (now != report_.folder) ++report_.changes;
                // A change that is undone between two polls, about 200 microseconds apart or more,
                // can go unseen.
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    // The join comes before the report is copied, so the plain counters are read only after the
    // thread has stopped writing them. A second call finds nothing to join and gives the same
    // report, which the destructor relies on after run_host has called stop.
    Report stop() {
        running_ = false;
        if (thread_.joinable()) thread_.join();
        return report_;
    }

private:
    // Atomic because the caller's thread clears it while the watching thread reads it. The report
    // needs no such care: while the watch runs, the thread alone touches it.
    std::atomic<bool> running_{false};
    std::thread thread_;
    Report report_;
};

// One line per parameter the plug-in reported: how often, and the range
// of the values.
void print_automation(TestHost& host, std::ostream& out) {
    struct Range {
        int64_t count = 0;
        float lo = 0.0f, hi = 0.0f;
    };
    // The map is ordered, so the lines come out by rising parameter index, not in the order of the
    // reports.
    std::map<int32_t, Range> ranges;
    for (const AutomateRecord& r : host.automation()) {
        Range& g = ranges[r.index];
        // The first value sets both ends. Without the test on the count, the starting 0 would join
        // the range: 0.5 and 0.7 would print as 0.0000 .. 0.7000.
        g.lo = g.count == 0 ? r.value : std::min(g.lo, r.value);
        g.hi = g.count == 0 ? r.value : std::max(g.hi, r.value);
        ++g.count;
    }
    for (const auto& [index, g] : ranges)
        out << "automated " << index << ": " << g.count << " values, " << fixed(g.lo, 4) << " .. " << fixed(g.hi, 4)
            << "\n";
}

// Reads the chunk, gives the same bytes back and reads again; the two readings are compared byte
// by byte. A difference is printed but doesn't fail the run.
void chunk_round_trip(TestHost& host, std::ostream& out) {
    const std::vector<uint8_t> first = host.get_chunk(false);
    if (first.empty()) {
        out << "chunk: none\n";
        return;
    }
    const intptr_t taken = host.set_chunk(first, false);
    const std::vector<uint8_t> second = host.get_chunk(false);
    out << "chunk: " << first.size() << " bytes, set answered " << taken << ", round trip "
        << (first == second ? "ok" : "differs") << "\n";
}

// One line per window, then one per listed note and a summary of the
// window's notes. Answers how many listed notes do not sound.
int64_t print_probes(const std::vector<std::vector<float>>& outputs, const RunOptions& options, std::ostream& out) {
    // Sums the missing notes of all windows; windows without listed notes add nothing. run_host
    // fails the run when the sum is above 0.
    int64_t silent = 0;
    if (outputs.empty()) return silent;
    for (const ProbeWindow& w : options.probes) {
        const std::string head = "probe " + fixed(w.start, 3) + "+" + fixed(w.length, 3) + " s: ";
        ProbeResult p;
        int64_t nonzero = 0, denormal = 0;
        double peak = 0.0;
        for (size_t channel = 0; channel < outputs.size(); ++channel) {
            const ProbeResult c = probe_samples(outputs[channel], options.sample_rate, w);
            // The level and pitch come from the first output alone, while the counts are summed
            // and the peak is the highest over all outputs.
            if (channel == 0) p = c;
            nonzero += c.nonzero;
            denormal += c.denormal;
            peak = std::max(peak, c.peak);
        }
        char peak_text[32];
        // Exponent form keeps tiny peaks visible: with four decimals, 1e-40 would read as 0.0000.
        std::snprintf(peak_text, sizeof peak_text, "%.2e", peak);
        out << head << "rms " << fixed(p.rms, 4) << ", pitch " << fixed(p.pitch_hz, 1) << " Hz, peak " << peak_text
            << ", nonzero " << nonzero << ", denormal " << denormal << "\n";
        if (w.notes_hz.empty()) continue;
        const std::vector<NoteCheck> notes = check_notes(outputs[0], options.sample_rate, w);
        int sounding = 0;
        double share = 0.0;
        for (const NoteCheck& k : notes) {
            // A deviation that rounds to zero loses its sign: -0.03 would otherwise print as
            // "-0.0", now it prints as "+0.0".
            const double cents = std::abs(k.cents) < 0.05 ? 0.0 : k.cents;
            out << head << "note " << fixed(k.hz, 2) << " Hz: rms " << fixed(k.rms, 4) << ", share "
                << fixed(100.0 * k.share, 1) << "%, neighbours " << fixed(k.neighbour_db, 1) << " dB, peak "
                << (cents >= 0.0 ? "+" : "") << fixed(cents, 1) << " cents: "
                << (k.sounds ? "sounds" : "DOES NOT SOUND") << "\n";
            sounding += k.sounds ? 1 : 0;
            share += k.share;
        }
        silent += static_cast<int64_t>(notes.size()) - sounding;
        out << head << sounding << " of " << notes.size() << " notes sound, holding " << fixed(100.0 * share, 1)
            << "% of the power\n";
    }
    return silent;
}

// The instance of --second-instance: resumed with the first, it plays the
// first's blocks until its own length, then it is suspended.
class SecondInstance {
public:
    SecondInstance(const HostSettings& settings, int64_t frames) : host_(settings), frames_(frames) {}
    // Follows the order run_host uses for the first instance: load, open, rate and block size, and
    // only then resume. After a failed load the instance isn't resumed, so playing() stays false.
    bool start(VstPluginEntry entry, std::string& error) {
        if (!host_.load(entry, error)) return false;
        host_.open();
        host_.set_sample_rate(host_.settings().sample_rate);
        host_.set_block_size(host_.settings().block_size);
        host_.resume();
        return true;
    }
    // The resumed state itself is the sign of playing: play() suspends the host at the end of its
    // length, which also ends the catch-up loop in run_host.
    bool playing() const { return host_.resumed(); }
    // The frames it has played.
    int64_t played() const { return played_; }
    // The block of the first's render that starts at `frame`.
    void play(const RenderJob& job, int64_t frame) {
        // before_block keeps calling for as long as the first instance renders, so calls after the
        // end of this one must do nothing.
        if (!host_.resumed()) return;
        RenderJob block;
        // The last block is cut to the length: with blocks of 512 and 1000 frames in all, the
        // block at 512 has 488 frames, played_ becomes 1000 and the host is suspended.
        block.frames = std::min<int64_t>(host_.settings().block_size, frames_ - frame);
        block.sine_hz = job.sine_hz;
        block.sine_amplitude = job.sine_amplitude;
        // Each block is rendered as a job of its own that starts at frame 0, so its messages are
        // moved: one at frame 700 falls in the block at 512 and becomes 188. Messages past a
        // shortened last block are left out.
        for (const TimedMidi& m : job.midi)
            if (m.frame >= frame && m.frame < frame + block.frames) {
                block.midi.push_back(m);
                block.midi.back().frame -= frame;
            }
        // A length that rounds to 0 frames renders nothing, but still reaches the suspend below,
        // so the instance doesn't stay resumed.
        if (block.frames > 0) host_.render(block);
        played_ = frame + block.frames;
        if (played_ >= frames_) host_.suspend();
    }

private:
    TestHost host_;
    int64_t frames_;
    // Also the frame at which run_host goes on with this instance when the first has finished.
    int64_t played_ = 0;
};

}  // namespace

// The option names here and the tests in parse_run_options are kept by hand; a new option needs
// both.
std::string run_usage() {
    return "usage: kv_testhost <plugin.dll> <out.wav> <seconds> <rate> <block> [song.mid] [options]\n"
           "  --notes=LIST   notes instead of a MIDI file: key:start:length[:velocity[:channel]],...\n"
           "  --sine=HZ      a sine of amplitude 0.5 on every input (default: silent inputs)\n"
           "  --tempo=BPM    the host's tempo (default 120)\n"
           "  --float        32-bit float samples (default: 16-bit PCM)\n"
           "  --accumulate   the accumulating audio call instead of processReplacing\n"
           "  --chunk        read the bank chunk, set it back and compare\n"
           "  --editor       open the editor on a parent window and report its size\n"
           "  --editor-script=FILE  then run the user actions and checks of FILE on it (a failure fails the run)\n"
           "  --thread-loads=N  then N rounds of the state saved, parameters set and the state loaded on a\n"
           "                 second thread with the editor open (implies --editor)\n"
           "  --thread-load-form=lock|join  the GUI thread meanwhile: idles under a host lock shared with\n"
           "                 the loader (default), or waits for the loader without answering messages\n"
           "  --time         print the time spent in the audio calls per block\n"
           "  --idle=N       the host's idle pass every N blocks during the render (default: after it)\n"
           "  --watch-folder report whether the process's current directory changed while the plug-in ran\n"
           "  --conformance  then run the host sequences and the validator's checks (a failure fails the run)\n"
           "  --answer-messages  press OK on every message box the plug-in shows and print its text\n"
           "  --file-dialog=PATH  the plug-in's next file dialog gets PATH and OK (no PATH: Cancel); one\n"
           "                 a dialog, in the order given\n"
           "  --programs=LIST  seconds:program,...: the host selects each program from the block that holds\n"
           "                 its time on\n"
           "  --cycles=N     after the render, N more resume and suspend pairs without audio between\n"
           "  --kill-at=S    end the process at the block that holds S seconds, at once, as a crash would\n"
           "  --second-instance=S  a second instance beside the first, played S seconds, then suspended\n"
           "  --hold-at=S:FILE  at the block that holds S seconds, wait until FILE exists (at most 60 s)\n"
           "  --together=DLL,DLL,...  these plug-ins too: each instance is played alone, then all at once\n"
           "                 on a thread each: created, resumed, played and closed together, then each\n"
           "                 made and resumed while the one before plays; each must\n"
           "                 render as it did alone, and none alone may be silent\n"
           "  --probe=LIST   windows start:length[:hz/hz/...],... in seconds: level and pitch of the first\n"
           "                 output, peak, nonzero and denormal samples of all outputs, and whether each listed\n"
           "                 note sounds at its pitch (a failed note makes the run fail)\n";
}

// Starts from default options. On false, error tells why and options may be half filled, so they
// shouldn't be used. Options and positional arguments may mix in any order, so checks that need
// two of them wait until the loop is done.
bool parse_run_options(const std::vector<std::string>& args, RunOptions& options, std::string& error) {
    options = RunOptions{};
    std::vector<std::string> positional;
    bool have_notes = false;
    for (const std::string& arg : args) {
        // Searching backwards from position 0 can match only there, so this is a prefix test. A
        // single dash, as in "-5", makes a positional argument.
        if (arg.rfind("--", 0) != 0) {
            positional.push_back(arg);
            continue;
        }
        // Only the first '=' splits, so a value may hold more of them. Without one, npos makes the
        // name the whole argument, and has_value tells "--x" from "--x=".
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
        const bool has_value = eq != std::string::npos;
        auto flag = [&](bool& target) {
            if (has_value) {
                error = name + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        if (name == "--float") {
            if (!flag(options.float_wave)) return false;
        } else if (name == "--accumulate") {
            if (!flag(options.accumulate)) return false;
        } else if (name == "--chunk") {
            if (!flag(options.chunk)) return false;
        } else if (name == "--editor") {
            if (!flag(options.editor)) return false;
        } else if (name == "--editor-script") {
            if (value.empty()) {
                error = "--editor-script needs a file";
                return false;
            }
            options.editor_script = value;
            // run_host reaches the script only through its test of the editor option, so the
            // script turns that on; --thread-loads does the same.
            options.editor = true;
        } else if (name == "--sine") {
            if (!number_text(value, options.sine_hz) || options.sine_hz <= 0.0) {
                error = "--sine needs a frequency above 0 Hz";
                return false;
            }
        } else if (name == "--tempo") {
            if (!number_text(value, options.tempo) || options.tempo <= 0.0 || options.tempo > 999.0) {
                error = "--tempo needs 0 to 999 beats per minute";
                return false;
            }
        } else if (name == "--time") {
            if (!flag(options.timing)) return false;
        } else if (name == "--watch-folder") {
            if (!flag(options.watch_folder)) return false;
        } else if (name == "--thread-loads") {
            double n = 0.0;
            if (!number_text(value, n) || n < 1.0 || n > 1e5 || n != std::floor(n)) {
                error = "--thread-loads needs a whole number of rounds, 1 or more";
                return false;
            }
            options.thread_loads = static_cast<int>(n);
            options.editor = true;
        } else if (name == "--thread-load-form") {
            // Parsed here only to refuse a wrong text early; the text is what is stored, and
            // run_editor parses it again.
            ThreadLoadForm form;
            if (!parse_thread_load_form(value, form)) {
                error = "--thread-load-form is lock or join";
                return false;
            }
            options.thread_load_form = value;
        } else if (name == "--idle") {
            double n = 0.0;
            if (!number_text(value, n) || n < 1.0 || n > 1e6 || n != std::floor(n)) {
                error = "--idle needs a whole number of blocks, 1 or more";
                return false;
            }
            options.idle_every = static_cast<int>(n);
        } else if (name == "--conformance") {
            if (!flag(options.conformance)) return false;
        } else if (name == "--answer-messages") {
            if (!flag(options.answer_messages)) return false;
        } else if (name == "--cycles") {
            if (!whole_number(value, 1, 1000, options.cycles)) {
                error = "--cycles needs 1 to 1000";
                return false;
            }
        } else if (name == "--kill-at") {
            // 0 is a real time, the first block; run_host takes a negative value to mean no kill.
            if (!number_text(value, options.kill_at) || options.kill_at < 0.0) {
                error = "--kill-at needs seconds, 0 or more";
                return false;
            }
        } else if (name == "--second-instance") {
            if (!number_text(value, options.second_seconds) || options.second_seconds <= 0.0 ||
                options.second_seconds > 3600.0) {
                error = "--second-instance needs more than 0 and at most 3600 seconds";
                return false;
            }
        } else if (name == "--hold-at") {
            // Split at the first colon, so the file may hold a drive letter: "2:C:\go.txt" gives 2
            // seconds and "C:\go.txt". A colon with nothing after it is refused.
            const size_t colon = value.find(':');
            if (colon == std::string::npos || colon + 1 >= value.size() ||
                !number_text(value.substr(0, colon), options.hold_seconds) || options.hold_seconds < 0.0) {
                error = "--hold-at needs seconds, 0 or more, a colon and a file";
                return false;
            }
            options.hold_until = value.substr(colon + 1);
        } else if (name == "--probe") {
            if (!parse_probe_list(value, options.probes, error)) return false;
        } else if (name == "--programs") {
            if (!parse_program_list(value, options.programs, error)) return false;
        } else if (name == "--file-dialog") {
            // An empty value is allowed because it stands for Cancel, so the test is on the '='
            // and not on the value. Each use of the option adds one answer to the list.
            if (!has_value) {
                error = "--file-dialog needs =PATH (or = for Cancel)";
                return false;
            }
            options.file_dialogs.push_back(value);
        } else if (name == "--together") {
            for (size_t at = 0; at <= value.size();) {
                const size_t comma = std::min(value.find(',', at), value.size());
                // Empty items are skipped, unlike in --programs: "a.dll,,b.dll" gives two files. A
                // lone "," gives none and fails below.
                if (comma > at) options.together.push_back(value.substr(at, comma - at));
                at = comma + 1;
            }
            if (options.together.empty()) {
                error = "--together needs plug-in files";
                return false;
            }
        } else if (name == "--notes") {
            if (!parse_note_list(value, options.notes, error)) return false;
            have_notes = true;
        } else {
            error = "unknown option " + name;
            return false;
        }
    }
    if (positional.size() < 5 || positional.size() > 6) {
        error = "expected a plug-in, a WAVE file, seconds, rate and block size, and an optional MIDI file";
        return false;
    }
    options.plugin_path = positional[0];
    options.wave_path = positional[1];
    // The upper limits also bound the frame count: 3600 s at 384000 Hz is 1382400000 frames.
    if (!number_text(positional[2], options.seconds) || options.seconds <= 0.0 || options.seconds > 3600.0) {
        error = "seconds must be more than 0 and at most 3600";
        return false;
    }
    if (!whole_number(positional[3], 8000, 384000, options.sample_rate)) {
        error = "the rate must be a whole number of 8000 to 384000 Hz";
        return false;
    }
    if (!whole_number(positional[4], 1, 65536, options.block_size)) {
        error = "the block size must be 1 to 65536 frames";
        return false;
    }
    if (positional.size() == 6) {
        options.midi_path = positional[5];
        if (have_notes) {
            error = "give either a MIDI file or --notes, not both";
            return false;
        }
    }
    // A tone at half the rate or above can't be held by the samples: at 44100 Hz, 22050 is already
    // refused. Checked here since the rate is known only after the positional arguments are read.
    if (options.sine_hz >= options.sample_rate / 2.0) {
        error = "--sine must stay below half the rate";
        return false;
    }
    for (const ProbeWindow& w : options.probes)
        for (double hz : w.notes_hz)
            if (hz >= options.sample_rate / 2.0) {
                error = "--probe notes must stay below half the rate";
                return false;
            }
    return true;
}

// windows may be null, which leaves the editor at its reported size, and end_process may be empty
// as long as --kill-at isn't used. The WAVE file is written before failed probe notes or
// conformance checks fail the run, so the audio is there to examine; a failed editor check returns
// before that.
int run_host(VstPluginEntry entry, const RunOptions& options, std::ostream& out, HostWindows* windows,
             EndProcess end_process) {
    HostSettings settings;
    settings.sample_rate = options.sample_rate;
    settings.block_size = options.block_size;
    settings.tempo = options.tempo;
    TestHost host(settings);
    std::string error;

    std::vector<TimedMidi> midi;
    if (!options.midi_path.empty()) {
        SmfSong song;
        if (!smf_read_file(options.midi_path, song, error)) {
            out << "error: " << error << "\n";
            return 1;
        }
        midi = smf_to_timed(song, options.sample_rate);
        out << "midi file: " << options.midi_path << ", format " << song.format << ", " << song.track_count
            << " tracks, " << song.events.size() << " messages, " << fixed(song.length_seconds, 3) << " s\n";
    } else if (!options.notes.empty()) {
        midi = notes_to_timed(options.notes, options.sample_rate);
    }

    out << "plug-in: " << options.plugin_path << "\n";
    FolderWatch watch;
    // Started before the load, so a folder change made while the plug-in loads is counted too.
    if (options.watch_folder) watch.start();
    if (!host.load(entry, error)) {
        out << "error: " << error << "\n";
        return 1;
    }
    host.open();
    host.set_sample_rate(options.sample_rate);
    host.set_block_size(options.block_size);
    AEffect* effect = host.effect();
    out << "name: " << host.effect_name().text << ", vendor: " << host.vendor_string().text
        << ", product: " << host.product_string().text << "\n";
    out << "id: " << id_text(effect->uniqueID) << ", version " << effect->version << ", VST " << host.vst_version()
        << ", " << ((effect->flags & effFlagsIsSynth) ? "synth" : "effect")
        << ((effect->flags & effFlagsHasEditor) ? ", editor" : "")
        << ((effect->flags & effFlagsProgramChunks) ? ", chunks" : "") << "\n";
    out << "io: " << effect->numInputs << " inputs, " << effect->numOutputs << " outputs, " << effect->numParams
        << " parameters, " << effect->numPrograms << " programs\n";
    print_parameters(host, out);

    // before_block calls end_process without a test of its own, so a run that lacks it must stop
    // here.
    if (options.kill_at >= 0.0 && !end_process) {
        out << "error: --kill-at needs the Windows program\n";
        return 1;
    }
    std::unique_ptr<SecondInstance> second;
    if (options.second_seconds > 0.0) {
        // Started before the first instance resumes, so both are resumed when the first block
        // comes.
        second = std::make_unique<SecondInstance>(
            settings, static_cast<int64_t>(std::llround(options.second_seconds * options.sample_rate)));
        if (!second->start(entry, error)) {
            out << "error: second instance: " << error << "\n";
            return 1;
        }
    }
    host.resume();
    RenderJob job;
    job.frames = static_cast<int64_t>(std::llround(options.seconds * options.sample_rate));
    job.midi = midi;
    job.sine_hz = options.sine_hz;
    job.accumulate = options.accumulate;
    // Programs count from 0, so with 16 of them 15 is the last. Negative numbers were refused when
    // the list was parsed.
    for (const RunOptions::ProgramChange& c : options.programs)
        if (c.program >= effect->numPrograms) {
            out << "error: program " << c.program << " asked for; the plug-in has " << effect->numPrograms << "\n";
            return 1;
        }
    // Multiplied in 64 bits: the largest values allowed, 1000000 blocks of 65536 frames, don't fit
    // an int.
    const int64_t idle_every = static_cast<int64_t>(options.idle_every) * options.block_size;
    size_t next_program = 0;
    const int64_t kill_frame =
        options.kill_at >= 0.0 ? static_cast<int64_t>(std::llround(options.kill_at * options.sample_rate)) : -1;
    // Not const, unlike kill_frame: the callback sets it to -1 at the hold, so the run is held
    // once and not again at each later block.
    int64_t hold_frame =
        options.hold_seconds >= 0.0 ? static_cast<int64_t>(std::llround(options.hold_seconds * options.sample_rate)) : -1;
    // Gets the first frame of a block. The order counts: a hold comes before a kill in the same
    // block, and a kill before the second instance or a program change. It works on this
    // function's locals by reference, so they must live as long as the render.
    job.before_block = [&](int64_t frame) {
        // True at the first block that ends past the wanted frame. With blocks of 512 and a hold
        // at 1000, frame 0 gives 512 and passes by, frame 512 gives 1024 and holds.
        if (hold_frame >= 0 && frame + options.block_size > hold_frame) {
            hold_frame = -1;
            std::error_code ec;
            int waits = 0;
            // 6000 sleeps of 10 ms make the minute. waits reaches 6000 only if the file never
            // came, and the message below tells the two cases apart by that.
            for (; !std::filesystem::exists(options.hold_until, ec) && waits < 6000; ++waits)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            out << "held at frame " << frame << (waits < 6000 ? " until " : " for a minute without ")
                << options.hold_until << "\n";
        }
        if (kill_frame >= 0 && frame + options.block_size > kill_frame) {
            out << "killed at frame " << frame << "\n";
            out.flush();
            end_process();
        }
        if (second) second->play(job, frame);
        // Works by remainder because blocks start at multiples of the block size: every 4 blocks
        // of 512 means frames 2048, 4096 and so on. Frame 0 is left out, as no audio has been
        // played yet.
        if (idle_every > 0 && frame > 0 && frame % idle_every == 0) host.idle();
        // A loop, since several changes can fall in one block; they are selected in order and the
        // last one stays. A change takes effect at the start of its block: 4 s at 44100 Hz is
        // frame 176400, so with blocks of 512 it comes at frame 176128.
        while (next_program < options.programs.size() &&
               std::llround(options.programs[next_program].seconds * options.sample_rate) < frame + options.block_size) {
            const int program = options.programs[next_program++].program;
            host.set_program(program);
            out << "program " << program << " (" << host.program_name().text << ") from frame " << frame << "\n";
        }
    };
    const RenderResult result = host.render(job);
    if (!result.error.empty()) {
        out << "error: " << result.error << "\n";
        return 1;
    }
    // Longer than the first: on from where it stopped.
    while (second && second->playing()) second->play(job, second->played());
    if (second) out << "second instance: " << fixed(options.second_seconds, 3) << " s, suspended\n";
    host.idle();
    // The editor opens while the plug-in is still resumed, so a failure has to suspend it before
    // leaving.
    if (options.editor && run_editor(host, windows, options, out, end_process) > 0) {
        host.suspend();
        return 1;
    }
    if (options.chunk) chunk_round_trip(host, out);
    host.suspend();
    for (int i = 0; i < options.cycles; ++i) {
        host.resume();
        host.suspend();
    }
    if (options.cycles > 0) out << "resumed and suspended without audio: " << options.cycles << " times\n";

    out << "rate: " << options.sample_rate << " Hz, block: " << options.block_size << ", frames: " << job.frames
        << ", blocks: " << result.blocks << ", call: " << (options.accumulate ? "process" : "processReplacing")
        << "\n";
    out << "midi in: " << result.midi_in << ", midi out: " << host.midi_out().size() << "\n";
    out << "peak: " << fixed(result.peak, 4);
    // A peak of 0 has no logarithm to print, so silence gets its own word; a peak of 0.5 reads
    // -6.02 dBFS.
    if (result.peak > 0.0f) {
        out << " (" << fixed(20.0 * std::log10(result.peak), 2) << " dBFS)\n";
    } else {
        out << " (silence)\n";
    }
    if (options.timing && result.blocks > 0) {
        out << "time: " << fixed(result.process_seconds * 1e6 / static_cast<double>(result.blocks), 2)
            << " us per block of " << options.block_size << " ("
            << fixed(result.process_seconds * 1e9 / static_cast<double>(job.frames), 1) << " ns per frame)\n";
    }
    const int64_t silent_notes = print_probes(result.outputs, options, out);
    if (result.non_finite > 0) out << "non-finite samples: " << result.non_finite << "\n";
    if (result.denormal > 0) out << "denormal samples: " << result.denormal << "\n";
    print_automation(host, out);
    if (options.watch_folder) {
        // The watch ends before the plug-in is closed, so the close and the conformance checks
        // aren't covered by it.
        const FolderWatch::Report w = watch.stop();
        out << "current directory: " << w.folder << ", " << w.changes << " changes in " << w.checks << " checks\n";
    }
    out << "host calls: automate " << host.calls(audioMasterAutomate) << ", update display "
        << host.calls(audioMasterUpdateDisplay) << ", io changed " << host.calls(audioMasterIOChanged) << "\n";
    // Comes after the last use of host and effect in the reports: a VST 2 plug-in frees its effect
    // when closed. The checks below get the entry point instead.
    host.close();

    // Only found out here, so a plug-in without outputs still gets its full report before the run
    // fails.
    if (result.outputs.empty()) {
        out << "error: the plug-in has no audio outputs; no WAVE file written\n";
        return 1;
    }
    const WaveFormat format = options.float_wave ? WaveFormat::Float32 : WaveFormat::Pcm16;
    if (!write_wave_file(options.wave_path, result.outputs, options.sample_rate, format, error)) {
        out << "error: " << error << "\n";
        return 1;
    }
    out << "wrote: " << options.wave_path << " (" << (options.float_wave ? "32-bit float" : "16-bit PCM") << ", "
        << result.outputs.size() << " channels, " << job.frames << " frames)\n";
    if (silent_notes > 0) {
        out << "error: " << silent_notes << " probed notes do not sound at their pitch\n";
        out.flush();
        return 1;
    }
    if (options.conformance) {
        RenderJob checks = job;
        checks.accumulate = false;
        // Both sets of checks run and print before the verdict, so failures in the sequences don't
        // hide those of the validator.
        int failed = print_check_results("sequence", run_host_sequences(entry, settings, checks), out);
        failed += print_check_results("validator", run_validation(entry, settings, checks), out);
        if (failed > 0) {
            out << "error: " << failed << " conformance checks failed\n";
            out.flush();
            return 1;
        }
    }
    out.flush();
    return 0;
}
