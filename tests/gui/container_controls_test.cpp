// A container that shows its controls on its parent's panel: the frame and
// the auto-sized group of its children's panel visuals, rebuilt when "Show
// Controls" changes, two levels deep, on its box in the structure view
// ("On Module"), and the program strip's menus reaching the container.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/container.h"
#include "document/load_version.h"
#include "document/module_registry.h"
#include "document/panel_services.h"
#include "document/plug.h"
#include "document/programs/fx_file.h"
#include "gui/bmp_ctrl.h"
#include "gui/control_frame2.h"
#include "gui/control_group_auto_size.h"
#include "gui/ctl_wnd.h"
#include "gui/group.h"
#include "gui/gui_panel_services.h"
#include "gui/my_view.h"
#include "gui/text_button.h"
#include "gui/visual_state.h"
#include "gui/widgets/control_mapper_menu.h"
#include "gui/widgets/patch_sel_decorator.h"
#include "gui/widgets/program_strip.h"
#include "tests/gui/gui_fixtures.h"
#include "tools/writers/archive_builder.h"
#include "tools/writers/patch_writer.h"
#include "tests/support/temp_folder.h"

namespace container_controls_test {

using namespace gui_test;

namespace {

struct PanelLayer {
    PanelLayer() { set_panel_services(&gui_panel_services()); }
    ~PanelLayer() { set_panel_services(nullptr); }
};

CContainer* new_container(const char* show_controls = "0") {
    auto* c = static_cast<CContainer*>(GetModuleRegistry().CreateModule("Container"));
    c->FindPlug("Show Controls")->SetValueText(show_controls);
    return c;
}

CDocOb* add_module(CContainer& c, const std::string& type, KvRect panel_rect) {
    CDocOb* m = c.AddChild(CDocOb::CreateByTypeName(type));
    if (m) m->SetRect(VIEW_PANEL, panel_rect);
    return m;
}

std::vector<CVisualOb*> children_of(CVisualOb& v) {
    std::vector<CVisualOb*> out;
    std::unique_ptr<it_visual_ob> it(v.CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next()) out.push_back(it->Current());
    return out;
}

CVisualOb* showing(CVisualOb& parent, CDocOb* object) {
    for (CVisualOb* c : children_of(parent))
        if (c->GetDocOb() == object) return c;
    return nullptr;
}

// The group inside the container's frame on its parent's panel.
control_group_auto_size* controls_of(CVisualOb& parent, CDocOb* container) {
    auto* frame = dynamic_cast<control_frame2*>(showing(parent, container));
    return frame ? dynamic_cast<control_group_auto_size*>(frame->child()) : nullptr;
}

// The panel layer installed, message boxes (the skin's missing pictures)
// recorded, and the patch container.
class ContainerControls : public ::testing::Test {
protected:
    void SetUp() override { visual_state() = {}; }
    // A child container that shows its controls that way.
    CContainer* add_container(CContainer& parent, const char* show_controls) {
        CContainer* c = new_container(show_controls);
        parent.AddChild(c);
        return c;
    }
    PanelLayer layer;
    Messages messages;
    std::unique_ptr<CContainer> patch{new_container()};
};

// The patch's panel as the editor builds it: a root in a view.
struct Panel {
    explicit Panel(CContainer& patch) {
        view.view_id = VIEW_PANEL;
        view.SetFlags(VF_VIEW, true);
        patch.AddPropertiesPanel(view);
        root = static_cast<CMyView*>(view.children.front());
        root->SetRect({0, 0, 800, 600});
        view.Open();
    }
    ~Panel() { view.Close(); }
    ListBox view;
    CMyView* root = nullptr;
};

}  // namespace

TEST_F(ContainerControls, OnThePanelAFrameHoldsTheChildrensVisualsInAGroup) {
    CContainer* voice = add_container(*patch, "1");
    voice->SetRect(VIEW_PANEL, {300, 200, 310, 210});
    CDocOb* knob = add_module(*voice, "Slider", {40, 30, 50, 40});
    CDocOb* image = add_module(*voice, "Image", {100, 50, 124, 74});
    ASSERT_TRUE(knob && image);
    Panel panel(*patch);
    auto* frame = dynamic_cast<control_frame2*>(showing(*panel.root, voice));
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->IsOpen());
    auto* group = dynamic_cast<control_group_auto_size*>(frame->child());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->flags() & (VF_CENTRE | VF_OWNED), VF_CENTRE | VF_OWNED);
    EXPECT_EQ(group->watched(), static_cast<Notifier*>(voice));
    // One visual per child in the container's order: a frame for the
    // skinned image, the module box for the slider (and none for the IO
    // module, which has no panel box).
    const std::vector<CVisualOb*> items = children_of(*group);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_TRUE(dynamic_cast<control_frame2*>(items[0]));
    EXPECT_EQ(items[0]->GetDocOb(), image);
    EXPECT_TRUE(dynamic_cast<Ctl_Wnd*>(items[1]));
    EXPECT_EQ(items[1]->GetDocOb(), knob);
    // The group is as large as the union of its children, which keep their
    // panel places; the frame sits at the container's panel place.
    const KvRect k = items[1]->GetRect(), i = items[0]->GetRect();
    EXPECT_EQ(k.TopLeft(), (KvPoint{40, 30}));
    EXPECT_EQ(group->GetScrollOrigin(), (KvPoint{40, 30}));
    EXPECT_EQ(group->GetPreferredSize(), (KvSize{std::max(k.right, i.right) - 40, std::max(k.bottom, i.bottom) - 30}));
    EXPECT_EQ(frame->GetRect().TopLeft(), (KvPoint{300, 200}));
    EXPECT_EQ(frame->GetRect().Width(), group->GetPreferredSize().cx);

    // "Off": no visual at all.
    std::unique_ptr<CContainer> hidden(new_container("0"));
    EXPECT_EQ(hidden->CreateView(VIEW_PANEL), nullptr);
    ListBox box;
    hidden->AddPanelVisuals(box);
    EXPECT_TRUE(box.children.empty());
}

TEST_F(ContainerControls, SwitchingShowControlsRebuildsAndLeavesNoListener) {
    CContainer* voice = add_container(*patch, "1");
    CDocOb* knob = add_module(*voice, "Slider", {10, 10, 20, 20});
    Panel panel(*patch);
    ASSERT_TRUE(controls_of(*panel.root, voice));
    const int voice_listeners = voice->ListenerCount(), knob_listeners = knob->ListenerCount();
    const size_t root_children = children_of(*panel.root).size();
    CPlug2* show = voice->FindPlug("Show Controls");
    for (int i = 0; i < 20; ++i) {
        show->SetValueText(i % 2 == 0 ? "0" : "1");
        if (i % 2 == 0) {
            EXPECT_EQ(showing(*panel.root, voice), nullptr) << i;
            EXPECT_EQ(children_of(*panel.root).size(), root_children - 1);
        } else {
            ASSERT_TRUE(controls_of(*panel.root, voice)) << i;
            EXPECT_TRUE(showing(*panel.root, voice)->IsOpen());
        }
    }
    EXPECT_EQ(voice->ListenerCount(), voice_listeners);
    EXPECT_EQ(knob->ListenerCount(), knob_listeners);
    EXPECT_EQ(children_of(*panel.root).size(), root_children);
}

TEST_F(ContainerControls, TwoLevelsDeepAndTheInnerSwitch) {
    CContainer* voice = add_container(*patch, "1");
    CContainer* tone = add_container(*voice, "1");
    tone->SetRect(VIEW_PANEL, {60, 0, 70, 10});
    CDocOb* knob = add_module(*tone, "Slider", {5, 5, 15, 15});
    Panel panel(*patch);
    control_group_auto_size* outer = controls_of(*panel.root, voice);
    ASSERT_TRUE(outer);
    control_group_auto_size* inner = controls_of(*outer, tone);
    ASSERT_TRUE(inner);
    EXPECT_TRUE(showing(*inner, knob));
    EXPECT_EQ(outer->GetScrollOrigin(), (KvPoint{60, 0}));
    // The inner container's switch rebuilds its entry in the outer group.
    tone->FindPlug("Show Controls")->SetValueText("0");
    EXPECT_EQ(showing(*outer, tone), nullptr);
    tone->FindPlug("Show Controls")->SetValueText("2");
    inner = controls_of(*outer, tone);
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->IsOpen());
    EXPECT_TRUE(showing(*inner, knob));
}

TEST_F(ContainerControls, OnModuleTheBoxCarriesTheControlsAndTheProgramStrip) {
    CContainer* voice = add_container(*patch, "2");
    CDocOb* knob = add_module(*voice, "Slider", {10, 10, 20, 20});
    ListBox structure;
    structure.view_id = VIEW_STRUCTURE;
    auto* box = dynamic_cast<Ctl_Wnd*>(voice->CreateView(VIEW_STRUCTURE));
    ASSERT_TRUE(box);
    structure.AddOwnedChild(box);
    box->Open();
    // The rows hold the title and the pins' labels, then the controls.
    auto last_row = [&] { return children_of(*box->rows()).back(); };
    auto count_of = [&](auto* kind) {
        int n = 0;
        for (CVisualOb* v : children_of(*box->rows())) n += dynamic_cast<decltype(kind)>(v) ? 1 : 0;
        return n;
    };
    auto* group = dynamic_cast<control_group_auto_size*>(last_row());
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->HasFlag(VF_CENTRE));
    EXPECT_TRUE(showing(*group, knob));
    EXPECT_EQ(count_of(static_cast<program_strip_window*>(nullptr)), 0);
    box->Close();
    // "On Panel" leaves the box alone; a "Patch Select" child adds the strip.
    voice->FindPlug("Show Controls")->SetValueText("1");
    voice->AddChild(CDocOb::CreateByTypeName("Patch Select"));
    box->Open();
    EXPECT_EQ(count_of(static_cast<control_group_auto_size*>(nullptr)), 0);
    auto* strip = dynamic_cast<program_strip_window*>(last_row());
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->GetRect().Width(), 128);
    EXPECT_EQ(strip->GetRect().Height(), 50);
    EXPECT_TRUE(voice->HasListener(strip));
    box->Close();
    EXPECT_EQ(voice->ListenerCount(), 0);
}

namespace {

// Answers the file dialogs with the next name of a list.
struct ChosenFiles : FxFileServices {
    ChosenFiles() { set_fx_file_services(this); }
    ~ChosenFiles() override { set_fx_file_services(nullptr); }
    int BrowseForFile(std::string& name, const std::string&, bool) override {
        if (next >= names.size()) return 2;
        name = names[next++];
        return 1;
    }
    std::string ResolveFileName(const std::string& name, const std::string&) override { return name; }
    std::vector<std::string> names;
    size_t next = 0;
};


}  // namespace

// The strip's drop-down and FILE menu send their commands to the
// container, which acts on them.
TEST_F(ContainerControls, TheStripsMenusReachTheContainer) {
    MenuRecorder menus;
    TempFolder folder;
    ChosenFiles files;
    files.names = {folder.file("bank.fxb"), folder.file("one.fxp")};
    patch->AddChild(CDocOb::CreateByTypeName("Patch Select"));
    patch->SetProgramName(3, "Brass");
    ListBox window;  // a panel window: not a view
    window.view_id = VIEW_PANEL;
    patch->AddPropertiesPanel(window);
    auto* strip = dynamic_cast<CPatchSelDecorator*>(window.children.front());
    ASSERT_TRUE(strip);
    window.Open();
    CMyBmpCtrl* drop_down = nullptr;
    CMyTextButton* file = nullptr;
    for (CVisualOb* c : children_of(*strip)) {
        auto* bmp = dynamic_cast<CMyBmpCtrl*>(c);
        auto* mapper = bmp ? dynamic_cast<control_mapper_bmc_menu*>(bmp->mapper()) : nullptr;
        if (mapper && mapper->type() == MMT_PROGRAM_LIST) drop_down = bmp;
        if (auto* button = dynamic_cast<CMyTextButton*>(c); button && !file) file = button;
    }
    ASSERT_TRUE(drop_down && file);

    drop_down->mapper()->SetValue(0.0f);  // released
    ASSERT_EQ(menus.menus.size(), 1u);
    ASSERT_EQ(menus.menus[0].size(), 128u);
    EXPECT_EQ(menus.menus[0][3].text, "Brass");
    EXPECT_EQ(menus.menus[0][3].id, static_cast<uint32_t>(CMD_FIRST_PROGRAM + 3));
    EXPECT_TRUE(route_menu_command(window, CMD_FIRST_PROGRAM + 3));
    EXPECT_EQ(patch->GetCurrentProgram(), 3);

    file->mapper()->SetValue(0.0f);
    ASSERT_EQ(menus.menus.size(), 2u);
    ASSERT_EQ(menus.menus[1].size(), 4u);
    EXPECT_EQ(menus.menus[1][1].text, "Save Bank");
    EXPECT_TRUE(route_menu_command(window, CMD_SAVE_BANK));
    const std::vector<uint8_t> bank = read_file_bytes(files.names[0]);
    ASSERT_GE(bank.size(), 160u);
    EXPECT_EQ(std::string(bank.begin() + 8, bank.begin() + 12), "FBCh");
    file->mapper()->SetValue(0.0f);
    EXPECT_TRUE(route_menu_command(window, CMD_SAVE_INST));
    const std::vector<uint8_t> one = read_file_bytes(files.names[1]);
    ASSERT_GE(one.size(), 60u);
    EXPECT_EQ(std::string(one.begin() + 8, one.begin() + 12), "FPCh");
    EXPECT_EQ(std::string(one.begin() + 28, one.begin() + 33), "Brass");
    window.Close();
}

// The panel root's paste command puts the clipboard's objects at the point.
TEST_F(ContainerControls, ThePanelRootPastesAtThePoint) {
    const std::vector<uint8_t> saved = CContainer::Clipboard();
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& env = w.module("Multistage Env");
    env.control->panel_rect = {5, 5, 15, 15};
    ArchiveBuilder b;
    b.set_file_version(kCurrentFileVersion);
    b.dword(1);
    w.write(b, env);
    CContainer::Clipboard() = b.bytes();
    {
        Panel panel(*patch);
        const size_t before = patch->children().size();
        panel.root->OnCommand(CMyView::kPasteCommand, 100, 60);
        ASSERT_EQ(patch->children().size(), before + 1);
        CDocOb* pasted = patch->children().front();
        EXPECT_EQ(pasted->GetRect(VIEW_PANEL).TopLeft(), (KvPoint{100, 60}));
        EXPECT_TRUE(pasted->IsSelected());
        CVisualOb* box = showing(*panel.root, pasted);
        ASSERT_TRUE(box);
        EXPECT_TRUE(box->IsOpen());
    }
    CContainer::Clipboard() = saved;
}

}  // namespace container_controls_test
