// kv_testhost: loads a VST 2 plug-in DLL and renders through it into a WAVE
// file (see run_usage for the command line).
#include <windows.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "tools/testhost/host_run.h"
#include "tools/testhost/file_dialog_answerer.h"
#include "tools/testhost/host_sequences.h"
#include "tools/testhost/instances_together.h"
#include "tools/testhost/message_box_answerer.h"
#include "tools/testhost/wave_writer.h"
#include "tools/testhost/win32_host_windows.h"

namespace {

std::string system_message(DWORD code) {
    char text[512] = {0};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                   sizeof text, nullptr);
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

VstPluginEntry find_entry(HMODULE module) {
    for (const char* name : {"VSTPluginMain", "main"}) {
        if (FARPROC proc = GetProcAddress(module, name)) {
            return reinterpret_cast<VstPluginEntry>(reinterpret_cast<void*>(proc));
        }
    }
    return nullptr;
}

// The paths made full from the current directory; empty ones stay empty.
std::vector<std::string> full_paths(std::vector<std::string> paths) {
    for (std::string& p : paths) {
        char full[MAX_PATH] = {0};
        const DWORD n = p.empty() ? 0 : GetFullPathNameA(p.c_str(), sizeof full, full, nullptr);
        if (n > 0 && n < sizeof full) p = full;
    }
    return paths;
}

// --kill-at: no clean-up of any kind, not even of the libraries loaded.
void end_process_now() { TerminateProcess(GetCurrentProcess(), 9); }

// The library unloaded and loaded again in this process must work as
// after its first load.
int reload_and_check(const RunOptions& options) {
    for (int load = 2; load <= 3; ++load) {
        HMODULE module = LoadLibraryA(options.plugin_path.c_str());
        const VstPluginEntry entry = module ? find_entry(module) : nullptr;
        if (!entry) {
            std::cout << "error: load " << load << " of " << options.plugin_path << " failed\n";
            if (module) FreeLibrary(module);
            return 1;
        }
        HostSettings settings;
        settings.sample_rate = options.sample_rate;
        settings.block_size = options.block_size;
        RenderJob job;
        job.frames = options.sample_rate / 2;
        job.midi = notes_to_timed(options.notes, options.sample_rate);
        const std::string kind = "load " + std::to_string(load);
        const int failed = print_check_results(kind.c_str(), run_host_sequences(entry, settings, job), std::cout);
        FreeLibrary(module);
        if (failed > 0) {
            std::cout << "error: the library fails after being loaded again\n";
            return 1;
        }
    }
    return 0;
}

// The plug-in and the --together libraries each played alone, then all at
// once on a thread each (in step, then staggered); every render must match
// the one alone.
int run_together(const RunOptions& options) {
    std::vector<std::string> paths{options.plugin_path};
    paths.insert(paths.end(), options.together.begin(), options.together.end());
    std::vector<HMODULE> modules;
    std::vector<VstPluginEntry> entries;
    auto free_all = [&modules] {
        for (HMODULE m : modules) FreeLibrary(m);
    };
    for (const std::string& path : paths) {
        HMODULE module = LoadLibraryA(path.c_str());
        const VstPluginEntry entry = module ? find_entry(module) : nullptr;
        if (module) modules.push_back(module);
        if (!entry) {
            std::cout << "error: " << path << " does not load as a plug-in\n";
            free_all();
            return 1;
        }
        entries.push_back(entry);
    }
    HostSettings settings;
    settings.sample_rate = options.sample_rate;
    settings.block_size = options.block_size;
    settings.tempo = options.tempo;
    RenderJob job;
    job.frames = static_cast<int64_t>(options.seconds * options.sample_rate);
    job.midi = notes_to_timed(options.notes, options.sample_rate);
    job.sine_hz = options.sine_hz;
    constexpr int kRounds = 2;
    TogetherResult r = run_instances_together(entries, settings, job, kRounds);
    std::vector<std::string> failures = r.failures;
    for (size_t i = 0; i < paths.size(); ++i) {
        std::cout << "instance " << i << ": " << paths[i] << ", peak alone " << r.alone[i].peak << "\n";
        if (r.alone[i].error.empty() && r.alone[i].peak <= 0.0f)
            failures.push_back("instance " + std::to_string(i) + " is silent alone");
    }
    std::string error;
    if (!r.together.empty() && !r.together[0][0].outputs.empty() &&
        !write_wave_file(options.wave_path, r.together[0][0].outputs, options.sample_rate, WaveFormat::Float32, error))
        failures.push_back(error);
    free_all();
    for (const std::string& f : failures) std::cout << "error: " << f << "\n";
    if (!failures.empty()) return 1;
    std::cout << "instances: " << paths.size() << " on a thread each, " << kRounds
              << " rounds (in step, staggered): every render matches the instance's render alone\n";
    return 0;
}

int run(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    RunOptions options;
    std::string error;
    if (!parse_run_options(args, options, error)) {
        std::cerr << "kv_testhost: " << error << "\n" << run_usage();
        return 2;
    }
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    if (!options.together.empty()) return run_together(options);
    HMODULE module = LoadLibraryA(options.plugin_path.c_str());
    if (!module) {
        const DWORD code = GetLastError();
        std::cout << "error: can't load " << options.plugin_path << " (error " << code << ": "
                  << system_message(code) << ")\n";
        return 1;
    }
    const VstPluginEntry entry = find_entry(module);
    if (!entry) {
        std::cout << "error: " << options.plugin_path << " exports neither VSTPluginMain nor main\n";
        FreeLibrary(module);
        return 1;
    }
    Win32HostWindows windows;
    std::unique_ptr<MessageBoxAnswerer> answerer;
    if (options.answer_messages) answerer = std::make_unique<MessageBoxAnswerer>();
    std::unique_ptr<FileDialogAnswerer> dialogs;
    if (!options.file_dialogs.empty()) dialogs = std::make_unique<FileDialogAnswerer>(full_paths(options.file_dialogs));
    int code = run_host(entry, options, std::cout, &windows, &end_process_now);
    std::cout.flush();
    if (dialogs) std::cout << "file dialogs answered: " << dialogs->answered_count() << "\n";
    FreeLibrary(module);
    if (code == 0 && options.conformance) code = reload_and_check(options);
    if (answerer) {
        const std::vector<std::string> texts = answerer->texts();
        for (const std::string& t : texts) std::cout << "message box: " << t << "\n";
        std::cout << "message boxes: " << texts.size() << "\n";
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    const int code = run(argc, argv);
    std::cout.flush();
    std::cerr.flush();
    return code;
}
