#pragma once
// A skinned bitmap control (knob, slider, button, bar graph) holding a value
// from 0 to 100, drawn from a skin image and bound to the model through the
// control mapper it owns. The image's type decides what is drawn, its
// response how the mouse and the arrow keys change the value.
#include <memory>
#include <string>

#include "gui/paint_object.h"
#include "gui/skins/reference_counted.h"
#include "gui/widgets/control_mapper.h"

class CAnimBitmap;

class CMyBmpCtrl : public CPaintObject, public model_value_view {
public:
    // The mapper is required and owned; it is told which control it drives.
    CMyBmpCtrl(const std::string& image_name, control_mapper_bmc* mapper);
    ~CMyBmpCtrl() override;

    // The model changed (0..1).
    void SetValueFromModel(float value) override;
    // The user's change (0..100).
    void SetValue(float value);
    void UpdatePosition();

    std::string GetToolTipText() override;
    void OnCommand(int32_t id, int32_t x, int32_t y) override;
    void Open() override;
    KvSize GetPreferredSize() override;
    void HandleKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void HandleKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void DrawSelf(CDC& dc) override;
    void HandleLButtonDown(uint32_t flags, int32_t x, int32_t y) override;
    void HandleLButtonUp(uint32_t flags, int32_t x, int32_t y) override;
    void HandleMouseMove(uint32_t flags, int32_t x, int32_t y) override;

    // A latched click button toggles on each press and ignores releases.
    void set_latched(bool latched) { latched_ = latched; }
    bool latched() const { return latched_; }
    // The knob's frame follows the mapper's value as a turn: value x scale +
    // offset, wrapped into one turn (scale 0: off).
    void set_turn(float offset, float scale) {
        turn_offset_ = offset;
        turn_scale_ = scale;
    }
    float value() const { return value_; }
    int32_t position() const { return position_; }
    CAnimBitmap* image() const { return image_.get(); }
    control_mapper_bmc* mapper() const { return mapper_.get(); }

private:
    bool load_image();
    int32_t compute_position() const;
    void press_click();
    void release_click();
    void step();
    void draw_slider(CDC& dc, int32_t w, int32_t h);

    RefPtr<CAnimBitmap> image_;
    int32_t position_ = 0;
    float turn_memory_ = 0.0f;
    bool latched_ = false;
    std::string image_name_;
    float value_ = 0.0f;
    std::unique_ptr<control_mapper_bmc> mapper_;
    float turn_offset_ = 0.0f;
    float turn_scale_ = 0.0f;
};

// Keys and mouse-message bits the bitmap controls read.
enum : uint32_t {
    BMC_KEY_SPACE = 0x20,
    BMC_KEY_LEFT = 0x25,
    BMC_KEY_UP = 0x26,
    BMC_KEY_RIGHT = 0x27,
    BMC_KEY_DOWN = 0x28,
    BMC_MK_CONTROL = 0x8,
};
