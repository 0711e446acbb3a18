/*
 * Exercises the link between a watcher and the parameter it watches. Watcher counts its three
 * callbacks and keeps the last value text; the tests bind it with SetParameter, raise
 * notifications on a TestParameter and compare the counters and ListenerCount. Binding to a
 * parameter is itself reported as a value change, so the expected value counts include one per
 * binding. Either side may be destroyed first, and the other must then drop its pointer.
 */
#include "document/param_watcher.h"

#include <gtest/gtest.h>

#include <memory>

#include "document/pin_types.h"
#include "tests/document/test_parameter.h"

namespace param_watcher_test {

namespace {

class Watcher : public ParamWatcher {
public:
    void OnValueChanged() override {
        ++values;
        // With nothing bound there is no text to read, and last keeps the one before.
        if (GetParameter()) last = GetParameter()->GetValueText();
    }
    void OnListChanged() override { ++lists; }
    void OnEnableChanged() override { ++enables; }
    using ParamWatcher::listener;
    // Registers the watcher's listener with another notifier as well.
    void listen_also_to(Notifier& other) { other.AddListener(&listener()); }
    int values = 0, lists = 0, enables = 0;
    std::string last;
};

}  // namespace

TEST(ParamWatcher, BindingShowsTheValueAtOnce) {
    TestParameter p("Level", DT_DOUBLE, "5");
    Watcher w;
    EXPECT_EQ(w.values, 0) << "a new watcher watches nothing";
    w.SetParameter(&p);
    EXPECT_EQ(w.values, 1);
    EXPECT_EQ(w.last, "5");
    EXPECT_TRUE(p.HasListener(&w.listener()));
}

TEST(ParamWatcher, DispatchesByCode) {
    TestParameter p("Wave", DT_ENUM, "0", "a,b");
    Watcher w;
    w.SetParameter(&p);
    p.SetValueText("1");            // 31
    p.notify_value_changed_quiet(); // 31 from automation: still a value change
    p.set_list("a,b,c");            // 37
    p.notify_editable_changed();    // 38
    p.Notify(NC_MIDI_CONTROLLER, 0);  // not for watchers
    p.Notify(NC_SELECTION, 1);
    // One from binding, one from SetValueText and one from the quiet notification, which carries
    // the same code.
    EXPECT_EQ(w.values, 3);
    EXPECT_EQ(w.last, "1");
    EXPECT_EQ(w.lists, 1);
    EXPECT_EQ(w.enables, 1);
    EXPECT_EQ(w.GetParameter(), &p);
}

TEST(ParamWatcher, GoingAwayOfTheWatchedParameterOnly) {
    Watcher w;
    auto p = std::make_unique<TestParameter>("p", DT_TEXT, "x");
    TestParameter other("q", DT_TEXT, "y");
    w.SetParameter(p.get());
    w.listen_also_to(other);
    other.Notify(NC_GOING_AWAY, 0);
    EXPECT_EQ(w.GetParameter(), p.get()) << "code 8 from another source leaves it bound";
    // This registration was made outside SetParameter, so it is undone by hand.
    other.RemoveListener(&w.listener());
    p.reset();
    EXPECT_EQ(w.GetParameter(), nullptr);
}

TEST(ParamWatcher, EitherMayGoFirst) {
    TestParameter p("p", DT_TEXT, "x");
    {
        Watcher w;
        w.SetParameter(&p);
        EXPECT_EQ(p.ListenerCount(), 1);
    }
    EXPECT_EQ(p.ListenerCount(), 0) << "a dying watcher stops listening";
    p.SetValueText("y");  // nobody dangling is called

    // Rebinding leaves the first parameter; unbinding leaves it too.
    TestParameter q("q", DT_TEXT, "z");
    Watcher w;
    w.SetParameter(&p);
    w.SetParameter(&q);
    EXPECT_EQ(p.ListenerCount(), 0);
    EXPECT_EQ(q.ListenerCount(), 1);
    // One callback for p and one for q; unbinding with null below adds none.
    EXPECT_EQ(w.values, 2);
    w.SetParameter(nullptr);
    EXPECT_EQ(q.ListenerCount(), 0);
    EXPECT_EQ(w.values, 2);
}

TEST(ParamWatcher, SeveralWatchersAndOneGoingAwayMidWalk) {
    // A watcher that drops itself while the parameter notifies does not stop
    // the others from hearing it.
    TestParameter p("p", DT_TEXT, "x");
    class Dropper : public Watcher {
    public:
        void OnValueChanged() override {
            Watcher::OnValueChanged();
            // The count is 1 after binding, so 2 is the first notification sent by p itself. The
            // watcher thus leaves the listener list while that list is being walked.
            if (values == 2) SetParameter(nullptr);
        }
    } first;
    Watcher second;
    first.SetParameter(&p);
    second.SetParameter(&p);
    p.SetValueText("y");
    EXPECT_EQ(first.GetParameter(), nullptr);
    EXPECT_EQ(second.values, 2);
    EXPECT_EQ(p.ListenerCount(), 1);
}

}  // namespace param_watcher_test
