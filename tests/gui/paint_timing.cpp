// Times a full 800 x 600 panel of 200 painted visuals (skin-image blits over
// the window colour) through the real paint tile under Windows: PaintTiled
// into a GDI memory DC of the panel's size, and whole repaints of a real
// window (WM_PAINT through InvalidateRect and UpdateWindow). Not a test: the
// figures are printed. (Google Benchmark is not built for Windows here; the
// native figure comes from tests/bench/panel_bench.)
#include <windows.h>

#include <cstdio>
#include <memory>

#include "gui/paint_object.h"
#include "gui/skins/gamma_tables.h"
#include "gui/skins/skin_bitmap.h"
#include "gui/wnd_ob.h"
#include "platform/win32/gdi_dc.h"
#include "platform/wnd.h"
#include "tools/writers/skin_writer.h"

namespace {

class Background : public CPaintObject {
public:
    void DrawSelf(CDC& dc) override { FillTileBackground(dc); }
};

class ImageVisual : public CPaintObject {
public:
    explicit ImageVisual(CSkinBitmap* image) : image_(image) {}
    void DrawSelf(CDC& dc) override { image_->Draw(dc, 0, 0, 40, 60, 0, 0); }

private:
    CSkinBitmap* image_;
};

class Panel : public CWnd, public CWndOb {
public:
    ~Panel() override {
        Close();
        delete_owned_children();
    }
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_list(children); }
    void OnPaint(CDC& dc) override { PaintTiled(dc); }
    VisualList children;
};

double now_us() {
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) * 1e6 / static_cast<double>(f.QuadPart);
}

}  // namespace

int main() {
    InitGammaTables();
    CSkinBitmap image("knob");
    image.SetPixels(40, 60, make_test_image("knob", 40, 60, 9).pixels);
    Panel panel;
    panel.SetRect({0, 0, 800, 600});
    auto* background = new Background;
    background->SetRect({0, 0, 800, 600});
    panel.AddOwnedChild(background);
    for (int i = 0; i < 200; ++i) {
        auto* v = new ImageVisual(&image);
        v->SetRect(rect_of((i % 20) * 40, (i / 20) * 60, 40, 60));
        panel.AddOwnedChild(v, true);
    }
    panel.Open();

    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 800, -600, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP target = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const int rounds = 300;
    {
        GdiMemoryDC dc(target);
        panel.PaintTiled(dc);
        const double start = now_us();
        for (int i = 0; i < rounds; ++i) panel.PaintTiled(dc);
        GdiFlush();
        std::printf("PaintTiled into a memory DC, 800 x 600, 200 visuals: %.0f us per paint\n",
                    (now_us() - start) / rounds);
    }
    DeleteObject(target);

    if (!panel.CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_POPUP | WS_VISIBLE, {0, 0, 800, 600}, nullptr, 0)) {
        std::printf("no window\n");
        return 1;
    }
    panel.UpdateWindow();
    const double start = now_us();
    for (int i = 0; i < rounds; ++i) {
        panel.InvalidateRect(nullptr, false);
        panel.UpdateWindow();
    }
    std::printf("whole window repaints, 800 x 600, 200 visuals: %.0f us per paint\n", (now_us() - start) / rounds);
    std::fflush(stdout);
    return 0;
}
