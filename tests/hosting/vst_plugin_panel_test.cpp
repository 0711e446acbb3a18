// The panel side of a "VST Plugin" module on our test plug-ins: the
// generic panel's rows (renames the plug-in announces from any thread),
// which frame OpenPanel makes and its refusal while the editor is open, the
// context menu, the bank and instrument commands through the file dialog,
// and the module box's texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/paths.h"
#include "document/container.h"
#include "document/document_link.h"
#include "document/module_registry.h"
#include "document/panel_services.h"
#include "document/programs/fx_file.h"
#include "gui/group.h"
#include "gui/owner_drawn.h"
#include "gui/gui_panel_services.h"
#include "gui/scroll_decorator.h"
#include "gui/text_label.h"
#include "gui/widgets/patch_sel_decorator.h"
#include "hosting/control_client_vst1.h"
#include "hosting/control_client_vst2.h"
#include "hosting/ctl_vst_plugin.h"
#include "hosting/host_call_thread.h"
#include "hosting/parameter_vst.h"
#include "platform/menu.h"
#include "platform/software_dc.h"
#include "tests/gui/gui_fixtures.h"
#include "tests/hosting/hosting_fixtures.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vst_patch.h"

namespace vst_plugin_panel_test {

using gui_test::ListBox;

namespace {

// Declared first in the tests that build panels, so it is destroyed last and the services stay set
// while the modules and panels declared after it are torn down. The destructor sets null and does
// not restore an earlier value, so two of these must not overlap.
struct PanelLayer {
    PanelLayer() { set_panel_services(&gui_panel_services()); }
    ~PanelLayer() { set_panel_services(nullptr); }
};

// An empty name gives a module with no plug-in loaded. A failed load is only an EXPECT, so the
// caller still gets a module and the test goes on; callers that depend on the library see the
// failure text with the file name.
std::unique_ptr<Ctl_VST_Plugin> hosted(const std::string& file) {
    auto doc = std::make_unique<Ctl_VST_Plugin>(GetModuleRegistry().FindModule("VST Plugin"));
    if (!file.empty()) {
        EXPECT_TRUE(doc->LoadPlugin(test_vst_path(file))) << file;
    }
    return doc;
}

// The texts of the grid's cells by row and column.
std::vector<std::vector<std::string>> grid_texts(CGroup& g) {
    // Sized for three columns up front, so a cell's own row and column index straight into it,
    // whatever order the cells come in. A position without a cell stays an empty string.
    std::vector<std::vector<std::string>> rows(static_cast<size_t>(g.GetRowCount()), std::vector<std::string>(3));
    for (const group_item& c : g.cells()) {
        auto* label = dynamic_cast<CMyTextLabel*>(c.visual);
        // A visual that is not a text label reads as "<control>", which is how the tests recognise
        // the value column without knowing the control's class.
        rows[static_cast<size_t>(c.row)][static_cast<size_t>(c.column)] = label ? label->text() : "<control>";
    }
    return rows;
}

// The one visual OpenPanel added (the program strip), the scroll window it
// decorates and the frame inside that.
struct OpenedPanel {
    CVisualOb* outer = nullptr;
    CVisualOb* scroll = nullptr;
    CVisualOb* frame = nullptr;
};
// Finds what OpenPanel added by comparing the group's last child before and after the call, so it
// relies on a new child being appended at the end. It then walks inwards from strip to scroll
// window to frame, and stops with null members at the first object of another class.
OpenedPanel open_panel(Ctl_VST_Plugin& doc, CVisualOb& group) {
    OpenedPanel p;
    std::unique_ptr<it_visual_ob> it(group.CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next()) p.outer = it->Current();
    doc.OpenPanel(group);
    std::unique_ptr<it_visual_ob> after(group.CreateChildIterator());
    CVisualOb* last = nullptr;
    for (after->First(); !after->IsDone(); after->Next()) last = after->Current();
    // The same last child before and after means nothing was added, as when a second editor is
    // refused. Outer is then null, the casts below yield null too, and the whole result is empty.
    // A group that was empty and stays empty ends the same way, since both pointers are null.
    p.outer = last == p.outer ? nullptr : last;
    if (auto* strip = dynamic_cast<CPatchSelDecorator*>(p.outer)) p.scroll = strip->panel();
    if (auto* scroll = dynamic_cast<ScrollDecorator*>(p.scroll)) {
        std::unique_ptr<it_visual_ob> inner(scroll->CreateChildIterator());
        inner->First();
        p.frame = inner->IsDone() ? nullptr : inner->Current();
    }
    return p;
}

// A file dialog that answers with a fixed name (empty: cancelled).
class FileDialog : public FxFileServices {
public:
    // The object registers itself, so it must outlive the commands under test. Only one can be
    // active at a time, because the destructor clears the registration altogether.
    FileDialog() { set_fx_file_services(this); }
    ~FileDialog() override { set_fx_file_services(nullptr); }
    // The request is logged before the answer is looked at, so a cancelled dialog is recorded too,
    // for example as "fxb save". A result of 0 leaves the name untouched; 1 means it was filled
    // in.
    int BrowseForFile(std::string& name, const std::string& extension, bool reading) override {
        asked.push_back(extension + (reading ? " open" : " save"));
        if (answer.empty()) return 0;
        name = answer;
        return 1;
    }
    // The tests answer with full paths in a temporary folder, so the name is used just as it was
    // given.
    std::string ResolveFileName(const std::string& name, const std::string&) override { return name; }
    std::string answer;
    std::vector<std::string> asked;
};

// The pixels of a recorder, made before the surface that draws on them.
struct RecorderPixels {
    // A base class and not a member of the recorder: bases are constructed before members and in
    // the order listed, so the buffer exists when SoftwareDC is handed its address. As a member it
    // would be built too late. The 128 x 50 size must match the one passed to SoftwareDC.
    std::vector<uint32_t> recorded_pixels = std::vector<uint32_t>(128 * 50);
};

// Records the texts drawn, with their place and colour, and the polygons.
class TextRecorder : private RecorderPixels, public SoftwareDC {
public:
    TextRecorder() : SoftwareDC(recorded_pixels.data(), 128, 50, false) {}
    // Stores the call and draws nothing. The colour comes last, after " #" and in decimal, so a
    // test can cut it off and compare only text and place.
    void TextAt(int32_t x, int32_t y, const std::string& text) override {
        texts.push_back(text + " @" + std::to_string(x) + "," + std::to_string(y) + " #" +
                        std::to_string(text_colour()));
    }
    // The points come first in drawing order, then the colours in decimal: a green pen 0x00FF00
    // ends up as "pen 65280".
    void Polygon(const KvPoint* points, int count, uint32_t pen, uint32_t brush) override {
        std::string s;
        for (int i = 0; i < count; ++i) s += std::to_string(points[i].x) + "," + std::to_string(points[i].y) + " ";
        polygons.push_back(s + "pen " + std::to_string(pen) + " brush " + std::to_string(brush));
    }
    std::vector<std::string> texts;
    std::vector<std::string> polygons;
};

// Counts the panel windows asked for.
class PanelWindowCount : public Ctl_VST_Plugin {
public:
    PanelWindowCount() : Ctl_VST_Plugin(GetModuleRegistry().FindModule("VST Plugin")) {}
    // Does not call the base method, so no real window is opened.
    void OpenPanelWindow() override { ++opened; }
    int opened = 0;
};

}  // namespace

TEST(VstPluginPanel, TheGenericPanelHasTitlesThenOneRowPerPluginParameterWithoutPrograms) {
    PanelLayer layer;
    // Rows counts the title row as well. A 0 means that no fixed number is expected and only the
    // comparison with the parameter table applies.
    struct Case {
        const char* file;
        size_t rows;
    };
    for (const Case& c : {Case{"test_vst_gain.dll", 3}, Case{"test_vst_shaped.dll", 0}, Case{"", 1}}) {
        auto doc = hosted(c.file);
        size_t plugin_parameters = 0;
        for (parameter_vst* p : doc->parameter_table()) plugin_parameters += p ? 1 : 0;
        // The table also holds the two program entries, which the panel leaves out. For the gain
        // plug-in 4 entries less 2 give 2 parameters, so 3 rows with the titles. An empty table
        // must subtract nothing, or the unsigned count would wrap around.
        plugin_parameters -= doc->parameter_table().empty() ? 0 : 2;  // "Program Name", "Program"
        CControlClient_vst1 panel(doc.get());
        const auto rows = grid_texts(panel);
        ASSERT_EQ(rows.size(), 1 + plugin_parameters) << c.file;
        if (c.rows) {
            EXPECT_EQ(rows.size(), c.rows) << c.file;
        }
        EXPECT_EQ(rows[0], (std::vector<std::string>{"Name", "Value", "Units"}));
        for (size_t r = 1; r < rows.size(); ++r) {
            EXPECT_NE(rows[r][0], "Program");
            EXPECT_NE(rows[r][0], "Program Name");
            EXPECT_EQ(rows[r][1], "<control>") << rows[r][0];
            EXPECT_EQ(rows[r][2], "x") << rows[r][0];
        }
        if (std::string(c.file) == "test_vst_gain.dll") {
            EXPECT_EQ(rows[1][0], "Gain");
            EXPECT_EQ(rows[2][0], "Other");
        }
    }
}

// The name column shows views of the names, so a parameter the plug-in
// renames (announced with updateDisplay) shows its new name; the value
// controls are numbered in order.
TEST(VstPluginPanel, TheGenericPanelsNamesFollowThePluginsRenames) {
    PanelLayer layer;
    auto doc = hosted("test_vst_gain.dll");
    CControlClient_vst1 panel(doc.get());
    // The title row has no control, so numbering starts at 0 in row 1.
    for (const group_item& c : panel.cells())
        if (c.column == 1 && c.row > 0) {
            EXPECT_EQ(c.visual->tab_index(), c.row - 1);
        }
    // Index 1 in the table is row 2 of the grid, because row 0 holds the titles. The plug-in picks
    // this parameter's name by its value: "High" at 0.95, "Other" at 0.5.
    parameter_vst* other = doc->parameter_table()[1];
    const struct {
        float value;
        const char* name;
    } steps[] = {{0.95f, "High"}, {0.5f, "Other"}};
    for (const auto& step : steps) {
        other->set_normalised(step.value);
        // The texts are read again from the same panel, which is never rebuilt, so a label holding
        // a copy of the name would fail here.
        EXPECT_EQ(grid_texts(panel)[2][0], step.name) << step.value;
    }
    EXPECT_EQ(grid_texts(panel)[1][0], "Gain");
}

namespace {

// An application whose GUI thread is the one that made it; the objects
// that ask for an idle pass wait for the test's.
class IdleListApp : public ApplicationLink {
public:
    void ShowHelpTopic(const std::string&) override {}
    // Only notes the object. Nothing here runs the idle pass, so a test can look at the panel
    // between the request and the refresh.
    void RequestRefresh(CDocOb* object) override { listed.push_back(object); }
    void CancelRefresh(CDocOb*) override {}
    bool OnGuiThread() const override { return std::this_thread::get_id() == gui; }
    std::vector<CDocOb*> listed;
    std::thread::id gui = std::this_thread::get_id();
};

// Gives a module under a container an application to ask for idle passes and for the GUI thread;
// the other notifications are dropped.
class IdleListDocument : public DocumentLink {
public:
    void SetModified(bool) override {}
    void Notify(int32_t, CDocOb*) override {}
    void OpenWindow(CDocOb*, int32_t, const std::string&, int32_t) override {}
    ApplicationLink* Application() override { return &app; }
    IdleListApp app;
};

}  // namespace

// A rename the plug-in announces from inside an audio call or from another
// thread reaches the panel at the module's next idle pass, not on that
// thread; on the GUI thread at once.
TEST(VstPluginPanel, ARenameAnnouncedOffTheGuiThreadShowsAtTheNextIdlePass) {
    PanelLayer layer;
    IdleListDocument link;
    CContainer box;
    box.SetDocument(&link);
    // Starts without a plug-in, so that the module already has its parent, and through it the
    // document, when the library is loaded.
    auto doc = hosted("");
    doc->SetParent(&box);
    ASSERT_TRUE(doc->LoadPlugin(test_vst_path("test_vst_gain.dll")));
    CControlClient_vst1 panel(doc.get());
    parameter_vst* other = doc->parameter_table()[1];
    const struct {
        const char* what;
        bool other_thread, audio_call;
        float value;
        const char* name;
    } cases[] = {
        {"an audio call", false, true, 0.95f, "High"},
        {"another thread", true, false, 0.5f, "Other"},
        {"an audio call on another thread", true, true, 0.95f, "High"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = grid_texts(panel)[2][0];
        // The audio scope is made inside the lambda so that it exists on the thread that changes
        // the value and encloses that change. The optional leaves it out for the plain thread
        // case.
        const auto rename = [&] {
            std::optional<AudioCallScope> audio;
            if (c.audio_call) audio.emplace();
            other->set_normalised(c.value);
        };
        // Joining at once means the change is complete before the checks, so an unchanged name is
        // a deferred update and not a thread that has yet to run. The values alternate, so the
        // name differs from the one before in all three cases.
        if (c.other_thread)
            std::thread(rename).join();
        else
            rename();
        EXPECT_EQ(grid_texts(panel)[2][0], before);
        // Listed once, the module stays on the idle list.
        ASSERT_EQ(link.app.listed, (std::vector<CDocOb*>{doc.get()}));
        doc->OnIdleRefresh();
        EXPECT_EQ(grid_texts(panel)[2][0], c.name);
    }
    // On the GUI thread and outside an audio call, the new name must show without OnIdleRefresh.
    other->set_normalised(0.5f);
    EXPECT_EQ(grid_texts(panel)[2][0], "Other");
    // The module belongs to this test and not to the box, so the parent link is removed before
    // either is destroyed.
    doc->SetParent(nullptr);
}

TEST(VstPluginPanel, OpenPanelMakesTheEditorFrameOrTheGenericPanelAndRefusesASecondEditor) {
    PanelLayer layer;
    RecordedBoxes boxes;
    {
        auto gain = hosted("test_vst_gain.dll");
        ListBox group;
        const OpenedPanel p = open_panel(*gain, group);
        ASSERT_TRUE(dynamic_cast<CPatchSelDecorator*>(p.outer));
        ASSERT_TRUE(dynamic_cast<ScrollDecorator*>(p.scroll));
        EXPECT_EQ(dynamic_cast<ScrollDecorator*>(p.scroll)->scroll_mode(), 3);
        EXPECT_TRUE(dynamic_cast<CControlClient_vst1*>(p.frame));
    }
    auto shaped = hosted("test_vst_shaped.dll");
    ListBox group;
    const OpenedPanel p = open_panel(*shaped, group);
    // This plug-in has an editor of its own, so the innermost frame is the editor's and not the
    // generic grid. The sizes below are known before the editor is opened.
    auto* frame = dynamic_cast<CControlClient_vst2*>(p.frame);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetEditorSize(), (KvSize{300, 200}));
    EXPECT_EQ(frame->GetPreferredSize(), (KvSize{300, 200}));
    EXPECT_EQ(frame->GetRect(), (KvRect{0, 0, 300, 200}));
    // No window here: the editor stays closed and another panel may open.
    frame->Open();
    EXPECT_FALSE(shaped->wrapper().editorOpen());
    EXPECT_TRUE(boxes.texts.empty());
    // Opens the editor directly on the wrapper, which stands for a panel that already shows it.
    // The next OpenPanel must add nothing and give exactly one message.
    shaped->wrapper().editOpen(nullptr);
    ListBox second;
    EXPECT_EQ(open_panel(*shaped, second).outer, nullptr);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{kVstPanelTwiceText}));
    shaped->wrapper().editClose();
    // The group that was refused a panel accepts one once the editor is closed, so the refusal
    // leaves nothing behind.
    EXPECT_TRUE(dynamic_cast<CControlClient_vst2*>(open_panel(*shaped, second).frame));
    // A plug-in that gives no rectangle gets a 20 x 20 frame.
    CControlClient_vst2 none(nullptr);
    EXPECT_EQ(none.GetEditorSize(), (KvSize{20, 20}));
}

TEST(VstPluginPanel, TheMenuOffersPanelAndFileItemsOnlyWithAPlugin) {
    struct Case {
        const char* file;
        std::vector<uint32_t> ids;
    };
    // The ids are compared in menu order: the panel item, an entry with id 0, then the four file
    // items. Without a plug-in the menu must stay completely empty.
    for (const Case& c : {Case{"test_vst_gain.dll", {34922, 0, 34909, 34910, 34911, 34912}}, Case{"", {}}}) {
        auto doc = hosted(c.file);
        CMenu menu;
        doc->AddContextMenuItems(&menu, 0, 0, VIEW_STRUCTURE);
        std::vector<uint32_t> ids;
        for (const CMenu::Item& item : menu.items()) ids.push_back(item.id);
        EXPECT_EQ(ids, c.ids) << c.file;
        if (!c.ids.empty()) {
            EXPECT_EQ(menu.items()[0].text, "Panel Edit...");
            EXPECT_EQ(menu.items()[2].text, "Load Bank");
            EXPECT_EQ(menu.items()[5].text, "Save Inst");
        }
    }
}

TEST(VstPluginPanel, BankAndInstrumentCommandsGoThroughTheFileDialogInTheFormOfThePlugin) {
    RecordedBoxes boxes;
    TempFolder folder;
    FileDialog dialog;
    struct Case {
        const char* file;
        int32_t save, load;
        const char* extension;
        const char* magic;  // bytes 8..11 of the file
    };
    // The last column tells the two file forms apart: FxBk and FxCk hold plain parameter values,
    // FBCh and FPCh an opaque chunk that the plug-in writes itself. The module has to choose by
    // plug-in, the command only chooses bank or instrument.
    const Case cases[] = {
        {"test_vst_gain.dll", CMD_VST_SAVE_BANK, CMD_VST_LOAD_BANK, "fxb", "FxBk"},
        {"test_vst_gain.dll", CMD_VST_SAVE_INST, CMD_VST_LOAD_INST, "fxp", "FxCk"},
        {"test_vst_callback.dll", CMD_VST_SAVE_BANK, CMD_VST_LOAD_BANK, "fxb", "FBCh"},
        {"test_vst_callback.dll", CMD_VST_SAVE_INST, CMD_VST_LOAD_INST, "fxp", "FPCh"},
    };
    for (const Case& c : cases) {
        auto doc = hosted(c.file);
        VST_Wrapper& w = doc->wrapper();
        const std::string name = folder.file(std::string("programs.") + c.extension);
        // Cases with the same extension share a file name, so the bank left by the first case
        // would otherwise make the third one's cancelled save look as if it had written a file.
        std::remove(name.c_str());
        // Cancelled: nothing is written, nothing said.
        dialog.answer.clear();
        dialog.asked.clear();
        doc->OnCommand(c.save);
        EXPECT_EQ(dialog.asked, (std::vector<std::string>{std::string(c.extension) + " save"})) << c.file;
        EXPECT_FALSE(std::filesystem::exists(name));
        // The value saved is 0.25, then 0.75 is set before loading. Only a load that really
        // restores the file brings 0.25 back.
        w.setParameter(0, 0.25f);
        dialog.answer = name;
        doc->OnCommand(c.save);
        std::FILE* f = std::fopen(name.c_str(), "rb");
        ASSERT_TRUE(f) << c.file << " " << c.extension;
        char head[12] = {};
        EXPECT_EQ(std::fread(head, 1, sizeof head, f), sizeof head);
        std::fclose(f);
        // The four characters have no terminating zero, so the length is given.
        EXPECT_EQ(std::string(head + 8, 4), c.magic) << c.file;
        w.setParameter(0, 0.75f);
        dialog.asked.clear();
        doc->OnCommand(c.load);
        EXPECT_EQ(dialog.asked, (std::vector<std::string>{std::string(c.extension) + " open"}));
        EXPECT_FLOAT_EQ(w.getParameter(0), 0.25f) << c.file << " " << c.extension;
    }
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    // Without a plug-in the commands do nothing.
    auto none = hosted("");
    dialog.asked.clear();
    for (int32_t id : {CMD_VST_SAVE_BANK, CMD_VST_LOAD_BANK, CMD_VST_SAVE_INST, CMD_VST_LOAD_INST}) none->OnCommand(id);
    EXPECT_TRUE(dialog.asked.empty());
}

TEST(VstPluginPanel, TheBoxShowsTheProgramOrLoadErrorInRed) {
    {
        auto gain = hosted("test_vst_gain.dll");
        gain->wrapper().setProgram(2);
        TextRecorder dc;
        gain->DrawBox(nullptr, dc);
        ASSERT_EQ(dc.texts.size(), 2u);
        // The program number is shown counting from 1 and padded to three places, so program 2
        // appears as "  3". The colour is cut off before comparing.
        EXPECT_EQ(dc.texts[0].substr(0, dc.texts[0].find(" #")), "  3 Program 2 @0,0");
        // "EDIT" ends at x 126, its rectangle is the button.
        const KvRect edit = gain->edit_button();
        // The left edge depends on the width of the drawn text, so it is taken from the button
        // itself; only the right and top edges are fixed.
        EXPECT_EQ(dc.texts[1].substr(0, dc.texts[1].find(" #")), "EDIT @" + std::to_string(edit.left) + ",20");
        EXPECT_EQ(edit.right, 126);
        EXPECT_EQ(edit.top, 20);
        EXPECT_GT(edit.right - edit.left, 8);
        EXPECT_GT(edit.bottom - edit.top, 4);
        EXPECT_EQ(dc.polygons, (std::vector<std::string>{"118,2 126,2 122,6 pen " + std::to_string(0x00FF00) +
                                                         " brush " + std::to_string(0x009B00)}));
        EXPECT_EQ(gain->GetSize(), (KvSize{128, 50}));
    }
    auto none = hosted("");
    TextRecorder dc;
    none->DrawBox(nullptr, dc);
    // The colour has its red in the low byte: 0x0028FF is red 255, green 40, blue 0.
    EXPECT_EQ(dc.texts, (std::vector<std::string>{"LOAD ERROR @0,20 #" + std::to_string(0x0028FF)}));
}

TEST(VstPluginPanel, TheStripsEditButtonOpensThePanelWindowAndItsTriangleTheProgramMenu) {
    gui_test::MenuRecorder menus;
    PanelWindowCount doc;
    ASSERT_TRUE(doc.LoadPlugin(test_vst_path("test_vst_gain.dll")));
    CMyOwnerDrawn box(&doc);
    // Before the strip was painted there is no EDIT button.
    doc.OnBoxClick(&box, {120, 25});
    EXPECT_EQ(doc.opened, 0);
    TextRecorder dc;
    // Painting is what sets the button's rectangle, so it must come before the clicks that aim at
    // it.
    doc.DrawBox(&box, dc);
    const KvRect edit = doc.edit_button();
    struct Case {
        KvPoint point;
        int opened;
        size_t menus;
    };
    // The button's right and bottom edges lie outside it, hence the minus 1. The triangle is hit
    // anywhere in its bounding box, x 118 to 126 and y 2 to 6 with both ends included: 126,6 opens
    // the menu although it lies outside the drawn shape, while 117,4 and 122,7 miss.
    const Case cases[] = {{{edit.left, edit.top}, 1, 0},   {{edit.right - 1, edit.bottom - 1}, 1, 0},
                          {{118, 2}, 0, 1},                {{126, 6}, 0, 1},
                          {{122, 4}, 0, 1},                {{117, 4}, 0, 0},
                          {{122, 7}, 0, 0},                {{10, 40}, 0, 0}};
    for (const Case& c : cases) {
        // One module serves all the points, so both counters start afresh for each click.
        doc.opened = 0;
        menus.menus.clear();
        doc.OnBoxClick(&box, c.point);
        EXPECT_EQ(doc.opened, c.opened) << c.point.x << "," << c.point.y;
        ASSERT_EQ(menus.menus.size(), c.menus) << c.point.x << "," << c.point.y;
        if (!c.menus) continue;
        const auto& items = menus.menus[0];
        ASSERT_EQ(items.size(), static_cast<size_t>(doc.GetProgramCount()));
        for (size_t i = 0; i < items.size(); ++i) {
            // Ids run on from kEnumMenuFirst by program index, which is why the command
            // kEnumMenuFirst + 2 further down selects program 2.
            EXPECT_EQ(items[i].id, static_cast<uint32_t>(kEnumMenuFirst + static_cast<int32_t>(i)));
            EXPECT_EQ(items[i].text, doc.GetProgramNameAt(static_cast<int32_t>(i)));
        }
    }
    // The menu's choice selects the program.
    doc.OnCommand(kEnumMenuFirst + 2);
    EXPECT_EQ(doc.wrapper().getProgram(), 2);
    // Without a plug-in a click does nothing.
    PanelWindowCount none;
    CMyOwnerDrawn empty(&none);
    menus.menus.clear();
    // The same point opened the menu in the loaded module above, so only the absence of a plug-in
    // can account for the empty list.
    none.OnBoxClick(&empty, {122, 4});
    EXPECT_TRUE(menus.menus.empty());
}

}  // namespace vst_plugin_panel_test
