// The voice panel patch through the plug-in: the knob of a polyphonic voice
// container on the editor's panel ("On Panel", "On Module", two levels
// deep), heard when it is dragged, moved by the host's programs, and left
// out of the host's parameters; "Show Controls" switched with the editor
// open; the program strip's drop-down and FILE menu. Natively the editor is
// painted onto a software surface; under Wine it is a real window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/container.h"
#include "document/it_doc_ob.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "document/programs/fx_file.h"
#include "gui/bmp_ctrl.h"
#include "gui/kelvortan_view.h"
#include "gui/paint_object.h"
#include "gui/text_button.h"
#include "gui/visual_state.h"
#include "gui/widgets/control_mapper_menu.h"
#include "gui/widgets/patch_sel_decorator.h"
#include "gui/widgets/portal_wnd.h"
#include "document/control.h"
#include "platform/file_dialog.h"
#include "platform/gdi_objects.h"
#include "platform/menu.h"
#include "platform/plugin_module.h"
#include "platform/software_dc.h"
#include "plugin/application_files.h"
#include "plugin/kv_vst_editor.h"
#include "plugin/patch_plugin_document.h"
#include "tests/plugin/editor_fixtures.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/panel_patch.h"
#include "tests/support/temp_folder.h"
#include "tests/support/voice_panel_patch.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace voice_panel_test {

namespace {

// The file dialog seam answered with the next name of a list.
class ChosenFiles : public FileDialog {
public:
    bool Show(const FileDialogRequest& request, std::string& chosen) override {
        requests.push_back(request);
        if (next >= names.size()) return false;
        chosen = names[next++];
        return true;
    }
    std::vector<std::string> names;
    size_t next = 0;
    std::vector<FileDialogRequest> requests;
};

// A panel window's group: the patch's panel with its program strip.
class PanelWindow : public CPaintObject {
public:
    ~PanelWindow() override {
        Close();
        delete_owned_children();
    }
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_list(children); }
    int32_t GetViewId() override { return VIEW_PANEL; }
    VisualList children;
};

CVisualOb* find_visual(CVisualOb& root, const std::function<bool(CVisualOb&)>& wanted) {
    if (wanted(root)) return &root;
    std::unique_ptr<it_visual_ob> it(root.CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next())
        if (CVisualOb* v = find_visual(*it->Current(), wanted)) return v;
    return nullptr;
}

int count_visuals(CVisualOb& root) {
    int n = 0;
    find_visual(root, [&](CVisualOb&) {
        ++n;
        return false;
    });
    return n;
}

// The knob control inside the box of the module of that title.
CMyBmpCtrl* knob_of(CVisualOb& root, const std::string& title) {
    CVisualOb* box = find_visual(root, [&](CVisualOb& v) {
        auto* control = dynamic_cast<CControl*>(v.GetDocOb());
        return control && control->GetName() == title;
    });
    return box ? dynamic_cast<CMyBmpCtrl*>(find_visual(*box, [](CVisualOb& v) {
        return dynamic_cast<CMyBmpCtrl*>(&v) != nullptr;
    }))
               : nullptr;
}

// The visual's centre in the view's client area, from the rectangles and
// scroll origins on the way up (windows have no screen places natively).
KvPoint centre_in(CVisualOb& v, CVisualOb& view) {
    KvPoint p{v.GetRect().Width() / 2, v.GetRect().Height() / 2};
    for (CVisualOb* c = &v; c != &view && c->GetParent(); c = c->GetParent()) {
        const KvPoint at = c->GetRect().TopLeft(), origin = c->GetParent()->GetScrollOrigin();
        p = {p.x + at.x - origin.x, p.y + at.y - origin.y};
    }
    return p;
}

CContainer* container_named(CContainer& c, const std::string& name) {
    for (CDocOb* o : c.children())
        if (auto* box = dynamic_cast<CContainer*>(o); box && box->GetName() == name) return box;
    return nullptr;
}

// The object of that name in the container or in a container shown in it.
CDocOb* find_object(CContainer& c, const std::string& name) {
    it_imbedded_doc_ob_recursive it(c);
    for (it.First(); !it.IsDone(); it.Next())
        if (it.Current()->GetName() == name) return it.Current();
    return nullptr;
}

class VoicePanelTest : public PanelPluginTest {
protected:
    KvVst* load_patch(TestHost& h, const VoicePanelOptions& o) {
        KvVst* p = load_document(h, write_voice_panel_patch(o));
        if (p) {
            h.set_sample_rate(44100.0);
            h.set_block_size(512);
        }
        return p;
    }

    static CContainer& patch_of(KvVst& p) {
        return static_cast<kv_container_patch*>(p.patch_container())->container();
    }

    // The colour the editor shows at a point of its view.
    static uint32_t colour_at(kv_vst_editor& e, KvPoint at) {
        const KvRect r = e.view().GetRect();
        SoftwareSurface s(r.Width(), r.Height(), 0x123456);
        e.view().PaintTiled(s);
        return s.PixelAt(at.x, at.y) & 0xFFFFFFu;
    }

    // The loudest sample of the second half of a held note.
    static float note_peak(TestHost& h) {
        RenderJob job;
        job.frames = 8192;
        job.midi = {{0, {0x90, 60, 100}}, {job.frames - 1, {0x80, 60, 0}}};
        const RenderResult r = h.render(job);
        if (r.outputs.empty()) return -1.0f;
        float peak = 0.0f;
        const std::vector<float>& x = r.outputs[0];
        for (size_t i = x.size() / 2; i + 1 < x.size(); ++i) peak = std::max(peak, std::fabs(x[i]));
        h.idle();
        return peak;
    }

};

}  // namespace

TEST_F(VoicePanelTest, TheVoicesKnobShowsPlaysAndFollowsTheProgramsButIsNoHostParameter) {
    const VoicePanelOptions cases[] = {{1, false, false}, {2, false, false}, {1, true, false}};
    for (const VoicePanelOptions& o : cases) {
        SCOPED_TRACE("Show Controls " + std::to_string(o.show_controls) + (o.nested ? ", nested" : ""));
        TestHost h;
        KvVst* p = load_patch(h, o);
        ASSERT_TRUE(p);
        // The host's list holds the patch's own control only.
        ASSERT_EQ(h.effect()->numParams, 1);
        EXPECT_EQ(h.parameter_name(0).text, "Master");
        EXPECT_EQ(h.effect()->numPrograms, kVoicePanelPrograms);
        h.resume();
        Parent parent(400, 300);
        ASSERT_EQ(h.edit_open(parent.window()), 1);
        kv_vst_editor& e = *p->vst_editor();
        CKelvortanViewVST& view = e.view();
        CMyBmpCtrl* knob = knob_of(view, "Level");
        ASSERT_TRUE(knob);
        const KvPoint at = centre_in(*knob, view);
        EXPECT_EQ(colour_at(e, at), kPanelKnobLow) << at.x << "," << at.y;
        const float two_volts = note_peak(h);
        EXPECT_GT(two_volts, 0.01f);

        // 60 pixels up: 0.3 of the range, 2 V -> 5 V.
        view_input::RoutePress(view, 1, at);
        view.RouteMouseMove(1, at.x, at.y - 60);
        view.RouteMouseUp(0, at.x, at.y - 60);
        auto* level = dynamic_cast<CControl*>(find_object(patch_of(*p), "Level"));
        ASSERT_TRUE(level);
        EXPECT_NEAR(level->GetDoubleValue(-1), 5.0, 0.05);
        EXPECT_EQ(colour_at(e, at), kPanelKnobHigh);
        EXPECT_NEAR(note_peak(h) / two_volts, 2.5f, 0.1f);
        EXPECT_TRUE(h.automation().empty()) << "the voice's knob is no host parameter";

        // The host's programs move the knob.
        h.set_program(1);
        EXPECT_NEAR(level->GetDoubleValue(-1), voice_panel_level(1), 1e-6);
        EXPECT_EQ(colour_at(e, at), kPanelKnobHigh);
        h.set_program(2);
        EXPECT_EQ(colour_at(e, at), kPanelKnobLow);
        h.set_program(0);
        EXPECT_NEAR(level->GetDoubleValue(-1), 5.0, 0.05) << "program 0 kept the dragged value";
        h.edit_close();
    }
}

TEST_F(VoicePanelTest, TwentySwitchesOfShowControlsLeaveNothingBehind) {
    TestHost h;
    KvVst* p = load_patch(h, {1, true, false});
    ASSERT_TRUE(p);
    Parent parent(400, 300);
    ASSERT_EQ(h.edit_open(parent.window()), 1);
    CKelvortanViewVST& view = p->vst_editor()->view();
    auto* voice = container_named(patch_of(*p), "Voice");
    ASSERT_TRUE(voice);
    CPlug2* show = voice->FindPlug("Show Controls");
    parent.pump();
    const int visuals = count_visuals(view), listeners = voice->ListenerCount();
#if defined(_WIN32)
    auto gdi = [] {
        const DWORD system = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
        return system ? static_cast<int>(system) : live_gdi_objects();
    };
    const int windows = parent.windows().window_count(), objects = gdi();
    EXPECT_GT(objects, 0);
#endif
    for (int i = 0; i < 20; ++i) {
        show->SetValueText(i % 2 == 0 ? "0" : "1");
        parent.pump();
        h.idle();
        EXPECT_EQ(knob_of(view, "Level") != nullptr, i % 2 == 1) << i;
    }
    EXPECT_EQ(count_visuals(view), visuals);
    EXPECT_EQ(voice->ListenerCount(), listeners);
#if defined(_WIN32)
    EXPECT_EQ(parent.windows().window_count(), windows);
    EXPECT_EQ(gdi(), objects);
#endif
    h.edit_close();
}

// The patch's panel in a panel window carries the program strip: its
// drop-down selects a program and the host hears of it; its FILE menu saves
// and loads the bank and the current program through the file dialog.
TEST_F(VoicePanelTest, TheStripsDropDownTellsTheHostAndItsFileMenuRoundTrips) {
    Menus menus;
    TempFolder folder;
    ChosenFiles dialog;
    application_files files(GetModuleRegistry(), plugin_module(), dialog);
    application_fx_files fx(files);
    set_fx_file_services(&fx);
    {
        TestHost h;
        KvVst* p = load_patch(h, {1, false, false});
        ASSERT_TRUE(p);
        CContainer& patch = patch_of(*p);
        PanelWindow window;
        patch.AddPropertiesPanel(window);
        ASSERT_EQ(window.children.size(), 1u);
        auto* strip = dynamic_cast<CPatchSelDecorator*>(window.children.front());
        ASSERT_TRUE(strip);
        auto mapper_of = [&](int32_t type) -> control_mapper_bmc* {
            CVisualOb* v = find_visual(*strip, [&](CVisualOb& c) {
                auto* bmp = dynamic_cast<CMyBmpCtrl*>(&c);
                auto* m = bmp ? dynamic_cast<control_mapper_bmc_menu*>(bmp->mapper()) : nullptr;
                return m && m->type() == type;
            });
            return v ? static_cast<CMyBmpCtrl*>(v)->mapper() : nullptr;
        };
        control_mapper_bmc* drop_down = mapper_of(MMT_PROGRAM_LIST);
        ASSERT_TRUE(drop_down);
        window.Open();

        const int told = h.calls(audioMasterUpdateDisplay);
        drop_down->SetValue(0.0f);
        ASSERT_EQ(menus.shown.size(), 1u);
        EXPECT_EQ(menus.shown[0][3].text, voice_panel_program_name(3));
        ASSERT_TRUE(route_menu_command(window, CMD_FIRST_PROGRAM + 3));
        EXPECT_EQ(h.get_program(), 3);
        EXPECT_EQ(h.calls(audioMasterUpdateDisplay), told + 1);
        auto* level = dynamic_cast<CControl*>(find_object(patch, "Level"));
        ASSERT_TRUE(level);
        EXPECT_NEAR(level->GetDoubleValue(-1), voice_panel_level(3), 1e-6) << "the voice follows";

        // Saved, changed, loaded, saved again: the same bytes.
        struct Case {
            int32_t save, load;
            const char* magic;
        } cases[] = {{CMD_SAVE_BANK, CMD_LOAD_BANK, "FBCh"}, {CMD_SAVE_INST, CMD_LOAD_INST, "FPCh"}};
        for (const Case& c : cases) {
            const std::string first = folder.file(std::string("first.") + (c.magic[1] == 'B' ? "fxb" : "fxp"));
            const std::string again = folder.file(std::string("again.") + (c.magic[1] == 'B' ? "fxb" : "fxp"));
            dialog.names = {first, first, again};
            dialog.next = 0;
            const float master = h.get_parameter(0);
            patch.OnCommand(c.save);
            const std::vector<uint8_t> saved = read_file_bytes(first);
            ASSERT_GT(saved.size(), 60u) << c.magic;
            EXPECT_EQ(std::string(saved.begin(), saved.begin() + 4), "CcnK");
            EXPECT_EQ(std::string(saved.begin() + 8, saved.begin() + 12), c.magic);
            EXPECT_EQ(std::string(saved.begin() + 16, saved.begin() + 20), "KvVp");
            h.set_parameter(0, 0.9f);
            ASSERT_NE(h.get_parameter(0), master);
            patch.OnCommand(c.load);
            EXPECT_FLOAT_EQ(h.get_parameter(0), master) << c.magic;
            patch.OnCommand(c.save);
            EXPECT_EQ(read_file_bytes(again), saved) << c.magic;
            EXPECT_EQ(dialog.next, 3u);
            ASSERT_EQ(dialog.requests.size() % 3, 0u);
            EXPECT_FALSE(dialog.requests[dialog.requests.size() - 3].open);
            EXPECT_TRUE(dialog.requests[dialog.requests.size() - 2].open);
        }
        EXPECT_TRUE(boxes.texts.empty());
        window.Close();
    }
    set_fx_file_services(nullptr);
}

// The strip of a sub panel's container in the editor: its drop-down moves
// the container's own knob.
TEST_F(VoicePanelTest, ASubPanelShowsItsContainersStrip) {
    Menus menus;
    TestHost h;
    KvVst* p = load_patch(h, {1, false, true});
    ASSERT_TRUE(p);
    Parent parent(400, 300);
    ASSERT_EQ(h.edit_open(parent.window()), 1);
    kv_vst_editor& e = *p->vst_editor();
    CKelvortanViewVST& view = e.view();
    auto* portal = dynamic_cast<CPortalWnd*>(find_visual(view, [](CVisualOb& v) {
        return dynamic_cast<CPortalWnd*>(&v) != nullptr;
    }));
    ASSERT_TRUE(portal);
    auto* strip = dynamic_cast<CPatchSelDecorator*>(find_visual(*portal, [](CVisualOb& v) {
        return dynamic_cast<CPatchSelDecorator*>(&v) != nullptr;
    }));
    ASSERT_TRUE(strip);
    CMyBmpCtrl* cut = knob_of(view, "Cut");
    ASSERT_TRUE(cut);
    const KvPoint at = centre_in(*cut, view);
    // The sub panel's contents are in a window of their own: the knob's
    // value tells what it shows.
    EXPECT_FLOAT_EQ(cut->value(), 80.0f);
    CVisualOb* drop_down = find_visual(*strip, [](CVisualOb& c) {
        auto* bmp = dynamic_cast<CMyBmpCtrl*>(&c);
        auto* m = bmp ? dynamic_cast<control_mapper_bmc_menu*>(bmp->mapper()) : nullptr;
        return m && m->type() == MMT_PROGRAM_LIST;
    });
    CVisualOb* file = find_visual(*strip, [](CVisualOb& c) {
        auto* button = dynamic_cast<CMyTextButton*>(&c);
        return button && button->text() == "FILE";
    });
    ASSERT_TRUE(drop_down);
    // Where the editor script finds them.
    const KvPoint d = centre_in(*drop_down, view);
    std::printf("strip: drop-down at %d,%d, Cut at %d,%d", d.x, d.y, at.x, at.y);
    if (file) {
        const KvPoint f = centre_in(*file, view);
        std::printf(", FILE at %d,%d", f.x, f.y);
    }
    std::printf("\n");
    static_cast<CMyBmpCtrl*>(drop_down)->mapper()->SetValue(0.0f);
    ASSERT_EQ(menus.shown.size(), 1u);
    EXPECT_EQ(menus.shown[0][1].text, "Bank 2");
    view.OnCommandRange(CMD_FIRST_PROGRAM + 1);
    auto* bank = container_named(patch_of(*p), "Bank");
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->GetCurrentProgram(), 1);
    EXPECT_EQ(patch_of(*p).GetCurrentProgram(), 0) << "the bank keeps programs of its own";
    EXPECT_FLOAT_EQ(cut->value(), 20.0f);
    h.edit_close();
    EXPECT_TRUE(boxes.texts.empty());
}

}  // namespace voice_panel_test
