/*
 * Shows a value from 0 to 100 as a frame or offset of a skin image and turns mouse and keyboard
 * input into new values. User changes go through SetValue to the mapper; changes from the model
 * enter through SetValueFromModel, which updates the position and repaints. The image must load
 * before the control can open, and its response and type select the branch in the input and
 * drawing methods.
 */
#include "gui/bmp_ctrl.h"

#include <algorithm>

#include "gui/bmp_ctrl_geometry.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/skins/skin_info.h"
#include "gui/visual_state.h"

namespace {
constexpr uint32_t kBmpCtrlFlags = 0x8E004;
}

CMyBmpCtrl::CMyBmpCtrl(const std::string& image_name, control_mapper_bmc* mapper)
    : image_name_(image_name), mapper_(mapper) {
    SetFlags(kBmpCtrlFlags, true);
    if (mapper_) mapper_->set_control(this);
}

CMyBmpCtrl::~CMyBmpCtrl() {
    // Closes while the mapper still exists, then destroys the mapper ahead of the other members.
    Close();
    mapper_.reset();
}

// Loads on first need. After a failure image_ stays null, so the next call tries again.
bool CMyBmpCtrl::load_image() {
    if (image_) return true;
    SkinInfo* skin = GetSkin();
    if (skin) image_ = RefPtr<CAnimBitmap>::adopt(skin->GetBitmap(image_name_, false));
    return static_cast<bool>(image_);
}

int32_t CMyBmpCtrl::compute_position() const {
    if (!image_) return 0;
    // The mapper is asked only when a turn is set; otherwise the position follows value_ alone.
    const float mapped = turn_scale_ != 0.0f && mapper_ ? mapper_->GetValue() : 0.0f;
    return bmp_ctrl_position(*image_.get(), value_, mapped, turn_scale_, turn_offset_);
}

// Scales the model's 0..1 to 0..100, so 0.25 becomes 25. Nothing is written back to the mapper,
// which would echo the change.
void CMyBmpCtrl::SetValueFromModel(float value) {
    value_ = 100.0f * value;
    if (IsOpen()) UpdatePosition();
}

// Leaves position_ alone: the picture moves once UpdatePosition runs, as it does when the model
// reports the value back.
void CMyBmpCtrl::SetValue(float value) {
    if (value == value_) return;
    value_ = value;
    if (IsOpen() && mapper_) mapper_->SetValue(value * 0.01f);
}

void CMyBmpCtrl::UpdatePosition() {
    const int32_t p = compute_position();
    // Many values can share one frame, so a repaint is asked for only when the position really
    // changes.
    if (p == position_) return;
    position_ = p;
    InvalidateAll();
}

std::string CMyBmpCtrl::GetToolTipText() { return mapper_ ? mapper_->GetText() : std::string(); }

void CMyBmpCtrl::OnCommand(int32_t id, int32_t, int32_t) {
    if (mapper_) mapper_->OnCommand(GetViewId(), id);
}

void CMyBmpCtrl::Open() {
    // Without an image the control stays closed. The value is read before the position, which is
    // computed from it.
    if (!load_image()) return;
    value_ = mapper_ ? mapper_->GetValue() * 100.0f : 0.0f;
    SetFlags(VF_HIT_CHILDREN_MENU_UP, image_->type() == ABT_BARGRAPH);
    CPaintObject::Open();
    position_ = compute_position();
}

KvSize CMyBmpCtrl::GetPreferredSize() {
    if (!load_image()) return {20, 20};
    return image_->frame_size();
}

// Unlatched, a press gives 100 and the release 0. Latched, a press turns any nonzero value to 0
// and 0 to 100.
void CMyBmpCtrl::press_click() {
    SetValue(latched_ && value_ != 0.0f ? 0.0f : 100.0f);
}

void CMyBmpCtrl::release_click() {
    if (!latched_) SetValue(0.0f);
}

void CMyBmpCtrl::step() {
    const int32_t last = image_->last_frame();
    const auto start = static_cast<int32_t>(value_);
    // Rounding may land on the frame already shown: go on until the drawing
    // moves or the walk comes round (at most one pass over the frames).
    for (int32_t i = 0; i <= last + 1; ++i) {
        // SetValue does not touch position_ itself, so a change seen below means the mapper's
        // update came back during the call.
        const int32_t before = position_;
        SetValue(bmp_ctrl_next_step(last, value_));
        if (value_ == static_cast<float>(start) || position_ != before) break;
    }
}

void CMyBmpCtrl::HandleLButtonDown(uint32_t flags, int32_t x, int32_t y) {
    if (!image_ || HasFlag(VF_INPUT_DISABLED)) return;
    SetCapture();
    switch (image_->response()) {
        case ABR_CLICK: press_click(); break;
        case ABR_STEP: step(); break;
        default:
            // Start of a drag: moves are measured from here, and the turn vote of the previous
            // drag is forgotten.
            visual_state().last_pointer = {x, y};
            turn_memory_ = 0.0f;
            break;
    }
    MouseDownCommon(flags, x, y);
}

void CMyBmpCtrl::HandleLButtonUp(uint32_t, int32_t, int32_t) {
    ReleaseVisualCapture();
    if (image_ && image_->response() == ABR_CLICK) release_click();
}

void CMyBmpCtrl::HandleMouseMove(uint32_t flags, int32_t x, int32_t y) {
    // Without the capture the pointer is merely passing over, and no drag is under way.
    if (!image_ || visual_state().capture != this) return;
    const KvPoint last = visual_state().last_pointer;
    // Stored on each move, so every step adds only the distance since the last one.
    visual_state().last_pointer = {x, y};
    const bool fine = (flags & BMC_MK_CONTROL) != 0;
    // Ten pixels change the value by 5, or by 1 with Ctrl held.
    const float k = fine ? 0.1f : 0.5f;
    switch (image_->response()) {
        case ABR_HORIZONTAL:
            SetValue(std::clamp(value_ + k * static_cast<float>(x - last.x), 0.0f, 100.0f));
            break;
        case ABR_VERTICAL:
            // Subtracted because y grows downwards: dragging up raises the value.
            SetValue(std::clamp(value_ - k * static_cast<float>(y - last.y), 0.0f, 100.0f));
            break;
        case ABR_ROTARY: {
            const KvRect r = GetRect();
            const int32_t cx = r.Width() / 2, cy = r.Height() / 2;
            const RotaryMove m = rotary_move(cx, cy, last.x, last.y, x, y, r.Width(), r.Height());
            // Each move updates the vote between circular and straight dragging. A positive result
            // applies the turn, otherwise the drag is subtracted; Ctrl scales only the drag.
            turn_memory_ = rotary_vote(turn_memory_, m, x - cx, 0.75f);
            const float delta = turn_memory_ > 0.0f ? m.turn : -(fine ? m.drag * 0.1f : m.drag);
            SetValue(std::clamp(value_ + delta, 0.0f, 100.0f));
            break;
        }
        default: break;
    }
}

void CMyBmpCtrl::HandleKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    if (image_) {
        const int32_t response = image_->response();
        if (response == ABR_CLICK && key == BMC_KEY_SPACE) {
            press_click();
        } else if (response == ABR_VERTICAL || response == ABR_HORIZONTAL || response == ABR_ROTARY) {
            // Arrow keys move by 1 and stop at the ends of the range.
            if (key == BMC_KEY_UP || key == BMC_KEY_RIGHT) SetValue(std::min(value_ + 1.0f, 100.0f));
            if (key == BMC_KEY_DOWN || key == BMC_KEY_LEFT) SetValue(std::max(value_ - 1.0f, 0.0f));
        }
    }
    CPaintObject::HandleKeyDown(key, repeat, flags);
}

void CMyBmpCtrl::HandleKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
    if (image_ && image_->response() == ABR_CLICK && key == BMC_KEY_SPACE) release_click();
    CPaintObject::HandleKeyUp(key, repeat, flags);
}

// Draws the first frame as background, then the handle cut from the same image at handle_rect. The
// position is the handle's left edge, or its top edge for a vertical slider.
void CMyBmpCtrl::draw_slider(CDC& dc, int32_t w, int32_t h) {
    const KvRect hr = image_->handle_rect();
    const int32_t hw = hr.right - hr.left, hh = hr.bottom - hr.top;
    image_->Draw(dc, 0, 0, w, h, 0, 0);
    if (image_->response() != ABR_VERTICAL) {
        image_->Draw(dc, position_, hr.top, hw, hh, hr.left, hr.top);
    } else if (position_ < 0) {
        // A handle partly above the control is cropped: at position -5 a 20-row handle draws 15
        // rows at y 0, starting 5 rows further down in the image.
        image_->Draw(dc, hr.left, 0, hw, hh + position_, hr.left, hr.top - position_);
    } else {
        image_->Draw(dc, hr.left, position_, hw, hh, hr.left, hr.top);
    }
}

void CMyBmpCtrl::DrawSelf(CDC& dc) {
    if (!IsOpen() || !image_) return;
    const int32_t w = image_->frame_size().cx, h = image_->frame_size().cy;
    switch (image_->type()) {
        // Knob frames are stacked vertically, and the position is the row where the wanted frame
        // starts.
        case ABT_KNOB: image_->Draw(dc, 0, 0, w, h, 0, position_); break;
        case ABT_BARGRAPH: {
            // The bar fills from the bottom: with h 100 and position 30, rows 70 to 99 come from
            // the first frame and rows 0 to 69 from the second.
            const int32_t lit = std::clamp(position_, 0, h);
            image_->Draw(dc, 0, h - lit, w, lit, 0, h - lit);
            // The unlit rows come from the second frame, when there is one.
            if (image_->height() >= 2 * h) image_->Draw(dc, 0, 0, w, h - lit, 0, h);
            break;
        }
        case ABT_SLIDER: draw_slider(dc, w, h); break;
        default: break;
    }
}
