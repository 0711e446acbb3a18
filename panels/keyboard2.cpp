#include "panels/keyboard2.h"

#include "document/archive/archive.h"
#include "document/container.h"
#include "document/notifier.h"
#include "engine/ug_base.h"
#include "gui/skins/scoped_skin_font.h"
#include "gui/visual_ob.h"
#include "gui/visual_state.h"
#include "modules/midi/ug_midi_keyboard.h"
#include "panels/keyboard_layout.h"
#include "platform/dc.h"
#include "platform/keyboard.h"

KV_IMPLEMENT_SERIAL(Ctl_Keyboard2, CUG, 1, false)

namespace {
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kHoldOn = 0x00F000;   // RGB 0, 240, 0
constexpr uint32_t kHoldOff = 0x646464;  // RGB 100, 100, 100
}  // namespace

void Ctl_Keyboard2::Serialize(CArchive& ar) {
    CUG::Serialize(ar);
    panel_rect_ = ar.ReadRect();
}

KvRect Ctl_Keyboard2::GetRect(int32_t view_kind) {
    return view_kind == VIEW_PANEL ? panel_rect_ : CUG::GetRect(view_kind);
}

void Ctl_Keyboard2::SetRect(int32_t view_kind, const KvRect& rect) {
    if (view_kind != VIEW_PANEL) {
        CUG::SetRect(view_kind, rect);
        return;
    }
    if (rect == panel_rect_) return;
    panel_rect_ = rect;
    Notify(NC_RECT, VIEW_PANEL);
}

void Ctl_Keyboard2::ForgetEngineObject() {
    for (uint8_t& k : keys_) k = 0;
    last_note_ = -1;
    repaint();
    CUG::ForgetEngineObject();
}

void Ctl_Keyboard2::DecorateView(CVisualOb& group) {
    CUG::DecorateView(group);
    visual_state().key_target = CreateVisual(group);
    group.SetFlags(VF_THICK_BORDER, true);  // flag 0x20
}

KvSize Ctl_Keyboard2::size_of(CWnd* window) {
    if (window && window->IsWindow()) {
        const KvRect r = window->ClientRect();
        return {r.right - r.left, r.bottom - r.top};
    }
    return GetSize();
}

void Ctl_Keyboard2::LButtonDown(CWnd* window, uint32_t, int32_t x, int32_t y) { ClickAt({x, y}, size_of(window)); }
void Ctl_Keyboard2::LButtonUp(CWnd*, uint32_t, int32_t, int32_t) { EndClick(); }
void Ctl_Keyboard2::MouseMove(CWnd* window, uint32_t, int32_t x, int32_t y) { DragTo({x, y}, size_of(window)); }
void Ctl_Keyboard2::KeyDown(CWnd*, uint32_t key, uint32_t, uint32_t flags) { PressKey(key, flags); }
void Ctl_Keyboard2::KeyUp(CWnd*, uint32_t key, uint32_t, uint32_t) { ReleaseKey(key); }
void Ctl_Keyboard2::Paint(CWnd* window, CDC& dc) {
    auto* visual = dynamic_cast<CVisualOb*>(window);
    PaintKeys(dc, size_of(window), visual ? visual->GetSkin() : nullptr);
}

void Ctl_Keyboard2::post(int32_t code, int32_t note) {
    if (ug_base* u = engine_object()) u->post_gui_message(code, note);
}

void Ctl_Keyboard2::repaint() { Notify(NC_PROGRAM, 0); }

void Ctl_Keyboard2::Press(int32_t note) {
    if (!engine_object() || note < 0 || note > 127) return;
    if (hold_ && keys_[note]) {
        post(ug_midi_keyboard::MSG_NOTE_OFF, note);
        keys_[note] = 0;
        last_note_ = -1;
        return;
    }
    last_note_ = note;
    keys_[note] = 1;
    post(ug_midi_keyboard::MSG_NOTE_ON, note);
}

void Ctl_Keyboard2::Release(int32_t note) {
    if (!engine_object() || hold_ || !sounding(note)) return;
    post(ug_midi_keyboard::MSG_NOTE_OFF, note);
    keys_[note] = 0;
    last_note_ = -1;
    repaint();
}

void Ctl_Keyboard2::ClickAt(KvPoint point, KvSize size) {
    if (point.x <= kHoldBox && point.y <= kHoldBox) {
        hold_ = hold_ ? 0 : 1;
        if (!hold_) {
            for (int32_t n = 0; n < 128; ++n) {
                if (!keys_[n]) continue;
                post(ug_midi_keyboard::MSG_NOTE_OFF, n);
                keys_[n] = 0;
                last_note_ = -1;
                repaint();
            }
        }
        repaint();
        return;
    }
    if (!engine_object()) return;
    Press(keyboard_layout::mouse_to_note(point.x, point.y, size.cx, size.cy));
    repaint();
}

void Ctl_Keyboard2::DragTo(KvPoint point, KvSize size) {
    const int32_t note = keyboard_layout::mouse_to_note(point.x, point.y, size.cx, size.cy);
    if (note == last_note_) return;
    const int32_t previous = last_note_;
    Press(note);
    if (engine_object()) repaint();
    if (!hold_ && previous >= 0) {
        Release(previous);
        last_note_ = note;
    }
}

void Ctl_Keyboard2::EndClick() {
    if (last_note_ >= 0) Release(last_note_);
}

void Ctl_Keyboard2::PressKey(uint32_t virtual_key, uint32_t key_flags) {
    if (key_flags & kRepeatedKey) return;
    if (shift_key_down() || control_key_down()) return;
    const int32_t note = keyboard_layout::key_to_note(virtual_key);
    if (note < 0) return;
    Press(note);
    repaint();
}

void Ctl_Keyboard2::ReleaseKey(uint32_t virtual_key) {
    const int32_t note = keyboard_layout::key_to_note(virtual_key);
    if (note >= 0) Release(note);
}

void Ctl_Keyboard2::PaintKeys(CDC& dc, KvSize size, SkinInfo* skin) {
    const int32_t w = size.cx;
    const int32_t h = size.cy;
    const int32_t k = keyboard_layout::white_key_width(w);
    dc.FillSolidRect({0, 0, w, h}, kWhite);
    int32_t note = keyboard_layout::kLowestNote;
    for (int32_t x = 0; x < w; x += k) {
        const KvPoint line[2] = {{x, 0}, {x, h}};
        dc.Polyline(line, 2, kBlack, 1);
        if (sounding(note)) dc.FillSolidRect({x, 0, x + k, h}, kRed);
        note = keyboard_layout::next_white_note(note);
    }
    note = keyboard_layout::kLowestNote + 1;
    int32_t j = 1;
    for (int32_t x = 2 * k / 3; x < w; x += k, ++j) {
        if (j % 7 == 0 || j % 7 == 3) continue;
        dc.FillSolidRect({x, 0, x + 2 * k / 3, h / 2}, sounding(note) ? kRed : kBlack);
        note = keyboard_layout::next_black_note(note);
    }
    if (!skin)
        if (auto* box = dynamic_cast<CContainer*>(GetParent())) skin = box->GetSkin();
    ScopedSkinFont font(skin, dc, "tty", 0);
    dc.SetTextColor(hold_ ? kHoldOn : kHoldOff);
    dc.SetBkMode(KV_OPAQUE);
    dc.TextAt(0, 0, "T");
    font.Restore();
}
