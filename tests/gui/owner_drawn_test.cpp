// The owner-drawn host window without a window system: its size, its place
// in a group, the context menu handed to its owner and on to the group, and
// lifetimes in either order.
#include <gtest/gtest.h>

#include "document/notifier.h"
#include "gui/owner_drawn.h"
#include "gui/visual_state.h"
#include "platform/menu.h"
#include "tests/gui/gui_fixtures.h"

namespace owner_drawn_test {

using namespace gui_test;

namespace {

class Owner : public Notifier2, public hasOwnerDrawn {
public:
    explicit Owner(KvSize size = {0, 0}) : hasOwnerDrawn(this), size_(size) {}
    KvSize GetSize() override { return size_.cx ? size_ : hasOwnerDrawn::GetSize(); }
    void FillContextMenu(CWnd* window, CMenu& menu, int32_t x, int32_t y) override {
        menu.AppendItem(1, "owner " + std::to_string(x) + "," + std::to_string(y));
        menu_window = window;
    }
    CWnd* menu_window = nullptr;

private:
    KvSize size_;
};

// A group that adds its own item to the menu.
class MenuGroup : public ListBox {
public:
    void FillContextMenu(CMenu& menu, int32_t, int32_t) override { menu.AppendItem(2, "group"); }
};

}  // namespace

TEST(OwnerDrawn, AnOwnerThatOverridesNothingGetsA100By100Window) {
    visual_state() = {};
    struct Plain : Notifier2, hasOwnerDrawn {
        Plain() : hasOwnerDrawn(this) {}
    } plain;
    ListBox group;
    CVisualOb* v = plain.CreateVisual(group);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetParent(), &group);
    EXPECT_EQ(v->GetRect(), (KvRect{0, 0, 100, 100}));
    EXPECT_EQ(v->GetPreferredSize(), (KvSize{100, 100}));
    EXPECT_TRUE(v->HasFlag(VF_OWNED));
    EXPECT_EQ(v->flags() & 0x2810u, 0x2810u);
    EXPECT_TRUE(plain.HasListener(v));
    group.Open();
    EXPECT_TRUE(v->IsOpen());
    group.Close();  // owned: deleted with the group's close
    EXPECT_FALSE(plain.HasListener(v));
    EXPECT_TRUE(plain.visuals().empty());
}

TEST(OwnerDrawn, TheSizeComesFromTheOwner) {
    Owner owner({320, 48});
    ListBox group;
    CVisualOb* v = owner.CreateVisual(group);
    EXPECT_EQ(v->GetRect(), (KvRect{0, 0, 320, 48}));
    EXPECT_EQ(v->GetPreferredSize(), (KvSize{320, 48}));
}

TEST(OwnerDrawn, TheContextMenuGoesToTheOwnerThenUpToTheGroup) {
    visual_state() = {};
    MenuRecorder menus;
    Owner owner;
    MenuGroup group;
    group.SetRect({0, 0, 200, 200});
    auto* v = static_cast<CMyOwnerDrawn*>(owner.CreateVisual(group));
    group.Open();
    CMenu menu;
    v->FillContextMenu(menu, 7, 9);
    ASSERT_EQ(menu.items().size(), 2u);
    EXPECT_EQ(menu.items()[0].text, "owner 7,9");
    EXPECT_EQ(menu.items()[1].text, "group");
    EXPECT_EQ(owner.menu_window, static_cast<CWnd*>(v));
}

TEST(OwnerDrawn, EitherSideMayGoFirst) {
    {
        // The document goes while its window is still on the panel.
        auto* owner = new Owner;
        ListBox group;
        auto* v = static_cast<CMyOwnerDrawn*>(owner->CreateVisual(group));
        group.Open();
        delete owner;
        EXPECT_EQ(v->owner(), nullptr);
        CMenu menu;
        v->FillContextMenu(menu, 0, 0);  // nothing of the owner is called
        EXPECT_TRUE(menu.items().empty());
        v->OnKeyDown(65, 1, 0);
    }
    {
        // The window goes first.
        Owner owner;
        ListBox group;
        CVisualOb* v = owner.CreateVisual(group);
        group.RemoveChild(v);
        delete v;
        EXPECT_TRUE(owner.visuals().empty());
        EXPECT_EQ(owner.ListenerCount(), 0);
    }
}

}  // namespace owner_drawn_test
