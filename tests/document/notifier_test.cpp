#include "document/notifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/deferred_notifications.h"
#include "document/message_box.h"

namespace notifier_test {

namespace {

// Records what it receives into a shared log and runs an optional action.
class Probe : public Notifiable {
public:
    Probe(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    void OnNotify(Notifier* source, int32_t code, intptr_t arg) override {
        log_.push_back(name_ + ":" + std::to_string(code) + "/" + std::to_string(arg));
        last_source = source;
        if (action) {
            const auto run = action;  // the action may replace itself
            run();
        }
    }
    std::function<void()> action;
    Notifier* last_source = nullptr;

private:
    std::string name_;
    std::vector<std::string>& log_;
};

using Log = std::vector<std::string>;

}  // namespace

TEST(Notifier, DeliversInRegistrationOrder) {
    Log log;
    Notifier n;
    Probe a("a", log), b("b", log);
    n.Notify(31, 0);  // no listeners: nothing
    EXPECT_TRUE(log.empty());
    n.AddListener(&a);
    n.AddListener(&b);
    n.Notify(31, 1);
    EXPECT_EQ(log, (Log{"a:31/1", "b:31/1"}));
    EXPECT_EQ(a.last_source, &n);
}

TEST(Notifier, TwiceRegisteredIsNotifiedTwice) {
    Log log;
    Notifier n;
    Probe a("a", log);
    n.AddListener(&a);
    n.AddListener(&a);
    n.Notify(9, 1);
    EXPECT_EQ(log.size(), 2u);
    n.RemoveListener(&a);
    log.clear();
    n.Notify(9, 1);
    EXPECT_EQ(log.size(), 1u);
    EXPECT_TRUE(n.HasListener(&a));
    n.RemoveListener(&a);
    EXPECT_FALSE(n.HasListener(&a));
    n.RemoveListener(&a);  // not registered: nothing
    EXPECT_EQ(n.ListenerCount(), 0);
}

TEST(Notifier, RemovalDuringTheWalk) {
    // Who removes whom while the walk runs; the rest still hear it once.
    struct Case {
        const char* what;
        int remover;    // index of the listener that acts
        int removed;    // index it removes
        Log want;
    } cases[] = {
        {"itself", 0, 0, {"0:14/0", "1:14/0", "2:14/0"}},
        {"the next one", 0, 1, {"0:14/0", "2:14/0"}},
        {"the last one", 1, 2, {"0:14/0", "1:14/0"}},
        {"an earlier one", 2, 0, {"0:14/0", "1:14/0", "2:14/0"}},
        {"the last, itself", 2, 2, {"0:14/0", "1:14/0", "2:14/0"}},
    };
    for (const auto& c : cases) {
        Log log;
        Notifier n;
        Probe p0("0", log), p1("1", log), p2("2", log);
        Probe* ps[] = {&p0, &p1, &p2};
        for (Probe* p : ps) n.AddListener(p);
        ps[c.remover]->action = [&] { n.RemoveListener(ps[c.removed]); };
        n.Notify(14, 0);
        EXPECT_EQ(log, c.want) << c.what;
        EXPECT_FALSE(n.HasListener(ps[c.removed])) << c.what;
        EXPECT_EQ(n.ListenerCount(), 2) << c.what;
        // The next walk sees the list without holes.
        ps[c.remover]->action = nullptr;
        log.clear();
        n.Notify(14, 0);
        EXPECT_EQ(log.size(), 2u) << c.what;
    }
}

TEST(Notifier, RemovingEveryoneFromInside) {
    Log log;
    Notifier n;
    Probe a("a", log), b("b", log), c("c", log);
    n.AddListener(&a);
    n.AddListener(&b);
    n.AddListener(&c);
    a.action = [&] {
        n.RemoveListener(&a);
        n.RemoveListener(&b);
        n.RemoveListener(&c);
    };
    n.Notify(16, 0);
    EXPECT_EQ(log, (Log{"a:16/0"}));
    EXPECT_EQ(n.ListenerCount(), 0);
}

TEST(Notifier, AddedDuringTheWalk) {
    Log log;
    Notifier n;
    Probe a("a", log), b("b", log), late("late", log);
    n.AddListener(&a);
    n.AddListener(&b);
    // Added while a (not the last) is notified: reached in the same walk.
    a.action = [&] {
        a.action = nullptr;
        n.AddListener(&late);
    };
    n.Notify(17, 0);
    EXPECT_EQ(log, (Log{"a:17/0", "b:17/0", "late:17/0"}));

    // Added while the last entry is notified: left for the next walk.
    Notifier m;
    Log log2;
    Probe x("x", log2), y("y", log2);
    m.AddListener(&x);
    x.action = [&] {
        x.action = nullptr;
        m.AddListener(&y);
    };
    m.Notify(17, 0);
    EXPECT_EQ(log2, (Log{"x:17/0"}));
    m.Notify(17, 0);
    EXPECT_EQ(log2, (Log{"x:17/0", "x:17/0", "y:17/0"}));
}

TEST(Notifier, NestedWalkWithRemoval) {
    Log log;
    Notifier n;
    Probe a("a", log), b("b", log);
    n.AddListener(&a);
    n.AddListener(&b);
    a.action = [&] {
        a.action = nullptr;
        n.Notify(20, 0);          // inner walk: a, b
        n.RemoveListener(&b);     // then b goes before the outer walk reaches it
    };
    n.Notify(10, 0);
    EXPECT_EQ(log, (Log{"a:10/0", "a:20/0", "b:20/0"}));
    EXPECT_EQ(n.ListenerCount(), 1);
}

TEST(Notifier, Notifier2SaysGoingAway) {
    Log log;
    Probe a("a", log);
    {
        Notifier2 n;
        n.AddListener(&a);
    }
    EXPECT_EQ(log, (Log{"a:8/0"}));
    log.clear();
    {
        Notifier plain;
        plain.AddListener(&a);
    }
    EXPECT_TRUE(log.empty()) << "a plain notifier drops its list silently";
}

namespace {

// A listener of the panel: only the GUI thread runs it.
class PanelProbe : public Probe {
public:
    using Probe::Probe;
    bool RunsOnGuiThread() const override { return true; }
};

// Records the message boxes shown.
class BoxRecorder : public MessageBoxService {
public:
    void Show(const std::string& text, MessageIcon) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

}  // namespace

// On a thread that works under a deferral, the panel's listeners get
// nothing at once: one notification per listener, source and code is kept,
// with its latest argument, and delivered later in the order kept; the
// other listeners and "going away" are notified at once.
TEST(DeferredNotifications, KeptForThePanelAndDeliveredLater) {
    Log log;
    Notifier n, m;
    PanelProbe panel("panel", log);
    Probe host("host", log);
    n.AddListener(&panel);
    n.AddListener(&host);
    m.AddListener(&panel);
    deferred_notifications later;
    {
        gui_deferral_scope scope(&later);
        n.Notify(31, 0);
        m.Notify(28, 0);
        n.Notify(31, 1);
        n.Notify(37, 0);
        EXPECT_EQ(deferred_notifications::current(), &later);
    }
    EXPECT_EQ(deferred_notifications::current(), nullptr);
    EXPECT_EQ(log, (Log{"host:31/0", "host:31/1", "host:37/0"}));
    log.clear();
    later.deliver();
    EXPECT_EQ(log, (Log{"panel:31/1", "panel:28/0", "panel:37/0"}));
    log.clear();
    later.deliver();
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(later.empty());
}

// A listener that leaves its notifier, and a notifier that goes away, get
// nothing delivered; a deferral that goes first leaves its notifiers free.
TEST(DeferredNotifications, WhatLeavesOrGoesAwayIsNotDelivered) {
    Log log;
    deferred_notifications later;
    PanelProbe stays("stays", log), leaves("leaves", log);
    Notifier kept;
    kept.AddListener(&stays);
    kept.AddListener(&leaves);
    {
        auto gone = std::make_unique<Notifier2>();
        gone->AddListener(&stays);
        gui_deferral_scope scope(&later);
        kept.Notify(31, 0);
        gone->Notify(28, 0);
        kept.RemoveListener(&leaves);
        gone.reset();  // says going away at once
    }
    EXPECT_EQ(log, (Log{"stays:8/0"}));
    log.clear();
    later.deliver();
    EXPECT_EQ(log, (Log{"stays:31/0"}));
    {
        auto short_lived = std::make_unique<deferred_notifications>();
        gui_deferral_scope scope(short_lived.get());
        kept.Notify(31, 0);
    }
    kept.RemoveListener(&stays);  // no deferral to tell any more
}

// Message boxes asked for under a deferral are shown by the delivery.
TEST(DeferredNotifications, MessageBoxesWaitForTheDelivery) {
    BoxRecorder boxes;
    MessageBoxService* before = message_box_service();
    set_message_box_service(&boxes);
    deferred_notifications later;
    {
        gui_deferral_scope scope(&later);
        show_message_box("Some parameters could not be loaded");
    }
    EXPECT_TRUE(boxes.texts.empty());
    later.deliver();
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Some parameters could not be loaded"}));
    set_message_box_service(before);
}

}  // namespace notifier_test
