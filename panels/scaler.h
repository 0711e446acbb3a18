#pragma once
// The document of "Scaler" (no engine unit): converts between an
// "Unscaled Value" 0..1 and a "Scaled Value" between "Lo Value" and "Hi
// Value" through feature pins (one per feature, made when the module is
// created). "Scaled Value" is a control that attaches to the feature of
// the pin it is wired to; the others are variables. A position is limited
// to 0..1, and is 0 for equal bounds or a value that is not a number.
#include "document/cug.h"
#include "document/feature_relay.h"
#include "panels/feature_variables.h"

class ui_scaler : public CUG {
    KV_DECLARE_SERIAL(ui_scaler)
public:
    enum feature_id : int { UNSCALED = 0, SCALED = 1, HI = 2, LO = 3 };

    explicit ui_scaler(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new ui_scaler(type); }

    void OnCreated() override;
    bool DescribeFeature(int number, feature_info& info) override;

    float unscaled() const { return unscaled_.Get(); }
    float hi() const { return hi_.Get(); }
    float lo() const { return lo_.Get(); }
    // The value of the feature "Scaled Value" is bound to (0 unbound).
    float scaled() const { return scaled_.feature_get_float(); }
    control_float_normalised& scaled_control() { return scaled_; }
    void set_feature(int id, float value);

private:
    void on_inputs_changed(generic_variable*);
    void on_scaled_changed();

    control_addin scaled_;
    watched_variable<float> unscaled_, hi_, lo_;
    uint8_t reentry_ = 0;
};
