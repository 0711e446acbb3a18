#pragma once
// A label that acts as a push button: a press sets its parameter's
// normalised value to 1 (a latched button toggles it) and drives its
// mapper; a release of an unlatched button sets 0. Its text colour shows
// the parameter's state.
#include <memory>

#include "gui/text_label.h"

class control_mapper_bmc;

class CMyTextButton : public CMyTextLabel {
public:
    // The mapper (or null) is owned by the button.
    CMyTextButton(const std::string& text, const KvRect& rect, uint32_t colour_on, uint32_t colour_off,
                  control_mapper_bmc* mapper);
    ~CMyTextButton() override;

    void set_latched(bool latched) { latched_ = latched; }
    bool latched() const { return latched_; }
    control_mapper_bmc* mapper() const { return mapper_.get(); }

    // The "on" colour above a normalised value of 0.5, else the "off" one.
    void OnValueChanged() override;
    // The mapper's command; nothing without a mapper.
    void OnCommand(int32_t id, int32_t x, int32_t y) override;
    void HandleLButtonDown(uint32_t flags, int32_t x, int32_t y) override;
    void HandleLButtonUp(uint32_t flags, int32_t x, int32_t y) override;
    void HandleKeyDown(uint32_t key, uint32_t repeat, uint32_t flags) override;
    void HandleKeyUp(uint32_t key, uint32_t repeat, uint32_t flags) override;

private:
    void press();
    void release();

    uint32_t colour_on_;
    uint32_t colour_off_;
    bool latched_ = false;
    std::unique_ptr<control_mapper_bmc> mapper_;
};
