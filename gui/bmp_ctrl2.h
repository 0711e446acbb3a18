#pragma once
// Skinned bitmap controls bound to features instead of a mapper: the value
// (0..1) is the "Animation Position" feature and the image's name the
// "Filename" feature, which a skinned control document binds to its
// variables. The tinted control paints a grey image through a colour made
// from three more features ("Hue", "Saturation", "Brightness").
#include <functional>
#include <string>

#include "document/feature.h"
#include "document/feature_info.h"
#include "document/feature_relay.h"
#include "gui/paint_object.h"
#include "gui/skins/reference_counted.h"

class CAnimBitmap;

// A text control that calls back when its feature changes.
class control_text_callback : public control_text {
public:
    explicit control_text_callback(std::function<void()> call) : call_(std::move(call)) {}
    void OnChanged() override { call_(); }

private:
    std::function<void()> call_;
};

enum BmpCtrlFeature : int {
    BCF_POSITION = 0,
    BCF_FILENAME = 1,
    BCF_HUE = 2,
    BCF_SATURATION = 3,
    BCF_BRIGHTNESS = 4,
};

class CMyBmpCtrl2 : public CPaintObject, public has_features {
public:
    CMyBmpCtrl2();
    ~CMyBmpCtrl2() override;

    bool DescribeFeature(int number, feature_info& info) override;

    // The user's change (clamped to 0..1), written to the position feature.
    void SetValue(float value);
    void OnPositionFeatureChanged();
    void OnFilenameFeatureChanged();
    // Takes the image named by the "Filename" feature from the skin.
    virtual void LoadImage();

    void Open() override;
    KvSize GetPreferredSize() override;
    void HandleKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void HandleKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void DrawSelf(CDC& dc) override;
    void HandleLButtonDown(uint32_t flags, int32_t x, int32_t y) override;
    void HandleLButtonUp(uint32_t flags, int32_t x, int32_t y) override;
    void HandleMouseMove(uint32_t flags, int32_t x, int32_t y) override;

    float value() const { return value_; }
    int32_t position() const { return position_; }
    CAnimBitmap* image() const { return image_.get(); }
    generic_control& position_control() { return position_binding_; }
    generic_control& filename_control() { return filename_binding_; }

protected:
    // Blits with the gamma-correct blitter (the tinted control tints).
    virtual void blit(CDC& dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy);
    virtual void draw_outline(CDC& dc);
    void take_image(CAnimBitmap* image) { image_ = RefPtr<CAnimBitmap>::adopt(image); }
    void update_position();
    void set_stored_position(int32_t p) { position_ = p; }
    std::string image_name() const { return filename_binding_.feature_get_text(); }

private:
    int32_t compute_position() const;
    void step();

    control_addin position_binding_;
    control_text_callback filename_binding_;
    RefPtr<CAnimBitmap> image_;
    int32_t position_ = 0;
    float turn_memory_ = 0.0f;
    float value_ = 0.0f;
};

class CMyBmpCtrlTinted : public CMyBmpCtrl2 {
public:
    CMyBmpCtrlTinted();

    bool DescribeFeature(int number, feature_info& info) override;
    void LoadImage() override;
    void OnTintFeatureChanged();
    void UpdateTint();

    uint32_t tint() const { return tint_; }

protected:
    void blit(CDC& dc, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy) override;
    void draw_outline(CDC& dc) override;

private:
    uint32_t tint_ = 0;
    control_addin hue_;
    control_addin saturation_;
    control_addin brightness_;
};
