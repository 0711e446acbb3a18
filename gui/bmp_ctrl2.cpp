/*
 * Draws a value between 0 and 1 as one frame of an image or as a bar, and changes it from mouse
 * and keys. The input handlers work out a new value and hand it to SetValue, which writes the
 * position feature while the control is open; OnPositionFeatureChanged reads the feature back,
 * turns it into a pixel offset and repaints if that offset differs. The image is fetched on demand
 * by LoadImage, so opening, measuring or a new file name can each trigger it. The tinted class
 * keeps this flow and replaces the loading, the outline and the blit, adding a colour that is
 * recomputed from its own features.
 */
#include "gui/bmp_ctrl2.h"

#include <algorithm>

#include "gui/bmp_ctrl.h"
#include "gui/bmp_ctrl_geometry.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/skins/skin_info.h"
#include "gui/visual_state.h"
#include "platform/dc.h"

namespace {
constexpr uint32_t kBmpCtrlFlags = 0x8E004;
constexpr uint32_t kOutlineGrey = 0x7D7D7D;

void describe(feature_info& info, const char* name, int32_t datatype, const char* text, uint8_t flags,
              generic_control* control) {
    info.name = name;
    info.datatype = datatype;
    info.text = text;
    info.flags = flags;
    info.control = control;
}
}  // namespace

CMyBmpCtrl2::CMyBmpCtrl2()
    : position_binding_(this, &CMyBmpCtrl2::OnPositionFeatureChanged),
      filename_binding_([this] { OnFilenameFeatureChanged(); }) {
    SetFlags(kBmpCtrlFlags, true);
}

// Closing here happens while the bindings and the image still exist, since members are destroyed
// after this body.
CMyBmpCtrl2::~CMyBmpCtrl2() { Close(); }

bool CMyBmpCtrl2::DescribeFeature(int number, feature_info& info) {
    switch (number) {
        case BCF_POSITION: describe(info, "Animation Position", 6, "", 1, &position_binding_); return true;
        case BCF_FILENAME: describe(info, "Filename", 1, "bmp", 0, &filename_binding_); return true;
        default: return false;
    }
}

int32_t CMyBmpCtrl2::compute_position() const { return image_ ? bmp_ctrl2_position(*image_.get(), value_) : 0; }

void CMyBmpCtrl2::update_position() {
    const int32_t p = compute_position();
    // Several values can share one offset, and those cause no repaint. With last frame 10 and
    // frames 32 high, 0.50 and 0.52 both give frame 5 and offset 160.
    if (p == position_) return;
    position_ = p;
    InvalidateAll();
}

void CMyBmpCtrl2::SetValue(float value) {
    value = std::clamp(value, 0.0f, 1.0f);
    // Compared after clamping, so dragging on past an end of the range writes nothing more to the
    // feature.
    if (value == value_) return;
    value_ = value;
    // While closed, the value stays local; Open later replaces it with what the feature holds.
    if (IsOpen()) position_binding_.feature_set_float(value);
}

void CMyBmpCtrl2::OnPositionFeatureChanged() {
    // The feature can hold a number outside 0..1; the clamped copy is kept here and is not written
    // back.
    value_ = std::clamp(position_binding_.feature_get_float(), 0.0f, 1.0f);
    update_position();
}

void CMyBmpCtrl2::OnFilenameFeatureChanged() {
    // The old image must go first, because LoadImage returns at once while one is held.
    image_ = RefPtr<CAnimBitmap>();
    position_ = 0;
    LoadImage();
    if (image_) position_ = compute_position();
    // The new image may have another frame size, so the parent gets the chance to lay out again.
    if (GetParent()) GetParent()->OnChildResized(this);
    InvalidateAll();
}

void CMyBmpCtrl2::LoadImage() {
    if (image_) return;
    const std::string name = image_name();
    // With no name or no skin the image stays null, and the next call tries again.
    SkinInfo* skin = name.empty() ? nullptr : GetSkin();
    if (skin) take_image(skin->GetBitmap(name, false));
}

void CMyBmpCtrl2::Open() {
    LoadImage();
    // The flag depends on the image type, which is why the image is loaded before this.
    if (image_) SetFlags(VF_HIT_CHILDREN_MENU_UP, image_->type() == ABT_BARGRAPH);
    CPaintObject::Open();
    // Pulls in the feature's current value, so the first paint uses the right offset.
    OnPositionFeatureChanged();
}

KvSize CMyBmpCtrl2::GetPreferredSize() {
    LoadImage();
    return image_ ? image_->frame_size() : KvSize{20, 20};
}

void CMyBmpCtrl2::blit(CDC& dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
    image_->DrawGamma(dc, x, y, w, h, sx, sy);
}

void CMyBmpCtrl2::draw_outline(CDC& dc) {
    const KvRect c = GetClientRect();
    const int32_t w = c.Width(), h = c.Height();
    // Five points close the rectangle; the -1 keeps the right and bottom lines inside the client
    // area.
    const KvPoint points[] = {{w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}, {w - 1, 0}};
    dc.Polyline(points, 5, kOutlineGrey, 1);
}

void CMyBmpCtrl2::DrawSelf(CDC& dc) {
    if (!IsOpen()) return;
    if (!image_) {
        draw_outline(dc);
        return;
    }
    const int32_t w = image_->frame_size().cx, h = image_->frame_size().cy;
    // Knob frames are stacked downwards in the image, so position_ is the source y of the frame to
    // show.
    if (image_->type() == ABT_KNOB) {
        blit(dc, 0, 0, w, h, 0, position_);
    } else if (image_->type() == ABT_BARGRAPH) {
        // The bar grows from the bottom. With h = 100 and position_ = 30, rows 70 to 99 come from
        // the lit picture at the top of the image, and rows 0 to 69 from the second picture, which
        // starts at source y 100. The clamp keeps offsets below 0 or above h from giving negative
        // heights.
        const int32_t lit = std::clamp(position_, 0, h);
        blit(dc, 0, h - lit, w, lit, 0, h - lit);
        // The unlit part needs a second full picture below the first; a shorter image leaves that
        // area unpainted.
        if (image_->height() >= 2 * h) blit(dc, 0, 0, w, h - lit, 0, h);
    }
}

// Advances to the next value that visibly changes the image. Percentages are whole numbers, so one
// advance may still show the same offset; the loop then goes on until position_ changes or the
// percentage is back at the start, with at most last + 2 tries. With last = 4 and value 0, the
// first try gives 25 percent and frame 1, and the loop ends.
void CMyBmpCtrl2::step() {
    const int32_t last = image_->last_frame();
    const float start = value_ * 100.0f;
    float percent = start;
    for (int32_t i = 0; i <= last + 1; ++i) {
        const int32_t before = position_;
        percent = bmp_ctrl_next_step(last, percent);
        SetValue(percent / 100.0f);
        if (percent == static_cast<float>(static_cast<int32_t>(start)) || position_ != before) break;
    }
}

void CMyBmpCtrl2::HandleLButtonDown(uint32_t flags, int32_t x, int32_t y) {
    if (!image_ || HasFlag(VF_INPUT_DISABLED)) return;
    // HandleMouseMove ignores moves unless this control holds the capture, so dragging depends on
    // this call.
    SetCapture();
    switch (image_->response()) {
        case ABR_CLICK: SetValue(1.0f); break;
        case ABR_STEP: step(); break;
        default:
            // The press point is the base for the first move's distance, and a zero memory lets
            // that move alone choose between turning and dragging.
            visual_state().last_pointer = {x, y};
            turn_memory_ = 0.0f;
            break;
    }
    MouseDownCommon(flags, x, y);
}

void CMyBmpCtrl2::HandleLButtonUp(uint32_t, int32_t, int32_t) {
    ReleaseVisualCapture();
    // A click image is momentary: 1 while pressed, 0 on release. The space bar does the same in
    // the key handlers.
    if (image_ && image_->response() == ABR_CLICK) SetValue(0.0f);
}

void CMyBmpCtrl2::HandleMouseMove(uint32_t flags, int32_t x, int32_t y) {
    if (!image_ || visual_state().capture != this) return;
    // Read before it is overwritten, so each move adds just the distance since the previous one.
    const KvPoint last = visual_state().last_pointer;
    visual_state().last_pointer = {x, y};
    const bool fine = (flags & BMC_MK_CONTROL) != 0;
    // A full sweep takes 200 pixels, or 1000 with Control held.
    const float k = fine ? 0.001f : 0.005f;
    switch (image_->response()) {
        case ABR_HORIZONTAL: SetValue(value_ + k * static_cast<float>(x - last.x)); break;
        // y grows downwards, so it is subtracted to make an upward move raise the value.
        case ABR_VERTICAL: SetValue(value_ - k * static_cast<float>(y - last.y)); break;
        case ABR_ROTARY: {
            const KvRect r = GetRect();
            const int32_t cx = r.Width() / 2, cy = r.Height() / 2;
            const RotaryMove m = rotary_move(cx, cy, last.x, last.y, x, y, r.Width(), r.Height());
            turn_memory_ = rotary_vote(turn_memory_, m, x - cx, 0.9f);
            // A positive memory means the user is circling the knob; otherwise vertical movement
            // counts, negated so that up raises the value.
            const float s = turn_memory_ > 0.0f ? m.turn : -m.drag;
            SetValue(value_ + s * (fine ? 0.001f : 0.01f));
            break;
        }
        default: break;
    }
}

void CMyBmpCtrl2::HandleKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) {
    CPaintObject::HandleKeyDown(key, repeat, flags);
    if (!image_) return;
    const int32_t response = image_->response();
    if (response == ABR_CLICK && key == BMC_KEY_SPACE) {
        SetValue(1.0f);
    } else if (response == ABR_VERTICAL || response == ABR_HORIZONTAL || response == ABR_ROTARY) {
        if (key == BMC_KEY_UP || key == BMC_KEY_RIGHT) SetValue(value_ + 0.01f);
        if (key == BMC_KEY_DOWN || key == BMC_KEY_LEFT) SetValue(value_ - 0.01f);
    }
}

void CMyBmpCtrl2::HandleKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) {
    CPaintObject::HandleKeyUp(key, repeat, flags);
    if (image_ && image_->response() == ABR_CLICK && key == BMC_KEY_SPACE) SetValue(0.0f);
}

// ---- tinted -----------------------------------------------------------------

CMyBmpCtrlTinted::CMyBmpCtrlTinted()
    : hue_(this, &CMyBmpCtrlTinted::OnTintFeatureChanged),
      saturation_(this, &CMyBmpCtrlTinted::OnTintFeatureChanged),
      brightness_(this, &CMyBmpCtrlTinted::OnTintFeatureChanged) {}

bool CMyBmpCtrlTinted::DescribeFeature(int number, feature_info& info) {
    switch (number) {
        case BCF_HUE: describe(info, "Hue", 6, "", 0, &hue_); return true;
        case BCF_SATURATION: describe(info, "Saturation", 6, "", 0, &saturation_); return true;
        case BCF_BRIGHTNESS: describe(info, "Brightness", 6, "", 0, &brightness_); return true;
        // Other numbers go to the base class, which keeps the position and filename features
        // available here.
        default: return CMyBmpCtrl2::DescribeFeature(number, info);
    }
}

void CMyBmpCtrlTinted::LoadImage() {
    if (image()) return;
    const std::string name = image_name();
    SkinInfo* skin = name.empty() ? nullptr : GetSkin();
    if (skin) take_image(skin->GetBitmap(name, true));
    // Computed along with loading, so a colour is ready before the first blit.
    UpdateTint();
}

void CMyBmpCtrlTinted::UpdateTint() {
    tint_ = tint_from_hsv(hue_.feature_get_float(), saturation_.feature_get_float(), brightness_.feature_get_float());
}

void CMyBmpCtrlTinted::OnTintFeatureChanged() {
    UpdateTint();
    // A tint change leaves the offset as it was, and update_position would skip the repaint. This
    // stored value differs from the real offset and forces one.
    set_stored_position(-9999999);
    update_position();
}

void CMyBmpCtrlTinted::blit(CDC& dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) {
    // A grey map takes the tint; a 32-bit image keeps its own colours.
    if (image()->is_grey())
        image()->DrawTinted(dc, x, y, w, h, sx, sy, tint_);
    else
        image()->DrawGamma(dc, x, y, w, h, sx, sy);
}

void CMyBmpCtrlTinted::draw_outline(CDC& dc) {
    const KvRect c = GetClientRect();
    const int32_t w = c.Width(), h = c.Height();
    const KvPoint points[] = {{w, 0}, {w, h}, {0, h}, {0, 0}, {w, 0}};
    dc.Polyline(points, 5, kOutlineGrey, 1);
}
