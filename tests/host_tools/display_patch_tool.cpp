// The display, OS command and analysis patches through the plug-in library:
//   display_patch_tool write <file.dat>              the display patch
//   display_patch_tool check <file.wav>              0 when every output sounds
//                                                    as the patch says
//   display_patch_tool write-command <file.dat> <command...>
//                                                    the OS command patch
//   display_patch_tool mark                          leaves one new marker file in
//                                                    its current directory
//   display_patch_tool count <file.wav> <folder>     0 when the folder holds one
//                                                    marker per rising crossing of
//                                                    output 0 (waits up to 20 s)
//   display_patch_tool write-analysis <file.dat>     the analysis patch
//   display_patch_tool check-analysis <file.wav>     0 when its outputs are right
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <process.h>
#define kv_getpid _getpid
#else
#include <unistd.h>
#define kv_getpid getpid
#endif

#include "tests/support/analysis_patch.h"
#include "tests/support/display_patch.h"
#include "tools/testhost/wave_reader.h"

namespace {

constexpr const char* kMarkerPrefix = "os_command_marker_";

bool read_wave(const char* path, WaveChannels& outputs, int& rate) {
    std::string error;
    if (!read_wave_file(path, outputs, rate, error) || rate <= 0) {
        std::printf("check: %s is no readable WAVE file (%s)\n", path, error.c_str());
        return false;
    }
    return true;
}

int check(const char* path, bool analysis = false) {
    WaveChannels outputs;
    int rate = 0;
    if (!read_wave(path, outputs, rate)) return 1;
    const std::vector<std::string> wrong =
        analysis ? analysis_patch_mismatches(outputs, rate) : display_patch_mismatches(outputs, rate);
    for (const std::string& m : wrong) std::printf("check: %s\n", m.c_str());
    if (wrong.empty()) std::printf("check: %zu outputs as the patch says\n", outputs.size());
    return wrong.empty() ? 0 : 1;
}

bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int mark() {
    const std::string name = std::string(kMarkerPrefix) + std::to_string(kv_getpid()) + ".txt";
    return write_file(name.c_str(), {'r', 'u', 'n', '\n'}) ? 0 : 1;
}

int markers_in(const std::filesystem::path& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        n += e.path().filename().string().rfind(kMarkerPrefix, 0) == 0 ? 1 : 0;
    return n;
}

int count(const char* wave, const char* folder) {
    WaveChannels outputs;
    int rate = 0;
    if (!read_wave(wave, outputs, rate) || outputs.empty()) return 1;
    const int want = os_command_trigger_count(outputs[0]);
    int have = 0;
    for (int i = 0; i < 200; ++i) {
        have = markers_in(folder);
        if (have >= want) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    have = markers_in(folder);
    std::printf("count: %d rising crossings, %d markers in %s\n", want, have, folder);
    return want > 0 && have == want ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Every line reaches the caller, also when Wine ends the process early.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write" && argc == 3) return write_file(argv[2], write_display_patch()) ? 0 : 1;
    if (command == "check" && argc == 3) return check(argv[2]);
    if (command == "write-command" && argc >= 4) {
        std::string text;
        for (int i = 3; i < argc; ++i) text += (i > 3 ? " " : "") + std::string(argv[i]);
        return write_file(argv[2], write_os_command_patch(text)) ? 0 : 1;
    }
    if (command == "mark") return mark();
    if (command == "write-analysis" && argc == 3) return write_file(argv[2], write_analysis_patch()) ? 0 : 1;
    if (command == "check-analysis" && argc == 3) return check(argv[2], true);
    if (command == "count" && argc == 4) return count(argv[2], argv[3]);
    std::printf(
        "usage: display_patch_tool write <file.dat> | check <file.wav> | write-command <file.dat> <command...> "
        "| mark | count <file.wav> <folder> | write-analysis <file.dat> | check-analysis <file.wav>\n");
    return 2;
}
