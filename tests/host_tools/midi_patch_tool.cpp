// The MIDI module patches through the plug-in library:
//   midi_patch_tool write <drums|controllers> <file.dat> <song.mid>
//       writes the patch and its song
//   midi_patch_tool check <drums|controllers> <file.wav> <song.mid>
//       0 when the rendered outputs follow the song (tests/support/midi_patch_check.h)
//   midi_patch_tool write recorders <file.dat> <take> [<midi take>]
//       writes the recorder patch (tests/support/recorder_patch.h)
//   midi_patch_tool write dense-song <song.mid> <seconds>
//       writes a song whose recording grows by about 3 KB a second
// and the voice build patches (tests/support/voice_build_patch.h):
//   midi_patch_tool write-voice-list <polyphony> <file.dat> <song.mid>
//   midi_patch_tool check-voice-list <polyphony> <file.wav>
//       0 when voice 0 drives the shared oscillator as the song says
//   midi_patch_tool write-note-sources <two|nested|deeper> <file.dat>
//   midi_patch_tool check-note-sources <two|nested|deeper> <host output>
//       0 when the test host's printed run shows the one message and silence
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/midi_patch.h"
#include "tests/support/midi_patch_check.h"
#include "tests/support/recorder_patch.h"
#include "tests/support/voice_build_patch.h"
#include "tools/testhost/smf_reader.h"
#include "tools/testhost/wave_reader.h"

namespace {

bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool read_wave(const char* path, WaveChannels& outputs, int& rate) {
    std::string error;
    if (read_wave_file(path, outputs, rate, error) && rate > 0) return true;
    std::printf("check: %s is no readable WAVE file (%s)\n", path, error.c_str());
    return false;
}

int check(const std::string& patch, const char* wave, const char* midi) {
    WaveChannels outputs;
    int rate = 0;
    if (!read_wave(wave, outputs, rate)) return 1;
    std::string error;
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

int check_voice_list(int32_t polyphony, const char* wave) {
    WaveChannels outputs;
    int rate = 0;
    if (!read_wave(wave, outputs, rate)) return 1;
    const std::vector<std::string> wrong = voice_list_mismatches(outputs, rate, polyphony);
    for (const std::string& m : wrong) std::printf("check: %s\n", m.c_str());
    if (wrong.empty()) std::printf("check: voice 0 drives the shared oscillator at polyphony %d\n", polyphony);
    return wrong.empty() ? 0 : 1;
}

bool note_source_form(const std::string& name, NoteSourceError& form) {
    if (name == "two") form = NoteSourceError::two_in_one;
    else if (name == "nested") form = NoteSourceError::nested;
    else if (name == "deeper") form = NoteSourceError::nested_deeper;
    else return false;
    return true;
}

// The host's printed run: exactly the one message box, and silence.
int check_note_sources(NoteSourceError form, const char* host_output) {
    std::ifstream in(host_output, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string run = text.str();
    const std::string boxes = "message box: " + note_source_error_message(form) + "\nmessage boxes: 1\n";
    int rc = 0;
    if (run.find(boxes) == std::string::npos) {
        std::printf("check: not the one message box \"%s\"\n", note_source_error_message(form).c_str());
        rc = 1;
    }
    if (run.find("peak: 0.0000 (silence)") == std::string::npos) {
        std::printf("check: the patch is not silent\n");
        rc = 1;
    }
    if (rc == 0) std::printf("check: one message box and silence\n");
    return rc;
}

int usage() {
    std::printf("usage: midi_patch_tool write|check drums|controllers <file.dat|file.wav> <song.mid>\n"
                "       midi_patch_tool write recorders <file.dat> <take> [<midi take>]\n"
                "       midi_patch_tool write dense-song <song.mid> <seconds>\n"
                "       midi_patch_tool write-voice-list <polyphony> <file.dat> <song.mid>\n"
                "       midi_patch_tool check-voice-list <polyphony> <file.wav>\n"
                "       midi_patch_tool write-note-sources|check-note-sources two|nested|deeper <file>\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write" && (argc == 5 || argc == 6) && std::string(argv[2]) == "recorders")
        return write_file(argv[3], write_recorder_patch(argv[4], argc == 6 ? argv[5] : "")) ? 0 : 1;
    if (command == "write" && argc == 5 && std::string(argv[2]) == "dense-song")
        return write_file(argv[3], write_dense_song(std::atoi(argv[4]))) ? 0 : 1;
    if (command == "write-voice-list" && argc == 5) {
        const int32_t polyphony = std::atoi(argv[2]);
        return write_file(argv[3], write_voice_list_patch(polyphony)) && write_file(argv[4], write_voice_list_song()) ? 0 : 1;
    }
    if (command == "check-voice-list" && argc == 4) return check_voice_list(std::atoi(argv[2]), argv[3]);
    NoteSourceError form{};
    if (command == "write-note-sources" && argc == 4 && note_source_form(argv[2], form))
        return write_file(argv[3], write_note_source_error_patch(form)) ? 0 : 1;
    if (command == "check-note-sources" && argc == 4 && note_source_form(argv[2], form))
        return check_note_sources(form, argv[3]);
    const std::string patch = argc == 5 ? argv[2] : "";
    if (argc != 5 || (command != "write" && command != "check") || (patch != "drums" && patch != "controllers"))
        return usage();
    if (command == "check") return check(patch, argv[3], argv[4]);
    const bool drums = patch == "drums";
    const bool ok = write_file(argv[3], drums ? write_drum_patch() : write_controllers_patch()) &&
                    write_file(argv[4], drums ? write_drum_song() : write_controllers_song());
    return ok ? 0 : 1;
}
