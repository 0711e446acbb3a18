/*
 * Checks how features, which hold a value or an event, work with the controls bound to them.
 * bind_control attaches a control if the feature accepts its kind; from then on a write through
 * the control goes into the feature, and a real change comes back to the attached controls as
 * OnChanged. The counting classes record these calls, so the tests can tell one notification from
 * none or two. Other tests cover destruction in either order, detaching in the middle of a
 * notification, callbacks into an owner object and a relay that keeps two features equal.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/feature.h"
#include "document/feature_info.h"
#include "document/feature_relay.h"

namespace feature_test {

namespace {

// Reads the value back inside OnChanged, so last shows that the feature had stored the new value
// before it notified.
class CountingFloat : public control_float_normalised {
public:
    void OnChanged() override {
        ++changes;
        last = feature_get_float();
    }
    int changes = 0;
    float last = 0;
};

class CountingText : public control_text {
public:
    void OnChanged() override { ++changes; }
    int changes = 0;
};

// Stands for the object whose member functions serve as callbacks of features and controls.
class Owner {
public:
    void reload() { ++reloads; }
    void changed() { ++changes; }
    int reloads = 0;
    int changes = 0;
};

}  // namespace

TEST(Feature, VariableTellsItsControlsOfRealChanges) {
    variable<float> v;
    CountingFloat a, b;
    ASSERT_TRUE(bind_control(a, v));
    ASSERT_TRUE(bind_control(b, v));
    EXPECT_EQ(v.Get(), 0.0f);
    v.Set(0.25f);
    v.Set(0.25f);  // equal: nothing
    EXPECT_EQ(a.changes, 1);
    EXPECT_EQ(b.changes, 1);
    EXPECT_EQ(b.last, 0.25f);
    // A write through one control goes into the variable and from there to the other control,
    // whose count rises from 1 to 2.
    a.feature_set_float(0.5f);
    EXPECT_EQ(v.Get(), 0.5f);
    EXPECT_EQ(b.changes, 2);
}

TEST(Feature, StringVariableComparesBytes) {
    variable2 s;
    CountingText t;
    ASSERT_TRUE(bind_control(t, s));
    EXPECT_EQ(t.feature_get_text(), "");
    t.feature_set_text("");  // the current text: no notification
    EXPECT_EQ(t.changes, 0);
    t.feature_set_text("abc");
    t.feature_set_text("abc");
    // Differs from "abc" in case alone and still counts as a change, which makes two with the
    // first "abc".
    t.feature_set_text("abC");
    EXPECT_EQ(t.changes, 2);
    EXPECT_EQ(s.Get(), "abC");
}

TEST(Feature, AttachRules) {
    variable<float> f;
    variable2 s;
    variable<bool> b;
    // The null owner is harmless because this event is only asked what it accepts and is never
    // fired.
    feature_event_cug e(static_cast<Owner*>(nullptr), &Owner::reload);
    CountingFloat cf;
    CountingText ct;
    event_trigger_control trig;
    EXPECT_FALSE(bind_control(cf, s));
    EXPECT_FALSE(bind_control(cf, b));
    EXPECT_FALSE(bind_control(ct, f));
    EXPECT_FALSE(bind_control(trig, f));
    EXPECT_TRUE(e.Accepts(&trig));
    EXPECT_FALSE(e.Accepts(&cf));
    EXPECT_EQ(cf.feature(), nullptr);
    // Unattached controls read 0 or empty and ignore writes.
    cf.feature_set_float(3.0f);
    EXPECT_EQ(cf.feature_get_float(), 0.0f);
    ct.feature_set_text("x");
    EXPECT_EQ(ct.feature_get_text(), "");
    // Firing without a feature must simply return.
    trig.fire();
}

TEST(Feature, LifetimesEitherWay) {
    CountingFloat a, b;
    {
        variable<float> v;
        bind_control(a, v);
        bind_control(b, v);
        EXPECT_EQ(v.ControlCount(), 2);
    }
    EXPECT_EQ(a.feature(), nullptr) << "told FeatureGone";
    EXPECT_EQ(b.feature(), nullptr);
    EXPECT_EQ(a.feature_get_float(), 0.0f);

    variable<float> v;
    {
        CountingFloat c;
        bind_control(c, v);
        EXPECT_EQ(v.ControlCount(), 1);
    }
    EXPECT_EQ(v.ControlCount(), 0) << "a control that dies first detaches";
    v.Set(1.0f);  // no dangling control is called

    // Binding to a second feature leaves the first.
    variable<float> w;
    bind_control(a, v);
    bind_control(a, w);
    EXPECT_EQ(v.ControlCount(), 0);
    EXPECT_EQ(w.ControlCount(), 1);
}

TEST(Feature, ControlDetachingDuringNotification) {
    variable<float> v;
    CountingFloat later;
    // Detaches itself from inside the notification. It is bound before later, so the set of
    // controls shrinks while later may still be waiting for its call, and later must not be
    // skipped.
    class Leaver : public control_float_normalised {
    public:
        void OnChanged() override { feature()->Detach(this); }
    } leaver;
    bind_control(leaver, v);
    bind_control(later, v);
    v.Set(2.0f);
    EXPECT_EQ(later.changes, 1);
    EXPECT_EQ(v.ControlCount(), 1);
}

TEST(Feature, OwnerBoundFeatures) {
    Owner o;
    feature_event_cug reload(&o, &Owner::reload);
    event_trigger_control button;
    ASSERT_TRUE(bind_control(button, reload));
    button.fire();
    button.fire();
    EXPECT_EQ(o.reloads, 2);

    // This variable takes its new value through a pointer and calls the owner when the value
    // differs. Setting 3 twice therefore counts once.
    variable_addin<int16_t> v(&o, &Owner::changed);
    int16_t three = 3;
    v.Set(&three);
    v.Set(&three);
    EXPECT_EQ(o.changes, 1);

    variable<float> f;
    control_addin c(&o, &Owner::changed);
    bind_control(c, f);
    // The control reports to the same counter as the variable above, which takes it from 1 to 2.
    f.Set(0.5f);
    EXPECT_EQ(o.changes, 2);
}

TEST(Feature, RelayLinksTwoFeaturesWithoutEcho) {
    control_relay<float> relay;
    variable<float> second;
    CountingFloat on_relay, on_second;
    bind_control(on_relay, relay);
    bind_control(on_second, second);
    // The relay is a feature with controls of its own, and its link is a control bound to the
    // second feature. A write on either side crosses over once; the copy that returns equals the
    // stored value and ends there.
    ASSERT_TRUE(bind_control(relay.link(), second));

    relay.Set(0.7f);
    EXPECT_EQ(second.Get(), 0.7f);
    EXPECT_EQ(on_second.changes, 1) << "written into the second feature once";
    EXPECT_EQ(on_relay.changes, 1) << "the echo with the same value does not loop";

    second.Set(0.2f);  // the other way
    EXPECT_EQ(relay.Get(), 0.2f);
    EXPECT_EQ(on_relay.changes, 2);
    EXPECT_EQ(on_second.changes, 2);

    control_relay<std::string> text_relay;
    variable2 text;
    ASSERT_TRUE(bind_control(text_relay.link(), text));
    text_relay.Set(std::string("Saw"));
    EXPECT_EQ(text.Get(), "Saw");
    text.Set(std::string("Sine"));
    EXPECT_EQ(text_relay.Get(), "Sine");
}

TEST(Feature, InfoRecord) {
    feature_info info;
    EXPECT_TRUE(info.name.empty());
    EXPECT_TRUE(info.text.empty());
    EXPECT_FALSE(info.has_variable());
    variable<float> v;
    info.feature = &v;
    EXPECT_TRUE(info.has_variable());
    has_features none;
    // The plain base class describes no feature, so even index 0 is refused.
    EXPECT_FALSE(none.DescribeFeature(0, info));
}

}  // namespace feature_test
