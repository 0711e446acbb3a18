// The end-to-end check of the plug-in library:
//   oscillator_patch_tool write <file.dat>      writes the oscillator patch
//   oscillator_patch_tool write-skinned <file.dat>  the same patch with two
//                                                skins stored in it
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

namespace {

// The oscillator patch carrying a skin block: "default" with a knob strip,
// a background and two font categories, and "Blue" with a button.
OscillatorPatchOptions skinned_options() {
    OscillatorPatchOptions o;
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
    return o;
}

bool read_file(const char* path, std::vector<uint8_t>& out) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    uint8_t chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
    std::fclose(f);
    return true;
}

uint32_t u32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// The first channel of a 16-bit PCM or 32-bit float WAVE file.
bool first_channel(const std::vector<uint8_t>& b, std::vector<float>& out, uint32_t& rate) {
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return false;
    uint16_t tag = 0, channels = 0, bits = 0;
    for (size_t pos = 12; pos + 8 <= b.size();) {
        const uint32_t size = u32(&b[pos + 4]);
        const size_t body = pos + 8;
        if (size > b.size() - body) return false;
        if (std::memcmp(&b[pos], "fmt ", 4) == 0 && size >= 16) {
            tag = u16(&b[body]);
            channels = u16(&b[body + 2]);
            rate = u32(&b[body + 4]);
            bits = u16(&b[body + 14]);
        } else if (std::memcmp(&b[pos], "data", 4) == 0) {
            if (channels == 0) return false;
            const size_t frame = static_cast<size_t>(channels) * bits / 8;
            if (frame == 0) return false;
            for (size_t at = body; at + frame <= body + size; at += frame) {
                if (tag == 1 && bits == 16)
                    out.push_back(static_cast<float>(static_cast<int16_t>(u16(&b[at]))) / 32767.0f);
                else if (tag == 3 && bits == 32) {
                    float x;
                    std::memcpy(&x, &b[at], 4);
                    out.push_back(x);
                } else
                    return false;
            }
            return true;
        }
        pos = body + size + (size & 1);
    }
    return false;
}

int check(const char* path) {
    std::vector<uint8_t> bytes;
    std::vector<float> x;
    uint32_t rate = 0;
    if (!read_file(path, bytes) || !first_channel(bytes, x, rate) || rate == 0) {
        std::printf("check: %s is no readable WAVE file\n", path);
        return 1;
    }
    const size_t skip = rate / 10;  // the start settles
    if (x.size() < skip + rate / 10) {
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("usage: oscillator_patch_tool write|resource <file> | check <file.wav> | library <file.dll>\n");
        return 2;
    }
    const std::string command = argv[1];
    if (command == "write") return write_file(argv[2], write_oscillator_patch()) ? 0 : 1;
    if (command == "write-skinned") return write_file(argv[2], write_oscillator_patch(skinned_options())) ? 0 : 1;
    if (command == "resource") return write_file(argv[2], scrambled(write_oscillator_patch())) ? 0 : 1;
    if (command == "check") return check(argv[2]);
    if (command == "library") return check_library(argv[2]);
    return 2;
}
