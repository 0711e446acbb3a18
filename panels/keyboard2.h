#pragma once
// The document of "KeyBoard": a small piano keyboard on the panel, played
// with the mouse (clicks and drags) and the computer keyboard, that sends
// each note on and off to its engine unit as a message (3 note on, 4 note
// off, value the note). In hold mode (the "T" in the corner) a click
// latches a note until it is clicked again. Key states live only while the
// engine runs, so no key sticks after a restart. The panel shows it
// through its owner-drawn host window.
#include <cstdint>

#include "common/geometry.h"
#include "document/cug.h"
#include "gui/owner_drawn.h"

class CDC;
class SkinInfo;

class Ctl_Keyboard2 : public CUG, public hasOwnerDrawn {
    KV_DECLARE_SERIAL(Ctl_Keyboard2)
public:
    static constexpr int32_t kWidth = 120;
    static constexpr int32_t kHeight = 19;
    static constexpr int32_t kHoldBox = 10;  // the "T": x and y up to 10
    static constexpr uint32_t kRepeatedKey = 0x4000;

    explicit Ctl_Keyboard2(Module_Info* type = nullptr) : CUG(type), hasOwnerDrawn(this) {}
    static CDocOb* Create(Module_Info* type) { return new Ctl_Keyboard2(type); }

    // The module part, then the panel rectangle (four 32-bit integers).
    void Serialize(CArchive& ar) override;
    // View 128: the document's own panel rectangle.
    KvRect GetRect(int32_t view_kind) override;
    // View 128, when it differs: stored, code 35 with 0x80.
    void SetRect(int32_t view_kind, const KvRect& rect) override;
    // Every key cleared, code 28, the engine link dropped.
    void ForgetEngineObject() override;
    // The module title, then the host window, which becomes the panel's key
    // target (it plays the keys nobody else takes); the group gets flag 0x20.
    void DecorateView(CVisualOb& group) override;

    // ---- the host window's calls, in its client coordinates
    void LButtonDown(CWnd* window, uint32_t flags, int32_t x, int32_t y) override;
    void LButtonUp(CWnd* window, uint32_t flags, int32_t x, int32_t y) override;
    void MouseMove(CWnd* window, uint32_t flags, int32_t x, int32_t y) override;
    void KeyDown(CWnd* window, uint32_t key, uint32_t repeat, uint32_t flags) override;
    void KeyUp(CWnd* window, uint32_t key, uint32_t repeat, uint32_t flags) override;
    void Paint(CWnd* window, CDC& dc) override;
    KvSize GetSize() override { return {kWidth, kHeight}; }

    // ---- playing (GUI thread), in client coordinates of a keyboard `size`
    // large
    // Nothing without an engine. With hold on a sounding key stops; else
    // the key sounds and becomes the last note.
    void Press(int32_t note);
    // With an engine, hold off and the key sounding: it stops (code 28).
    void Release(int32_t note);
    // The "T" toggles hold (turning it off releases every latched key);
    // elsewhere the key under the point is pressed.
    void ClickAt(KvPoint point, KvSize size);
    // While the button is down: entering another key presses it and, with
    // hold off, releases the one left.
    void DragTo(KvPoint point, KvSize size);
    void EndClick();
    // Repeats, Shift or Control held, and keys without a note play nothing.
    void PressKey(uint32_t virtual_key, uint32_t key_flags);
    // A key with a note releases it, whatever modifier is held now (a note
    // pressed before Shift went down must still end).
    void ReleaseKey(uint32_t virtual_key);
    // The keys, the latched and sounding ones red, and the hold mark in the
    // skin's "tty" font (null: the skin of the document's container).
    void PaintKeys(CDC& dc, KvSize size, SkinInfo* skin = nullptr);

    bool hold() const { return hold_ != 0; }
    int32_t last_note() const { return last_note_; }
    bool sounding(int32_t note) const { return note >= 0 && note < 128 && keys_[note] != 0; }

private:
    // The keyboard's size: the window's client area, or GetSize without one.
    KvSize size_of(CWnd* window);
    void post(int32_t code, int32_t note);
    void repaint();

    KvRect panel_rect_{0, 0, 10, 10};
    uint8_t hold_ = 0;
    int32_t last_note_ = -1;
    uint8_t keys_[128] = {};
};
