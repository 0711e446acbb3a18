// The end-to-end check of the plug-in library:
//   oscillator_patch_tool write <file.dat> [variant | module type]
//                                                writes the oscillator patch, a
//                                                variant of it (see variants), or
//                                                the patch through a module of
//                                                that type (a filter)
//   oscillator_patch_tool resource <file.kv1>   the same bytes, scrambled as
//                                                a patch resource
//   oscillator_patch_tool check <file.wav>      0 when the first channel is
//                                                not silent and has its pitch
//   oscillator_patch_tool library <file.dll>    0 when the library's patch
//                                                resource loads into the
//                                                oscillator patch
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "document/message_box.h"
#include "document/module_registry.h"
#include "platform/file_dialog.h"
#include "platform/plugin_module.h"
#include "plugin/application_files.h"
#include "plugin/patch_plugin_document.h"
#include "tests/support/oscillator_patch.h"
#include "tests/support/oscillator_patch_check.h"
#include "tests/support/resource_scrambler.h"
#include "tools/writers/skin_writer.h"
#include "tools/testhost/wave_reader.h"

namespace {

int check(const char* path) {
    WaveChannels channels;
    int rate = 0;
    std::string error;
    if (!read_wave_file(path, channels, rate, error) || rate <= 0) {
        std::printf("check: %s is no readable WAVE file (%s)\n", path, error.c_str());
        return 1;
    }
    const std::vector<float>& x = channels[0];
    const size_t skip = static_cast<size_t>(rate) / 10;  // the start settles
    if (x.size() < skip + static_cast<size_t>(rate) / 10) {
        std::printf("check: %zu samples are too few\n", x.size());
        return 1;
    }
    double sum = 0.0;
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = skip; i < x.size(); ++i) {
        sum += static_cast<double>(x[i]) * x[i];
        if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
            if (crossings == 0) first = i;
            last = i;
            ++crossings;
        }
    }
    const double level = std::sqrt(sum / static_cast<double>(x.size() - skip));
    const double hz = crossings > 1 ? (crossings - 1) * static_cast<double>(rate) / static_cast<double>(last - first) : 0.0;
    std::printf("check: level %.4f, pitch %.2f Hz\n", level, hz);
    if (level < 0.05) return 1;
    return std::fabs(hz - kOscillatorPatchHz) <= kOscillatorPatchHz * 0.01 ? 0 : 1;
}

// A library read as data standing in for the plug-in's own module: its
// resources are the plug-in's resources.
class LibraryAsOwnModule : public PluginModule {
public:
    explicit LibraryAsOwnModule(std::string path) : path_(std::move(path)) {}
    std::string FilePath() override { return path_; }
    std::optional<std::vector<uint8_t>> ResourceBytes(int id, const std::string& type) override {
        return platform_plugin_module().LibraryResourceBytes(path_, id, type);
    }
    std::string StringResource(int) override { return {}; }
    std::optional<std::vector<uint8_t>> LibraryResourceBytes(const std::string& library_path, int id,
                                                            const std::string& type) override {
        return platform_plugin_module().LibraryResourceBytes(library_path, id, type);
    }

private:
    std::string path_;
};

class PrintedMessages : public MessageBoxService {
public:
    void Show(const std::string& text, MessageIcon) override {
        std::printf("message: %s\n", text.c_str());
        ++count;
    }
    int count = 0;
};

// Loads the patch from the library's resource through the plug-in's own
// document, and compares the result with what the writer wrote.
int check_library(const char* path) {
    PrintedMessages messages;
    set_message_box_service(&messages);
    LibraryAsOwnModule module(path);
    application_files files(GetModuleRegistry(), module, platform_file_dialog());
    int rc = 0;
    {
        kv_patch_document doc(module, files, nullptr);
        if (!doc.LoadEmbeddedPatch(path)) {
            std::printf("library: %s did not load\n", path);
            rc = 1;
        } else {
            for (const std::string& m : oscillator_document_mismatches(doc.document())) {
                std::printf("library: %s\n", m.c_str());
                rc = 1;
            }
        }
    }
    if (messages.count != 0) rc = 1;
    set_message_box_service(nullptr);
    if (rc == 0) std::printf("library: %s holds the oscillator patch\n", path);
    return rc;
}

bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// The patch carrying a skin block: "default" with a knob strip, a
// background and two font categories, and "Blue" with a button.
void add_skins(OscillatorPatchOptions& o) {
    o.header.has_skin = 1;
    SkinFields standard{"default"};
    SkinImageFields knob = make_test_image("knob", 32, 96, 1);
    knob.frame_width = 32;
    knob.frame_height = 32;
    knob.last_frame = 2;
    standard.images = {knob, make_test_image("background", 64, 64, 2)};
    standard.fonts = {{"control_label", "Arial", 12, 0xFFFFFF}, {"tty", "Courier New", 11, 0x00FF00}};
    SkinFields blue{"Blue"};
    blue.images = {make_test_image("button", 20, 40, 3)};
    o.header.skins = {standard, blue};
}

// The named variants: old file versions, an empty skin block, two stored
// skins, a skin image whose PNG stream claims 2 GB of image data, a
// feedback loop, an effect with two audio inputs, two outputs in a stereo
// pair.
bool variant(const std::string& name, OscillatorPatchOptions& o) {
    if (name == "default") return true;
    if (name == "v94399") o.version = 94399;
    else if (name == "v50") o.version = 50;
    else if (name == "empty-skins") o.header.has_skin = 1;
    else if (name == "skins") add_skins(o);
    else if (name == "oversized-png") {
        o.header.has_skin = 1;
        o.header.skins = {oversized_png_skin()};
    }
    else if (name == "feedback") o.loop = OscillatorPatchOptions::Loop::pair;
    else if (name == "effect") {
        o.header.plugin_flags = 0;
        o.inputs = 2;
    } else if (name == "stereo") {
        o.header.plugin_flags = 3;
        o.oscillator_outputs = 2;
    } else
        return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "write" && (argc == 3 || argc == 4)) {
        OscillatorPatchOptions options;
        const std::string name = argc == 4 ? argv[3] : "default";
        if (!variant(name, options)) {
            if (!GetModuleRegistry().FindModule(name)) {
                std::printf("variants: default v94399 v50 empty-skins skins oversized-png feedback effect stereo, or a "
                            "module type\n");
                return 2;
            }
            options.filter = name;
        }
        return write_file(argv[2], write_oscillator_patch(options)) ? 0 : 1;
    }
    if (argc != 3) {
        std::printf("usage: oscillator_patch_tool write <file> [variant | type] | resource <file> | check <file.wav> "
                    "| library <file.dll>\n");
        return 2;
    }
    if (command == "resource") return write_file(argv[2], scrambled(write_oscillator_patch())) ? 0 : 1;
    if (command == "check") return check(argv[2]);
    if (command == "library") return check_library(argv[2]);
    return 2;
}
