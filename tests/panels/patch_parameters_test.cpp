// The patch parameter and scaler documents: their position and value
// rules (limited to 0..1; 0 for equal bounds and NaN), the stored value per
// program, the range given to the engine unit, the level display and its
// VU stretch, the pins an older patch gains, and the scaler's features.
#include "panels/patch_parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "document/feature.h"
#include "document/feature_info.h"
#include "document/module_info.h"
#include "document/plug_feature.h"
#include "engine/parameter_unit_faces.h"
#include "engine/ug_base.h"
#include "panels/scaler.h"
#include "tests/support/comma_locale.h"

namespace patch_parameters_test {

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Stands in for the engine side of the voltage parameter: it keeps the last range received and
// counts the calls, so a test can tell one update from a repeated one.
struct RangeUnit : ug_base, range_unit_face {
    ug_base* create() override { return new RangeUnit(); }
    void set_value_range(double lo_value, double hi_value) override {
        lo = lo_value;
        hi = hi_value;
        ++calls;
    }
    double lo = -1, hi = -1;
    int calls = 0;
};

// The test sets the reading, and the document fetches it through level_reading() when it is
// refreshed.
struct LevelUnit : ug_base, level_unit_face {
    ug_base* create() override { return new LevelUnit(); }
    float level_reading() override { return reading; }
    float reading = 0.0f;
};

ug_base* make_range_unit() { return new RangeUnit(); }
ug_base* make_level_unit() { return new LevelUnit(); }
}  // namespace

TEST(PatchParameters, PositionTable) {
    // The position is (v - lo) / (hi - lo), limited to 0..1. With reversed bounds both differences
    // change sign: 4 in 10..0 gives -6 / -10 = 0.6, while 12 gives 2 / -10 = -0.2, which becomes
    // 0.
    const struct {
        double v, lo, hi;
        float position;
    } cases[] = {
        {2.5, 0, 10, 0.25f}, {-1, 0, 10, 0.0f},  {12, 0, 10, 1.0f}, {12, 10, 0, 0.0f},
        {4, 10, 0, 0.6f},    {3, 5, 5, 0.0f},    {kNaN, 0, 10, 0.0f}, {3, kNaN, 10, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(patch_parameter_position(c.v, c.lo, c.hi), c.position) << c.v << " in " << c.lo << ".." << c.hi;
    // The stretch is not a straight line. From -20 to -8.75 dB the table rises 0.01 per dB, so -10
    // gives 0.1, but from -3 to 3 dB it rises 0.6 in six. Below -20 dB the position stays 0.
    const struct {
        double db;
        float position;
    } vu[] = {{-20, 0.0f}, {-30, 0.0f}, {-8.75, 0.1125f}, {-3, 0.4f}, {3, 1.0f}, {-10, 0.1f}, {kNaN, 0.0f}};
    for (const auto& c : vu) EXPECT_NEAR(vu_stretch_position(c.db), c.position, 1e-6f) << c.db;
}

TEST(PatchParameters, VoltageFeatures) {
    ui_param_float_in p;
    p.OnCreated();
    ASSERT_EQ(p.PlugCount(), 5);
    feature_info info;
    ASSERT_TRUE(p.DescribeFeature(4, info));
    EXPECT_EQ(info.name, "Ignore Program Change");
    EXPECT_FALSE(p.DescribeFeature(5, info));
    // LO is still at its initial value, so a position of 0.25 in 0..10 becomes 2.5 V.
    p.set_feature(ui_param_float_in::HI, 10.0f);
    p.set_feature(ui_param_float_in::UNSCALED, 0.25f);
    EXPECT_FLOAT_EQ(p.scaled(), 2.5f);
    EXPECT_DOUBLE_EQ(p.GetDoubleValue(-1), 2.5) << "the value of the current program";
    // Setting the scaled value works backwards, moving the position; -1 and 25 lie outside 0..10
    // and end at its two limits.
    p.set_feature(ui_param_float_in::SCALED, -1.0f);
    EXPECT_EQ(p.unscaled(), 0.0f);
    p.set_feature(ui_param_float_in::SCALED, 25.0f);
    EXPECT_EQ(p.unscaled(), 1.0f) << "limited to 0..1";
    // Reversed range.
    p.set_feature(ui_param_float_in::LO, 10.0f);
    // LO was raised first, so the range is 10..10 for a moment before this line reverses it to
    // 10..0.
    p.set_feature(ui_param_float_in::HI, 0.0f);
    p.set_feature(ui_param_float_in::SCALED, 12.0f);
    EXPECT_EQ(p.unscaled(), 0.0f);
    p.set_feature(ui_param_float_in::SCALED, 4.0f);
    EXPECT_FLOAT_EQ(p.unscaled(), 0.6f);
    // Equal bounds and NaN give position 0.
    p.set_feature(ui_param_float_in::HI, 10.0f);
    p.set_feature(ui_param_float_in::SCALED, 7.0f);
    EXPECT_EQ(p.get_normalised(), 0.0f);
    EXPECT_EQ(p.unscaled(), 0.0f);
    p.set_feature(ui_param_float_in::SCALED, kNaN);
    EXPECT_EQ(p.unscaled(), 0.0f);
    EXPECT_EQ(p.GetMidiController(), 0);
    EXPECT_EQ(p.GetNrpn(), 0);
    EXPECT_TRUE(p.IsAutomatable());
}

TEST(PatchParameters, VoltageNormalisedValue) {
    // OnCreated() is not called, so the features are used here without any pins.
    ui_param_float_in p;
    p.set_feature(ui_param_float_in::LO, -5.0f);
    p.set_feature(ui_param_float_in::HI, 5.0f);
    // -5 + 0.75 * 10 = 2.5.
    p.set_normalised(0.75f);
    EXPECT_DOUBLE_EQ(p.GetDoubleValue(-1), 2.5);
    EXPECT_FLOAT_EQ(p.get_normalised(), 0.75f);
    EXPECT_EQ(p.text_for_normalised(0.1f), "-4.000");
    p.set_normalised(3.0f);
    EXPECT_DOUBLE_EQ(p.GetDoubleValue(-1), 5.0) << "set is limited to 0..1";
    // A NaN position counts as 0, which is the LO end of the range, not 0 V.
    p.set_normalised(kNaN);
    EXPECT_DOUBLE_EQ(p.GetDoubleValue(-1), -5.0);
}

// "Patch Parameter - Voltage" answers controller 0 and NRPN 0, and setting
// either changes nothing; "Level Out" (an output) answers -1 for both.
TEST(PatchParameters, ControllerAndNrpnAnswers) {
    ui_param_float_in in;
    EXPECT_EQ(in.GetMidiController(), 0);
    EXPECT_EQ(in.GetNrpn(), 0);
    in.SetMidiController(7);
    in.SetNrpn(300);
    EXPECT_EQ(in.GetMidiController(), 0);
    EXPECT_EQ(in.GetNrpn(), 0);
    ui_param_float_out out;
    EXPECT_EQ(out.GetMidiController(), -1);
    EXPECT_EQ(out.GetNrpn(), -1);
}

// The range reaches the engine unit at its creation and on every change.
TEST(PatchParameters, VoltageRangeReachesTheEngine) {
    // The type supplies only an engine factory, which is what makes CreateEngineObject() return a
    // RangeUnit that the test can inspect.
    Module_Info type("Range Param", "", 0, 0, nullptr, &make_range_unit, 0x100, "", -1);
    ui_param_float_in p(&type);
    p.OnCreated();
    // No unit exists yet, so these two changes are held by the document and arrive together as one
    // call when the unit is created.
    p.set_feature(ui_param_float_in::LO, 1.0f);
    p.set_feature(ui_param_float_in::HI, 4.0f);
    auto* unit = dynamic_cast<RangeUnit*>(p.CreateEngineObject());
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->lo, 1.0);
    EXPECT_EQ(unit->hi, 4.0);
    p.set_feature(ui_param_float_in::HI, 8.0f);
    EXPECT_EQ(unit->hi, 8.0);
    // One call came from the creation and one from the change of HI to 8.
    EXPECT_EQ(unit->calls, 2);
    // The document drops its pointer before the unit is deleted, so it is not left holding a dead
    // object.
    p.ForgetEngineObject();
    delete unit;
}

TEST(PatchParameters, LevelOutDisplay) {
    Module_Info type("Level Param", "", 0, 0, nullptr, &make_level_unit, 0x100, "", -1);
    ui_param_float_out p(&type);
    p.OnCreated();
    auto* unit = dynamic_cast<LevelUnit*>(p.CreateEngineObject());
    ASSERT_TRUE(unit);
    EXPECT_TRUE(p.IsOutput());
    p.set_feature(ui_param_float_out::SCALE, ui_param_float_out::SCALE_DB);
    const struct {
        float reading;
        // A reading of 1 stands for 10 dB and each factor of ten is 20 dB, so 0.1 gives -10. The
        // result has a floor of -150: 1e-9 would come to -170, and zero and NaN, which have no
        // usable logarithm, land there too.
        double db;
    } cases[] = {{0.0f, -150}, {1.0f, 10}, {0.1f, -10}, {1e-9f, -150}, {kNaN, -150}};
    for (const auto& c : cases) {
        unit->reading = c.reading;
        p.Refresh();
        EXPECT_NEAR(p.scaled(), c.db, 1e-4) << c.reading;
    }
    p.set_feature(ui_param_float_out::SCALE, ui_param_float_out::SCALE_VU);
    // The reading is turned into dB first and then stretched: 0.1 is -10 dB, and that is position
    // 0.1 in the VU table.
    unit->reading = 0.1f;  // -10 dB
    p.Refresh();
    EXPECT_NEAR(p.unscaled(), 0.1f, 1e-6f);
    unit->reading = 0.0f;  // -150 dB
    p.Refresh();
    EXPECT_EQ(p.unscaled(), 0.0f);
    p.set_feature(ui_param_float_out::SCALE, ui_param_float_out::SCALE_VOLTS);
    // On the volts scale the reading is multiplied by ten, and the result is kept as the text of
    // program 0.
    unit->reading = 0.25f;
    p.Refresh();
    EXPECT_FLOAT_EQ(p.scaled(), 2.5f);
    EXPECT_EQ(p.GetValueText(0), "2.5");
    // The stored reading keeps its fraction where the process's locale
    // writes a decimal comma.
    for (const char* language : {"German", "French"}) {
        CommaLocale comma(language);
        // Without this check a locale that failed to load would leave the decimal point in place,
        // and the loop would pass without testing anything.
        ASSERT_EQ(CommaLocale::decimal_point(), ",") << "no " << language << " locale (tools/setup.sh makes it)";
        // 0.125 gives 1.25. If the text were written with a point but read by the locale's comma
        // rule, parsing would stop at the point and return 1. Both values used here are exact in
        // binary, so the doubles can be compared for equality.
        unit->reading = 0.125f;
        p.Refresh();
        EXPECT_EQ(p.GetDoubleValue(0), 1.25) << comma.name();
        EXPECT_EQ(p.GetValueText(0), "1.25") << comma.name();
        unit->reading = 0.25f;
        p.Refresh();
        EXPECT_EQ(p.GetDoubleValue(0), 2.5) << comma.name();
    }
    p.ForgetEngineObject();
    delete unit;
}

// A patch saved before "Scale" existed gains its pin after loading; the
// pins it has take the features' names and lists.
TEST(PatchParameters, OlderLevelOutGainsScale) {
    ui_param_float_out p;
    // These four pins imitate an older patch. OnCreated() is left out because it would make all
    // five, and the name and list differ from the features' own so that the checks can tell
    // whether the upgrade replaced them.
    for (int id = 0; id < 4; ++id) p.AddPlug(new CPlugFeature2(&p, id, "0", "old name", DR_IN, DT_FLOAT, "A,B"));
    p.UpgradeAfterLoad(94990);
    ASSERT_EQ(p.PlugCount(), 5);
    EXPECT_EQ(p.PlugAt(4)->GetName(), "Scale");
    EXPECT_EQ(p.PlugAt(0)->GetName(), "Unscaled Value") << "names follow the features";
    EXPECT_EQ(static_cast<CPlugFeature*>(p.PlugAt(0))->list_text(), "") << "and so do lists";
}

// A "Scale" pin stored with an older list gets the current one; its
// listeners hear of it.
TEST(PatchParameters, LevelOutFeaturePinsTakeTheFeaturesLists) {
    // Records every notification code in order; the test afterwards looks for just one of them.
    struct Listener : Notifiable {
        void OnNotify(Notifier*, int32_t code, intptr_t) override { codes.push_back(code); }
        std::vector<int32_t> codes;
    };
    const std::string scale = "Volts,dB,VU Stretch (-20 to +3)";
    // The three cases are a shorter list, an empty one and the current one. The last must cause no
    // NC_CHOICES, since nothing changed.
    for (const char* stored : {"Volts,dB", "", "Volts,dB,VU Stretch (-20 to +3)"}) {
        ui_param_float_out p;
        for (int id = 0; id < 4; ++id) p.AddPlug(new CPlugFeature2(&p, id, "0", "x", DR_IN, DT_FLOAT, ""));
        auto* pin = new CPlugFeature2(&p, 4, "1", "Scale", DR_IN, DT_ENUM, stored);
        p.AddPlug(pin);
        Listener heard;
        // The listener is added after the pin is set up, so only codes sent from here on,
        // including those of the upgrade, are recorded.
        pin->AddListener(&heard);
        p.UpgradeAfterLoad(94990);
        ASSERT_EQ(p.PlugCount(), 5) << stored;
        EXPECT_EQ(pin->list_text(), scale) << stored;
        const bool told = std::find(heard.codes.begin(), heard.codes.end(), NC_CHOICES) != heard.codes.end();
        EXPECT_EQ(told, scale != stored) << stored;
        // The listener is declared after the document and so is destroyed before it; it must be
        // removed while it still exists, or the pin would keep a dangling pointer.
        pin->RemoveListener(&heard);
    }
}

TEST(Scaler, ConvertsBothWays) {
    ui_scaler s;
    s.OnCreated();
    ASSERT_EQ(s.PlugCount(), 4);
    EXPECT_EQ(s.PlugAt(ui_scaler::SCALED)->GetDirection(), DR_OUT) << "\"Scaled Value\" is a control";
    feature_info info;
    ASSERT_TRUE(s.DescribeFeature(ui_scaler::SCALED, info));
    // This feature is described by a control and no feature object, so code that walks the
    // descriptions has to expect a null feature.
    EXPECT_EQ(info.control, &s.scaled_control());
    EXPECT_EQ(info.feature, nullptr);
    // Bound to another module's float feature.
    variable<float> target;
    // The binding works in both directions: a change of position is pushed to the target, and a
    // value set on the target moves the position.
    ASSERT_TRUE(bind_control(s.scaled_control(), target));
    s.set_feature(ui_scaler::HI, 10.0f);
    // 0.5 of the range 0..10 sends 5 to the target; later the target's own 7.5 comes back as 0.75.
    s.set_feature(ui_scaler::UNSCALED, 0.5f);
    EXPECT_FLOAT_EQ(target.Get(), 5.0f);
    target.Set(7.5f);
    EXPECT_FLOAT_EQ(s.unscaled(), 0.75f);
    target.Set(15.0f);
    EXPECT_EQ(s.unscaled(), 1.0f) << "limited to 0..1";
    // HI is still 10, so the range is now empty, and a value coming from the target gives position
    // 0 instead of a division by zero.
    s.set_feature(ui_scaler::LO, 10.0f);
    target.Set(3.0f);
    EXPECT_EQ(s.unscaled(), 0.0f) << "equal bounds";
    target.Set(kNaN);
    EXPECT_EQ(s.unscaled(), 0.0f);
}

}  // namespace patch_parameters_test
