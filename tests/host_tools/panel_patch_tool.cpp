// Writes a panel patch (tests/support/panel_patch.h) as the ".dat" beside a
// copy of the plug-in library:
//   panel_patch_tool <file.dat> [untiled] [about] [boxes=N] [image] [panels] [scope] [soundfont] [knob]
// or the voice panel patch (tests/support/voice_panel_patch.h), its voice
// showing its controls that way:
//   panel_patch_tool <file.dat> voice=<1|2> [nested] [strip]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/panel_patch.h"
#include "tests/support/voice_panel_patch.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: panel_patch_tool <file.dat> [untiled] [about] [boxes=N] [image] [panels] [scope] [soundfont] "
                    "[knob] | voice=<1|2> [nested] [strip]\n");
        return 2;
    }
    PanelPatchOptions o;
    VoicePanelOptions voice;
    bool voice_patch = false;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("voice=", 0) == 0) {
            voice_patch = true;
            voice.show_controls = std::atoi(a.c_str() + 6);
        } else if (a == "nested") {
            voice.nested = true;
        } else if (a == "strip") {
            voice.strip = true;
        } else if (a == "untiled") {
            o.tiled = false;
        } else if (a == "about") {
            o.about_text = "Kelvortan panel test\nabout text";
        } else if (a == "image") {
            o.image = true;
        } else if (a == "panels") {
            o.panel_objects = true;
            o.solid_background = true;
        } else if (a == "scope") {
            o.scope = true;
        } else if (a == "soundfont") {
            o.soundfont = true;
        } else if (a == "knob") {
            o.knob = true;
        } else if (a.rfind("boxes=", 0) == 0) {
            o.boxes = panel_box_grid(std::atoi(a.c_str() + 6));
        } else {
            std::printf("panel_patch_tool: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    const std::vector<uint8_t> bytes = voice_patch ? write_voice_panel_patch(voice) : write_panel_patch(o);
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
