#pragma once
// The documents of "Patch Parameter - Voltage" and "Patch Parameter -
// Level Out": no widgets of their own; their values travel through feature
// pins (one per feature, made when the module is created) that panel
// controls and other modules bind to:
//   0 "Unscaled Value"  the position 0..1
//   1 "Scaled Value"    the value in volts between "Lo Value" and "Hi Value"
//   2 "Hi Value", 3 "Lo Value"
//   4 "Ignore Program Change" (Voltage) or "Scale" (Level Out: Volts, dB,
//     VU Stretch)
// Setting either value sets the other. Positions are limited to 0..1; with
// "Hi Value" equal to "Lo Value", or a value that is not a number, the
// position is 0. "Voltage" keeps a value per program and gives its range to
// its engine unit at the engine build and whenever it changes; "Level Out"
// shows the level its unit measured and reports it to the host.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "document/control.h"
#include "panels/feature_variables.h"

// The position of v between lo and hi: 0..1; 0 for equal bounds and NaN.
float patch_parameter_position(double v, double lo, double hi);
// The VU stretch position of d dB: (d + 3) x 0.1 + 0.4 from -3 dB,
// (d + 7) x 0.05 + 0.2 from -8.75 dB, else (d + 20) x 0.01 (at least 0).
float vu_stretch_position(double d);

class ui_param_float_in : public CControl {
    KV_DECLARE_SERIAL(ui_param_float_in)
public:
    enum feature_id : int { UNSCALED = 0, SCALED = 1, HI = 2, LO = 3, IGNORE_PROGRAM_CHANGE = 4 };

    explicit ui_param_float_in(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new ui_param_float_in(type); }

    // One feature pin per feature.
    void OnCreated() override;
    bool DescribeFeature(int number, feature_info& info) override;
    void AfterLoad() override;
    void OnValueChanged(bool by_user) override;
    // The unit gets the range.
    ug_base* CreateEngineObject() override;

    bool IsAutomatable() override { return true; }
    // Controller and NRPN read 0 and cannot be set: the unit has no
    // controller pins, so no MIDI controller reaches it (its own controller
    // id stays -1).
    int GetMidiController() override { return 0; }
    int GetNrpn() override { return 0; }
    void SetRange(const pin_range&) override {}
    float get_normalised() override;
    void set_normalised(float x) override;
    std::string text_for_normalised(float x) override;

    float unscaled() const { return unscaled_.Get(); }
    float scaled() const { return scaled_.Get(); }
    float hi() const { return hi_.Get(); }
    float lo() const { return lo_.Get(); }
    // Sets a feature as a bound control would.
    void set_feature(int id, float value);

private:
    void OnVariableChanged(generic_variable* changed);
    void store_scaled();
    void send_range();

    watched_variable<float> unscaled_, scaled_, hi_, lo_;
    watched_variable<bool> ignore_;
    uint8_t reentry_ = 0;
};

class ui_param_float_out : public CControl {
    KV_DECLARE_SERIAL(ui_param_float_out)
public:
    enum feature_id : int { UNSCALED = 0, SCALED = 1, HI = 2, LO = 3, SCALE = 4 };
    enum scale_type : int16_t { SCALE_VOLTS = 0, SCALE_DB = 1, SCALE_VU = 2 };

    explicit ui_param_float_out(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new ui_param_float_out(type); }

    void OnCreated() override;
    // Pins of an older patch take the present feature names and lists; the
    // features added since get their pins ("Scale").
    void UpgradeAfterLoad(int32_t file_version) override;
    bool DescribeFeature(int number, feature_info& info) override;
    // The unit's level in volts or dB becomes "Scaled Value".
    void Refresh() override;

    bool IsAutomatable() override { return true; }
    bool IsOutput() override { return true; }
    int GetMidiController() override { return -1; }
    int GetNrpn() override { return -1; }
    void SendValueToEngine() override {}
    float get_normalised() override;

    float unscaled() const { return unscaled_.Get(); }
    float scaled() const { return scaled_.Get(); }
    int16_t scale() const { return scale_.Get(); }
    void set_feature(int id, float value);
    // The level as the display shows it: volts (r x 10) or dB (20 log10 r +
    // 10, -150 below 1e-8).
    double ScaledLevel(float reading) const;

private:
    void level_out_normalise(generic_variable* changed);
    void add_feature_pin(int id);

    watched_variable<float> unscaled_, scaled_, hi_, lo_;
    watched_variable<int16_t> scale_;
    uint8_t reentry_ = 0;
};
