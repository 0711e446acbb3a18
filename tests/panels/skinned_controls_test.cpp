// Skinned panel control documents: the feature pins an image gets from its
// widget, the widget bound to them on the panel, the target it follows, the
// "Control Plugs" registration, and the group.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/archive/archive.h"
#include "document/archive/byte_source.h"
#include "document/control_plugs.h"
#include "document/load_version.h"
#include "document/module_registry.h"
#include "document/plug_feature.h"
#include "gui/bmp_ctrl2.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/control_frame2.h"
#include "gui/group_loose.h"
#include "gui/visual_state.h"
#include "gui/widgets/my_button.h"
#include "panels/control_group_ob.h"
#include "panels/control_ob.h"
#include "panels/control_widgets.h"
#include "tests/gui/gui_fixtures.h"
#include "tools/writers/archive_builder.h"
#include "tools/writers/patch_writer.h"

namespace skinned_controls_test {

using namespace gui_test;

namespace {

template <class T>
std::unique_ptr<T> make(const char* type) {
    return std::unique_ptr<T>(dynamic_cast<T*>(GetModuleRegistry().CreateModule(type)));
}

std::vector<std::string> pin_names(CUG& m) {
    std::vector<std::string> names;
    for (CPlug2* p : m.pins()) names.push_back(p->GetName());
    return names;
}

}  // namespace

// One feature pin per feature of the widget, made when the module is made.
TEST(SkinnedControls, ImagesGetAPinPerWidgetFeature) {
    const struct {
        const char* type;
        std::vector<std::string> pins;
    } cases[] = {
        {"Image", {"Animation Position", "Filename"}},
        {"Tinted Image", {"Animation Position", "Filename", "Hue", "Saturation", "Brightness"}},
    };
    for (const auto& c : cases) {
        auto image = make<control_ob>(c.type);
        ASSERT_TRUE(image) << c.type;
        EXPECT_EQ(pin_names(*image), c.pins) << c.type;
        for (CPlug2* p : image->pins()) {
            auto* f = dynamic_cast<CPlugFeature3*>(p);
            ASSERT_TRUE(f && f->own_variable()) << c.type << " " << p->GetName();
        }
        EXPECT_EQ(image->pins()[1]->GetDatatype(), 1) << "the file name is a text";
    }
    auto group = make<control_group_ob>("Control Group");
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->pins().empty());
}

// On the panel an image is a frame around its bitmap control, whose
// position and image name follow the pins.
TEST(SkinnedControls, TheWidgetIsBoundToThePins) {
    visual_state() = {};
    auto image = make<control_ob>("Image");
    image->SetRect(VIEW_PANEL, {10, 20, 30, 40});
    EXPECT_EQ(image->GetRect(VIEW_PANEL), (KvRect{10, 20, 30, 40}));
    ListBox view;
    view.view_id = VIEW_PANEL;
    CVisualOb* frame = image->CreateView(VIEW_PANEL);
    ASSERT_TRUE(dynamic_cast<control_frame2*>(frame));
    view.AddOwnedChild(frame);
    view.Open();
    auto* control = dynamic_cast<CMyBmpCtrl2*>(static_cast<control_frame2*>(frame)->child());
    ASSERT_TRUE(control);
    image->pins()[1]->SetValueText("knob");
    EXPECT_EQ(control->filename_control().feature() != nullptr, true);
    EXPECT_EQ(static_cast<control_text&>(control->filename_control()).feature_get_text(), "knob");
    image->pins()[0]->SetValueText("0.25");
    EXPECT_FLOAT_EQ(control->value(), 0.25f);
    view.Close();
}

// A control in no group that targets a "Control Plugs" module is its panel
// control; another control's detaching leaves that registration alone.
TEST(SkinnedControls, DetachClearsOnlyItsOwnControlPlugsRegistration) {
    auto plugs = make<CControlPlugs>("Control Plugs");
    ASSERT_TRUE(plugs);
    auto a = make<control_ob>("Image");
    auto b = make<control_ob>("Image");
    a->SetTarget(plugs.get());
    EXPECT_EQ(plugs->panel_control(), a.get());
    b->SetTarget(plugs.get());
    EXPECT_EQ(plugs->panel_control(), b.get());
    a->SetTarget(nullptr);
    EXPECT_EQ(plugs->panel_control(), b.get()) << "a's detach must not clear b's registration";
    b.reset();
    EXPECT_EQ(plugs->panel_control(), nullptr);

    // A control in a group does not register.
    control_group_ob group;
    auto member = make<control_ob>("Image");
    control_ob* m = member.get();
    group.AddMember(std::move(member));
    m->SetTarget(plugs.get());
    EXPECT_EQ(plugs->panel_control(), nullptr);
    m->SetTarget(nullptr);
}

// The image follows its target's selection unless it is in a group, and
// keeps working when the target goes.
TEST(SkinnedControls, TheTargetsSelectionAndGoingAway) {
    auto target = make<CUG>("Image");
    auto image = make<control_ob>("Image");
    image->SetTarget(target.get());
    target->Notify(NC_SELECTION, 1);
    EXPECT_TRUE(image->IsSelected());
    target->Notify(NC_SELECTION, 0);
    EXPECT_FALSE(image->IsSelected());

    control_group_ob group;
    auto member = make<control_ob>("Image");
    control_ob* m = member.get();
    group.AddMember(std::move(member));
    m->SetTarget(target.get());
    target->Notify(NC_SELECTION, 1);
    EXPECT_TRUE(image->IsSelected());
    EXPECT_FALSE(m->IsSelected()) << "a member ignores the target's selection";

    target.reset();
    EXPECT_EQ(image->GetTarget(), nullptr);
    EXPECT_EQ(m->GetTarget(), nullptr);
    image->SetRect(VIEW_PANEL, {0, 0, 5, 5});  // still works
    EXPECT_EQ(image->GetRect(VIEW_PANEL), (KvRect{0, 0, 5, 5}));
}

// A group's panel view: a control_group with one frame per member; an
// empty group gives an empty one.
TEST(SkinnedControls, AGroupsPanelViewHoldsItsMembers) {
    visual_state() = {};
    const int sizes[] = {0, 2};
    for (int n : sizes) {
        control_group_ob group;
        for (int i = 0; i < n; ++i) group.AddMember(make<control_ob>("Image"));
        ListBox view;
        view.view_id = VIEW_PANEL;
        group.DecorateView(view);
        ASSERT_EQ(view.children.size(), 1u);
        auto* visual = dynamic_cast<control_group*>(view.children.front());
        ASSERT_TRUE(visual);
        std::unique_ptr<it_visual_ob> it(visual->CreateChildIterator());
        int frames = 0;
        for (it->First(); !it->IsDone(); it->Next()) frames += dynamic_cast<control_frame2*>(it->Current()) ? 1 : 0;
        EXPECT_EQ(frames, n);
        view.Close();
    }
}

// The stored forms: the feature pins, the target reference, the panel
// rectangle, the legacy list (a triple 5, 0, 0 is read and dropped) and a
// group's member list.
TEST(SkinnedControls, StoredDocumentsLoad) {
    Messages messages;
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& image = w.module("Image");
    image.rect = {4, 5, 40, 50};
    image.pin("Filename").value = "knob";
    image.extra = [](ArchiveBuilder& b) {
        b.null_ref();
        b.rect(4, 5, 40, 50);
        b.i32(5).i32(0).i32(0).i32(-1);
    };
    PatchWriter::Module& tinted = w.module("Tinted Image");
    PatchWriter::Module& group = w.module("Control Group");
    ArchiveBuilder b;
    b.set_file_version(94994);
    for (auto* m : {&image, &tinted, &group}) w.write(b, *m);
    b.i32(0x5A5A5A5A);
    LoadVersionScope scope(94994);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    // Their class records name CDocOb as the base.
    std::unique_ptr<CDocOb> a(ar.ReadObjectOf<CDocOb>());
    std::unique_ptr<CDocOb> t(ar.ReadObjectOf<CDocOb>());
    std::unique_ptr<CDocOb> g(ar.ReadObjectOf<CDocOb>());
    EXPECT_EQ(ar.ReadInt(), 0x5A5A5A5A) << "each form is read exactly";
    auto* bitmap = dynamic_cast<control_ob_bitmap*>(a.get());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->GetRect(VIEW_PANEL), (KvRect{4, 5, 40, 50}));
    EXPECT_EQ(bitmap->GetTarget(), nullptr);
    EXPECT_EQ(pin_names(*bitmap), (std::vector<std::string>{"Animation Position", "Filename"}));
    ASSERT_TRUE(dynamic_cast<control_ob_bitmap_tinted*>(t.get()));
    EXPECT_EQ(dynamic_cast<CUG*>(t.get())->pins().size(), 5u);
    auto* loaded_group = dynamic_cast<control_group_ob*>(g.get());
    ASSERT_TRUE(loaded_group);
    EXPECT_TRUE(loaded_group->members().empty());
    for (CDocOb* m : {a.get(), t.get(), g.get()}) m->AfterLoad();
    EXPECT_TRUE(messages.texts.empty());
}

// The widget factory by kind: a bitmap control, a push button with an empty
// caption that offers its "Position", a tinted bitmap; nothing otherwise.
TEST(SkinnedControls, TheWidgetFactoryMakesEachKind) {
    const struct {
        int32_t kind;
        const char* first_feature;
    } cases[] = {{0, "Animation Position"}, {1, "Position"}, {2, "Animation Position"}};
    for (const auto& c : cases) {
        std::unique_ptr<CVisualOb> widget(control_widget_create(c.kind));
        ASSERT_TRUE(widget) << c.kind;
        auto* features = dynamic_cast<has_features*>(widget.get());
        ASSERT_TRUE(features) << c.kind;
        feature_info info;
        ASSERT_TRUE(features->DescribeFeature(0, info)) << c.kind;
        EXPECT_EQ(info.name, c.first_feature) << c.kind;
    }
    std::unique_ptr<CVisualOb> b(control_widget_create(1));
    ASSERT_TRUE(dynamic_cast<CMyButton*>(b.get()));
    EXPECT_EQ(dynamic_cast<CMyButton&>(*b).caption(), "");
    EXPECT_EQ(control_widget_create(-1), nullptr);
    EXPECT_EQ(control_widget_create(3), nullptr);
}

}  // namespace skinned_controls_test
