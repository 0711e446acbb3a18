#include "platform/win32/gdi_dc.h"

#include <windows.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/gdi_bitmap.h"
#include "platform/gdi_objects.h"
#include "platform/gdiplus.h"
#include "platform/paint_tile.h"

static_assert(sizeof(PAINTSTRUCT) <= 128, "paint record room");

namespace {
HDC dc(void* h) { return static_cast<HDC>(h); }

bool draw_path_gdiplus(HDC hdc, const KvPoint* points, int count, float width, uint32_t argb);
}  // namespace

KvPoint GdiDC::GetViewportOrg() {
    POINT p{};
    GetViewportOrgEx(dc(hdc_), &p);
    return {p.x, p.y};
}

KvPoint GdiDC::SetViewportOrg(KvPoint origin) {
    POINT p{};
    SetViewportOrgEx(dc(hdc_), origin.x, origin.y, &p);
    return {p.x, p.y};
}

KvRect GdiDC::GetClipBox() {
    RECT r{};
    if (::GetClipBox(dc(hdc_), &r) == NULLREGION) return {};
    return {r.left, r.top, r.right, r.bottom};
}

bool GdiDC::RectVisible(const KvRect& l) {
    RECT r{l.left, l.top, l.right, l.bottom};
    return ::RectVisible(dc(hdc_), &r) != FALSE;
}

void GdiDC::ResetClip() { SelectClipRgn(dc(hdc_), nullptr); }

void GdiDC::IntersectClipRect(const KvRect& l) { ::IntersectClipRect(dc(hdc_), l.left, l.top, l.right, l.bottom); }

int GdiDC::GetBitsPerPixel() { return GetDeviceCaps(dc(hdc_), BITSPIXEL) * GetDeviceCaps(dc(hdc_), PLANES); }

void* GdiDC::SelectPalette(void* palette, bool force_background) {
    return ::SelectPalette(dc(hdc_), static_cast<HPALETTE>(palette), force_background ? TRUE : FALSE);
}

void GdiDC::RealizePalette() { ::RealizePalette(dc(hdc_)); }

void GdiDC::CopyFrom(CDC& source, int32_t x, int32_t y, int32_t cx, int32_t cy) {
    auto* src = dynamic_cast<GdiDC*>(&source);
    if (!src) return;
    BitBlt(dc(hdc_), x, y, cx, cy, dc(src->hdc_), x, y, SRCCOPY);
}

void GdiDC::Polyline(const KvPoint* points, int count, uint32_t colour, int width) {
    if (count < 2) return;
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    if (!pen) return;
    HGDIOBJ old = SelectObject(dc(hdc_), pen);
    std::vector<POINT> p(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) p[static_cast<size_t>(i)] = {points[i].x, points[i].y};
    ::Polyline(dc(hdc_), p.data(), count);
    SelectObject(dc(hdc_), old);
    DeleteObject(pen);
}

bool GdiDC::PolylineSmooth(const KvPoint* points, int count, float width, uint32_t argb) {
    if (count < 2) return true;
    return gdiplus_available() && draw_path_gdiplus(dc(hdc_), points, count, width, argb);
}

void GdiDC::Polygon(const KvPoint* points, int count, uint32_t pen_colour, uint32_t brush_colour) {
    if (count < 2) return;
    HPEN pen = CreatePen(PS_SOLID, 1, pen_colour);
    HBRUSH brush = CreateSolidBrush(brush_colour);
    if (pen && brush) {
        HGDIOBJ old_pen = SelectObject(dc(hdc_), pen);
        HGDIOBJ old_brush = SelectObject(dc(hdc_), brush);
        std::vector<POINT> p(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) p[static_cast<size_t>(i)] = {points[i].x, points[i].y};
        ::Polygon(dc(hdc_), p.data(), count);
        SelectObject(dc(hdc_), old_brush);
        SelectObject(dc(hdc_), old_pen);
    }
    if (brush) DeleteObject(brush);
    if (pen) DeleteObject(pen);
}

void GdiDC::FillSolidRect(const KvRect& l, uint32_t colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush) return;
    RECT r{l.left, l.top, l.right, l.bottom};
    FillRect(dc(hdc_), &r, brush);
    DeleteObject(brush);
}

void GdiDC::DrawBitmap(const GdiBitmap& bitmap, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
    if (!bitmap.handle() || w <= 0 || h <= 0) return;
    HDC mem = CreateCompatibleDC(dc(hdc_));
    if (!mem) return;
    HGDIOBJ old = SelectObject(mem, static_cast<HGDIOBJ>(bitmap.handle()));
    BitBlt(dc(hdc_), x, y, w, h, mem, sx, sy, SRCCOPY);
    SelectObject(mem, old);
    DeleteDC(mem);
}

void* GdiDC::SelectFont(void* font) { return SelectObject(dc(hdc_), static_cast<HGDIOBJ>(font)); }
uint32_t GdiDC::SetTextColor(uint32_t colour) { return ::SetTextColor(dc(hdc_), colour); }
uint32_t GdiDC::SetBkColor(uint32_t colour) { return ::SetBkColor(dc(hdc_), colour); }
int GdiDC::SetBkMode(int mode) { return ::SetBkMode(dc(hdc_), mode); }
uint32_t GdiDC::SetTextAlign(uint32_t align) { return ::SetTextAlign(dc(hdc_), align); }

void GdiDC::TextAt(int32_t x, int32_t y, const std::string& text) {
    TextOutA(dc(hdc_), x, y, text.c_str(), static_cast<int>(text.size()));
}

KvSize GdiDC::GetTextExtent(const std::string& text) {
    SIZE s{};
    GetTextExtentPoint32A(dc(hdc_), text.c_str(), static_cast<int>(text.size()), &s);
    return {s.cx, s.cy};
}

uint32_t* GdiDC::TilePixels() {
    void* tile = PaintTile::Bitmap();
    if (!tile || GetCurrentObject(dc(hdc_), OBJ_BITMAP) != tile) return nullptr;
    return PaintTile::Pixels();
}

void GdiDC::Flush() { GdiFlush(); }

GdiMemoryDC::GdiMemoryDC(void* bitmap) : GdiDC(CreateCompatibleDC(nullptr)) {
    if (!hdc_) return;
    gdi_object_created();
    if (bitmap) old_bitmap_ = SelectObject(dc(hdc_), static_cast<HGDIOBJ>(bitmap));
}

GdiMemoryDC::~GdiMemoryDC() {
    if (!hdc_) return;
    if (old_bitmap_) SelectObject(dc(hdc_), static_cast<HGDIOBJ>(old_bitmap_));
    DeleteDC(dc(hdc_));
    gdi_object_deleted();
}

GdiPaintDC::GdiPaintDC(void* hwnd) : GdiDC(nullptr), hwnd_(hwnd) {
    hdc_ = BeginPaint(static_cast<HWND>(hwnd_), reinterpret_cast<PAINTSTRUCT*>(paint_struct_));
}

GdiPaintDC::~GdiPaintDC() { EndPaint(static_cast<HWND>(hwnd_), reinterpret_cast<PAINTSTRUCT*>(paint_struct_)); }

// ---- GDI+ through its flat interface, loaded on demand ----------------------------------------

namespace {

using GpStatus = int;
struct GdiplusStartupInputRecord {
    UINT32 version = 1;
    void* debug_callback = nullptr;
    BOOL suppress_background_thread = FALSE;
    BOOL suppress_external_codecs = FALSE;
};

struct GdiplusApi {
    HMODULE module = nullptr;
    ULONG_PTR token = 0;
    GpStatus(WINAPI* startup)(ULONG_PTR*, const GdiplusStartupInputRecord*, void*) = nullptr;
    void(WINAPI* shutdown)(ULONG_PTR) = nullptr;
    GpStatus(WINAPI* create_from_hdc)(HDC, void**) = nullptr;
    GpStatus(WINAPI* delete_graphics)(void*) = nullptr;
    GpStatus(WINAPI* set_smoothing)(void*, int) = nullptr;
    GpStatus(WINAPI* create_pen)(UINT32, float, int, void**) = nullptr;
    GpStatus(WINAPI* delete_pen)(void*) = nullptr;
    GpStatus(WINAPI* set_line_join)(void*, int) = nullptr;
    GpStatus(WINAPI* create_path)(int, void**) = nullptr;
    GpStatus(WINAPI* delete_path)(void*) = nullptr;
    GpStatus(WINAPI* add_line)(void*, float, float, float, float) = nullptr;
    GpStatus(WINAPI* draw_path)(void*, void*, void*) = nullptr;
    GpStatus(WINAPI* set_page_unit)(void*, int) = nullptr;
};

GdiplusApi g_gdiplus;
// Every instance's start-up starts GDI+; the first does it, under the lock.
std::mutex g_start_lock;
std::atomic<bool> g_started{false};
std::atomic<bool> g_available{false};

template <class F>
bool resolve(F& f, const char* name) {
    f = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(g_gdiplus.module, name)));
    return f != nullptr;
}

bool draw_path_gdiplus(HDC hdc, const KvPoint* points, int count, float width, uint32_t argb) {
    GdiplusApi& g = g_gdiplus;
    void* graphics = nullptr;
    if (g.create_from_hdc(hdc, &graphics) != 0 || !graphics) return false;
    g.set_smoothing(graphics, 4 /* anti-alias */);
    void* pen = nullptr;
    void* path = nullptr;
    bool ok = g.create_pen(argb, width, 0 /* world units */, &pen) == 0 && pen;
    if (ok) g.set_line_join(pen, 2 /* round */);
    ok = ok && g.create_path(0 /* alternate */, &path) == 0 && path;
    for (int i = 0; ok && i + 1 < count; ++i)
        ok = g.add_line(path, static_cast<float>(points[i].x), static_cast<float>(points[i].y),
                        static_cast<float>(points[i + 1].x), static_cast<float>(points[i + 1].y)) == 0;
    if (ok) ok = g.draw_path(graphics, pen, path) == 0;
    if (path) g.delete_path(path);
    if (pen) g.delete_pen(pen);
    g.delete_graphics(graphics);
    return ok;
}

}  // namespace

bool gdiplus_start() {
    std::lock_guard<std::mutex> hold(g_start_lock);
    if (g_started) {
        g_available = true;
        return true;
    }
    if (!g_gdiplus.module) g_gdiplus.module = LoadLibraryA("gdiplus.dll");
    if (!g_gdiplus.module) return false;
    const bool all = resolve(g_gdiplus.startup, "GdiplusStartup") && resolve(g_gdiplus.shutdown, "GdiplusShutdown") &&
                     resolve(g_gdiplus.create_from_hdc, "GdipCreateFromHDC") &&
                     resolve(g_gdiplus.delete_graphics, "GdipDeleteGraphics") &&
                     resolve(g_gdiplus.set_smoothing, "GdipSetSmoothingMode") &&
                     resolve(g_gdiplus.create_pen, "GdipCreatePen1") && resolve(g_gdiplus.delete_pen, "GdipDeletePen") &&
                     resolve(g_gdiplus.set_line_join, "GdipSetPenLineJoin") &&
                     resolve(g_gdiplus.create_path, "GdipCreatePath") &&
                     resolve(g_gdiplus.delete_path, "GdipDeletePath") &&
                     resolve(g_gdiplus.add_line, "GdipAddPathLine") && resolve(g_gdiplus.draw_path, "GdipDrawPath");
    if (!all) return false;
    GdiplusStartupInputRecord input;
    if (g_gdiplus.startup(&g_gdiplus.token, &input, nullptr) != 0) return false;
    g_started = true;
    g_available = true;
    return true;
}

void gdiplus_stop() {
    std::lock_guard<std::mutex> hold(g_start_lock);
    if (!g_started) return;
    g_gdiplus.shutdown(g_gdiplus.token);
    g_started = false;
    g_available = false;
}

bool gdiplus_available() { return g_available; }

void set_gdiplus_available(bool available) {
    if (available)
        gdiplus_start();
    else
        g_available = false;
}
