// Writes a panel patch (tests/support/panel_patch.h) as the ".dat" beside a
// copy of the plug-in library:
//   panel_patch_tool <file.dat> [untiled] [about] [boxes=N] [image] [panels] [scope] [soundfont] [knob]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/panel_patch.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: panel_patch_tool <file.dat> [untiled] [about] [boxes=N] [image] [panels] [scope] [soundfont] [knob]\n");
        return 2;
    }
    PanelPatchOptions o;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "untiled") {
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
    const std::vector<uint8_t> bytes = write_panel_patch(o);
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
