// The envelope editor's zoom buttons from the program's own bitmap 166
// (wine64): comctl32's standard button-colour mapping puts the system's
// button colours in the magnifiers, "+" on the left half and "-" on the
// right, and the panel copies the picture to (w - 25, 1).
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>

#include "document/module_registry.h"
#include "panels/envelope_editor.h"
#include "platform/gdi_bitmap.h"
#include "platform/software_dc.h"
#include "platform/system_colours.h"

namespace envelope_window_test {

namespace {

uint32_t tile_colour(int index) { return swap_red_blue(GetSysColor(index)); }

// Points of the 24 x 11 picture and the system colour each shows.
struct Pixel {
    int32_t x, y;
    int colour;
    const char* what;
};
constexpr Pixel kPicture[] = {
    {0, 0, COLOR_BTNFACE, "button face"},
    {4, 4, COLOR_BTNTEXT, "centre of the \"+\""},
    {4, 3, COLOR_BTNTEXT, "upright of the \"+\""},
    {16, 4, COLOR_BTNTEXT, "centre of the \"-\""},
    {16, 3, COLOR_BTNHIGHLIGHT, "no upright in the \"-\": the lens"},
    {1, 4, COLOR_BTNTEXT, "the left lens's ring"},
    {8, 7, COLOR_BTNSHADOW, "the handle's shadow"},
    {23, 10, COLOR_BTNFACE, "the last pixel"},
};

}  // namespace

TEST(EnvelopeZoomButtons, TheLibrarysBitmapInButtonColours) {
    const std::unique_ptr<GdiBitmap> zoom = GdiBitmap::LoadMappedResource(Ctl_Env_Edit::kZoomBitmapId);
    ASSERT_NE(zoom, nullptr) << "bitmap 166 in the program's resources";
    ASSERT_EQ(zoom->width(), 24);
    ASSERT_EQ(zoom->height(), 11);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, static_cast<HGDIOBJ>(zoom->handle()));
    for (const Pixel& p : kPicture) {
        EXPECT_EQ(zoom->pixels()[static_cast<size_t>(p.y * 24 + p.x)], tile_colour(p.colour)) << p.what;
        EXPECT_EQ(GetPixel(memory, p.x, p.y), GetSysColor(p.colour)) << p.what << " (the GDI bitmap)";
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    EXPECT_EQ(GdiBitmap::LoadMappedResource(167), nullptr) << "no such bitmap";

    std::unique_ptr<Ctl_Env_Edit> env(dynamic_cast<Ctl_Env_Edit*>(GetModuleRegistry().CreateModule("Multistage Env")));
    ASSERT_NE(env, nullptr);
    SoftwareSurface s(100, 50);
    env->Paint(nullptr, s);
    for (const Pixel& p : kPicture) EXPECT_EQ(s.PixelAt(75 + p.x, 1 + p.y), tile_colour(p.colour)) << p.what;
}

}  // namespace envelope_window_test
