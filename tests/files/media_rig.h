#pragma once
// Helpers of the file-module tests: the application's files (memory files
// by name, and a temporary folder that writers create their files in), an
// engine rig that hands them out, and a MIDI probe that records every word
// with its sample time.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/cfile.h"
#include "document/file_services.h"
#include "engine/midi_ring.h"
#include "tests/engine/test_bench.h"
#include "tests/support/riff_writer.h"
#include "tests/support/temp_folder.h"

namespace media_test {

// Names resolve into the temporary folder (the default extension added
// when a name has none); a file opens from there, else from the memory
// files of that name.
class MediaFiles : public FileServices {
public:
    std::string ResolveFileName(const std::string& name, const std::string& default_extension) const override;
    std::unique_ptr<CFile> OpenEmbeddedOrDiskFile(const std::string& name, const std::string& default_extension,
                                                  uint32_t open_flags) const override;
    bool BrowseForFile(bool, const std::string&, std::string&) override { return false; }

    // The bytes of a file in the folder (empty when there is none).
    Bytes read(const std::string& name) const;
    std::string path(const std::string& name) const { return folder.file(name); }

    std::map<std::string, Bytes> memory;
    TempFolder folder;
};

class MediaApp : public bench::TestApplication {
public:
    FileServices* files() override { return &media; }
    MediaFiles media;
};

struct TimedWord {
    uint32_t time;
    uint32_t word;
    bool operator==(const TimedWord& o) const { return time == o.time && word == o.word; }
};
std::string to_text(const std::vector<TimedWord>& words);

// "MIDI In": records every word it reads.
class MidiCapture : public ug_base {
public:
    MidiCapture();
    ug_base* create() override { return new MidiCapture(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void process_with_events(int n) override;
    UPlug* in() const { return get_plug(0); }
    std::vector<TimedWord> words;

private:
    midi_input in_;
};

// A source of scripted MIDI words on "MIDI Out", each at its sample.
class MidiScript : public ug_base {
public:
    explicit MidiScript(std::vector<TimedWord> script);
    ug_base* create() override { return new MidiScript(script_); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void send_due();
    UPlug* out() const { return get_plug(0); }

private:
    std::vector<TimedWord> script_;
    size_t at_ = 0;
    midi_output out_;
};

// An engine at a rate with the media files; units are added to its root.
struct MediaRig {
    explicit MediaRig(float rate = 44100.0f, int block = 64) : rig(block, rate, &app) {}
    template <class T>
    T* add(T* u, int sort_order = 0) {
        return rig.root->add(u, sort_order);
    }
    void open() { rig.open(); }
    void run(int samples);
    // Closes every unit, as the plug-in does when it stops the engine.
    void close();
    MediaApp app;
    bench::Rig rig;
};

}  // namespace media_test
