// A container's panel built by the container with the panel layer's
// visuals: its root, its scrolling window outside a view, and the root
// following the container's notifications.
#include <gtest/gtest.h>

#include <memory>

#include "document/container.h"
#include "document/module_registry.h"
#include "document/panel_services.h"
#include "gui/gui_panel_services.h"
#include "gui/my_view.h"
#include "gui/scroll_decorator.h"
#include "gui/visual_state.h"
#include "tests/gui/gui_fixtures.h"

namespace panel_view_test {

using namespace gui_test;

namespace {

// The panel services are one process-wide pointer, set here and put back to null on the way out.
// Declare it first in a test: locals go in reverse order, so the container and the view are
// destroyed while the services are still installed.
struct PanelLayer {
    PanelLayer() { set_panel_services(&gui_panel_services()); }
    ~PanelLayer() { set_panel_services(nullptr); }
};

// The downcast is unchecked, so the name must stay registered to a CContainer. A null from the
// registry passes through as an empty pointer.
std::unique_ptr<CContainer> new_container() {
    return std::unique_ptr<CContainer>(static_cast<CContainer*>(GetModuleRegistry().CreateModule("Container")));
}

}  // namespace

TEST(ContainerPanel, OutsideAViewThePanelScrollsFromTheRememberedOrigin) {
    PanelLayer layer;
    visual_state() = {};
    std::unique_ptr<CContainer> c = new_container();
    c->SetViewOrigin(VIEW_PANEL, 40, 70);
    ListBox group;
    ScrollDecorator* scroll = panel_scroll_window(*c, group, VIEW_PANEL);
    ASSERT_TRUE(scroll);
    EXPECT_TRUE(scroll->HasFlag(VF_OWNED));
    EXPECT_EQ(scroll->scroll_mode(), 0);
    EXPECT_EQ(scroll->GetScrollOrigin(), (KvPoint{40, 70}));
    auto* root = dynamic_cast<CMyView*>(scroll->child());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->container(), c.get());
    EXPECT_EQ(c->open_windows() & 0x80u, 0x80u);
    // The scrolling window tells the root where it is scrolled; the container
    // keeps it for the next panel.
    KvPoint at{12, 340};
    // The argument carries the address of a local, which has to live until Notify returns.
    root->Notify(nullptr, NC_SCROLL_ORIGIN, notify_arg(&at));
    EXPECT_EQ(c->GetViewOrigin(VIEW_PANEL), (KvPoint{12, 340}));
}

TEST(ContainerPanel, InAViewThePanelRootIsAddedUnwrapped) {
    PanelLayer layer;
    std::unique_ptr<CContainer> c = new_container();
    ListBox view;
    view.view_id = VIEW_PANEL;
    view.SetFlags(VF_VIEW, true);
    c->AddPropertiesPanel(view);
    ASSERT_EQ(view.children.size(), 1u);
    auto* root = dynamic_cast<CMyView*>(view.children.front());
    ASSERT_TRUE(root);
    EXPECT_TRUE(root->HasFlag(VF_OWNED));
    // An owned child is deleted by the close, so root dangles from there on. The listener count
    // then shows that the deleted root also took itself off the container.
    view.Open();
    view.Close();
    EXPECT_TRUE(view.children.empty()) << "owned: deleted with the close";
    EXPECT_EQ(c->ListenerCount(), 0);
}

TEST(ContainerPanel, TheRootForgetsAContainerThatGoes) {
    PanelLayer layer;
    std::unique_ptr<CContainer> c = new_container();
    ListBox view;
    view.view_id = VIEW_PANEL;
    view.SetFlags(VF_VIEW, true);
    c->AddPropertiesPanel(view);
    auto* root = static_cast<CMyView*>(view.children.front());
    view.Open();
    // The container goes first, while the view is open. The root is read before the close, because
    // the close deletes it.
    c.reset();
    EXPECT_EQ(root->container(), nullptr);
    view.Close();
}

TEST(ContainerPanel, TheRootFollowsTheContainersChildren) {
    PanelLayer layer;
    visual_state() = {};
    std::unique_ptr<CContainer> c = new_container();
    CDocOb* first = c->AddChild(CDocOb::CreateByTypeName("Multistage Env"));
    ASSERT_TRUE(first);
    first->SetRect(VIEW_PANEL, {10, 10, 20, 20});
    ListBox view;
    view.view_id = VIEW_PANEL;
    view.SetFlags(VF_VIEW, true);
    c->AddPropertiesPanel(view);
    auto* root = static_cast<CMyView*>(view.children.front());
    view.Open();
    // A fresh iterator each time, so the count reflects the children at that moment and not at an
    // earlier one.
    auto count = [&] {
        int n = 0;
        std::unique_ptr<it_visual_ob> it(root->CreateChildIterator());
        for (it->First(); !it->IsDone(); it->Next()) ++n;
        return n;
    };
    ASSERT_EQ(count(), 1);
    // Added: a box appears, open.
    CDocOb* second = c->AddChild(CDocOb::CreateByTypeName("Multistage Env"));
    ASSERT_EQ(count(), 2);
    std::unique_ptr<it_visual_ob> it(root->CreateChildIterator());
    // The last child is taken as the box of the second module, which holds because new boxes are
    // appended.
    it->Last();
    CVisualOb* box = it->Current();
    EXPECT_EQ(box->GetDocOb(), second);
    EXPECT_TRUE(box->IsOpen());
    // Structure changed: the box is rebuilt in place.
    c->Notify(NC_STRUCTURE, notify_arg(second));
    // The pointer from before the notification is used again, so a rebuild has to keep the same
    // box object.
    EXPECT_TRUE(box->IsOpen());
    // Deleted: its box goes.
    second->Delete();
    // From here box points at a deleted visual and the iterator still stands on it; neither may be
    // used again.
    EXPECT_EQ(count(), 1);
    view.Close();
}

}  // namespace panel_view_test
