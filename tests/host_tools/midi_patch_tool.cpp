// The MIDI module patches through the plug-in library:
//   midi_patch_tool write <drums|controllers> <file.dat> <song.mid>
//       writes the patch and its song
//   midi_patch_tool check <drums|controllers> <file.wav> <song.mid>
//       0 when the rendered outputs follow the song (tests/support/midi_patch_check.h)
//   midi_patch_tool write recorders <file.dat> <take>
//       writes the recorder patch (tests/support/recorder_patch.h)
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/midi_patch.h"
#include "tests/support/midi_patch_check.h"
#include "tests/support/recorder_patch.h"
#include "tools/testhost/smf_reader.h"
#include "tools/testhost/wave_reader.h"

namespace {

bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

int check(const std::string& patch, const char* wave, const char* midi) {
    WaveChannels outputs;
    int rate = 0;
    std::string error;
    if (!read_wave_file(wave, outputs, rate, error) || rate <= 0) {
        std::printf("check: %s is no readable WAVE file (%s)\n", wave, error.c_str());
        return 1;
    }
    SmfSong song;
    if (!smf_read_file(midi, song, error)) {
        std::printf("check: %s is no readable MIDI file (%s)\n", midi, error.c_str());
        return 1;
    }
    const std::vector<TimedMidi> timed = smf_to_timed(song, rate);
    const std::vector<std::string> wrong = patch == "drums" ? drum_patch_mismatches(outputs, rate, timed)
                                                            : controllers_patch_mismatches(outputs, rate, timed);
    for (const std::string& m : wrong) std::printf("check: %s\n", m.c_str());
    if (wrong.empty())
        std::printf("check: the %s patch follows its song on %zu outputs\n", patch.c_str(), outputs.size());
    return wrong.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc == 5 ? argv[1] : "";
    const std::string patch = argc == 5 ? argv[2] : "";
    if (command == "write" && patch == "recorders") return write_file(argv[3], write_recorder_patch(argv[4])) ? 0 : 1;
    if ((command != "write" && command != "check") || (patch != "drums" && patch != "controllers")) {
        std::printf("usage: midi_patch_tool write|check drums|controllers <file.dat|file.wav> <song.mid>\n"
                    "       midi_patch_tool write recorders <file.dat> <take>\n");
        return 2;
    }
    if (command == "check") return check(patch, argv[3], argv[4]);
    const bool drums = patch == "drums";
    const bool ok = write_file(argv[3], drums ? write_drum_patch() : write_controllers_patch()) &&
                    write_file(argv[4], drums ? write_drum_song() : write_controllers_song());
    return ok ? 0 : 1;
}
