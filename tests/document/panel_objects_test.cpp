// Panel groups, sub panels and tabbed boxes: defaults, parameters, the
// target list and the tabs, and reading them by file version.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/load_version.h"
#include "document/panel_box.h"
#include "document/panel_services.h"
#include "document/portal.h"
#include "document/tab_box.h"
#include "document/text_measure.h"
#include "test_modules.h"
#include "tools/writers/archive_builder.h"
#include "tools/writers/patch_writer.h"

namespace panel_objects_test {

using namespace doc_test;

namespace {

using Notes = std::vector<std::pair<int32_t, intptr_t>>;

// Modules whose run-time class is a container's or a hosted plug-in's, as
// the class names the archive uses; the records are not in the class table.
const SerialClass kContainerClass = {"CContainer", 95, true, nullptr, "CUG"};
const SerialClass kVstPluginClass = {"Ctl_VST_Plugin", 1, false, nullptr, "CUG"};

// The class is handed in, so a module of one registered type can report another run-time class.
// The pointer is kept without a copy, so the SerialClass must outlive the module; the two
// constants above do.
class ModuleOfClass : public CUG {
public:
    ModuleOfClass(Module_Info* type, const SerialClass* cls, const std::string& name) : CUG(type), cls_(cls) {
        SetName(name);
    }
    const SerialClass* GetRuntimeClass() const override { return cls_; }

private:
    const SerialClass* cls_;
};

// Seven pixels a character; records what it was asked.
class FixedPitchMeasure : public TextMeasure {
public:
    // Installed for as long as the object lives. The destructor sets null and does not put back an
    // earlier measure, so two of these must not overlap.
    FixedPitchMeasure() { set_text_measure(this); }
    ~FixedPitchMeasure() override { set_text_measure(nullptr); }
    // Widths come back in the order of the texts, seven for each byte of the string: "TAB1" gives
    // 28. The owner and category of the latest call overwrite those of the one before.
    std::vector<int32_t> TextWidths(CDocOb* owner, const std::string& category,
                                    const std::vector<std::string>& texts) override {
        skin_owner = owner;
        font_category = category;
        std::vector<int32_t> w;
        for (const auto& t : texts) w.push_back(7 * static_cast<int32_t>(t.size()));
        return w;
    }
    CDocOb* skin_owner = nullptr;
    std::string font_category;
};

// Records which panel visual was asked for.
class PanelRecorder : public PanelServices {
public:
    PanelRecorder() { set_panel_services(this); }
    ~PanelRecorder() override { set_panel_services(nullptr); }
    CVisualOb* CreateDefaultControl(generic_parameter&) override { return nullptr; }
    void AddPropertiesPanel(CDocOb&, CVisualOb&) override {}
    CVisualOb* CreatePanelBoxWnd(CPanelBox2& b) override { return made(&b, "frame"); }
    CVisualOb* CreatePortalWnd(CPortal& p) override { return made(&p, "portal"); }
    // The number of tabs is taken at the moment the visual is asked for, which lets a test tell
    // tabs built before the request from tabs built after it.
    CVisualOb* CreateTabBoxWnd(CTabBox& t) override {
        tabs_at_view = t.tabs().size();
        return made(&t, "tabs");
    }
    std::vector<std::pair<CDocOb*, std::string>> made_for;
    size_t tabs_at_view = 0;

private:
    // Returns null after recording, so CreateView has no real visual to pass on and the tests look
    // at made_for instead of its result.
    CVisualOb* made(CDocOb* o, const char* what) {
        made_for.emplace_back(o, what);
        return nullptr;
    }
};

// The iterator is allocated by the call and owned here. Names are kept in iteration order, so the
// comparisons check the order of the parameters as well.
std::vector<std::string> parameter_names(CDocOb& o) {
    std::vector<std::string> names;
    std::unique_ptr<ParameterIterator> it(o.IterateParameters());
    for (it->First(); !it->IsDone(); it->Next()) names.push_back(it->Current()->GetName());
    return names;
}

// The version scope must stay alive while the object is read, since the readers choose their
// fields by it. With left given, it receives the bytes not consumed, and zero shows that the
// reader took exactly the fields written. An archive exception passes through to the caller and
// leaves *left unchanged.
template <class T>
std::unique_ptr<T> read_one(const ArchiveBuilder& b, int32_t version, uint64_t* left = nullptr) {
    LoadVersionScope scope(version);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<T> o(ar.ReadObjectOf<T>());
    if (left) *left = ar.BytesRemaining();
    return o;
}

// Follows the steps of a full load: read, release the objects nobody claimed, then AfterLoad.
// Checks made on the result therefore see the container after both clean-up steps. A null result
// skips AfterLoad.
std::unique_ptr<TestContainerDoc> read_container(const ArchiveBuilder& b, int32_t version) {
    LoadVersionScope scope(version);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<TestContainerDoc> box(ar.ReadObjectOf<TestContainerDoc>());
    ar.DeleteUnclaimed();
    if (box) box->AfterLoad();
    return box;
}

}  // namespace

// ---- panel group ----------------------------------------------------------------

TEST(PanelObjects, PanelGroupDefaultsRectangleAndTitle) {
    // Declared first so that it is destroyed last: the document objects below point to types held
    // by this registry.
    TestTypes types;
    PanelRecorder panel;
    TestContainerDoc box(types["Test Container"]);
    auto* group = static_cast<CPanelBox2*>(box.AddChild(types.registry.CreateModule("Panel Group")));
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GetType(), types["Panel Group"]);
    EXPECT_EQ(group->GetTypeFlags(), 0x80u);
    EXPECT_EQ(group->GetName(), "Group");
    EXPECT_EQ(group->GetRect(VIEW_PANEL), (KvRect{0, 0, 200, 150}));
    EXPECT_EQ(group->GetRect(VIEW_STRUCTURE), KvRect{});
    EXPECT_EQ(parameter_names(*group), std::vector<std::string>{"Title"});

    NoteLog log;
    group->AddListener(&log);
    group->SetRect(VIEW_STRUCTURE, {1, 2, 3, 4});     // not its view: nothing
    group->SetRect(VIEW_PANEL, {0, 0, 200, 150});    // unchanged: nothing
    group->SetRect(VIEW_PANEL, {10, 20, 110, 80});
    EXPECT_EQ(group->GetRect(VIEW_PANEL), (KvRect{10, 20, 110, 80}));
    EXPECT_EQ(group->GetRect(VIEW_STRUCTURE), KvRect{});

    // The "Title" parameter renames: code 10 with null.
    generic_parameter* title = group->FindParameter("Title", false);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->GetDatatype(), DT_TEXT);
    EXPECT_FALSE(title->IsFileName());
    title->SetValueText("Filters");
    EXPECT_EQ(group->GetName(), "Filters");
    EXPECT_EQ(title->GetValueText(), "Filters");
    // Just two notes for three SetRect calls and one rename. The rectangle note carries the view
    // as its argument; an ignored call that still notified would show here as an extra entry.
    EXPECT_EQ(log.seen, (Notes{{NC_RECT, VIEW_PANEL}, {NC_NAME, 0}}));
    group->RemoveListener(&log);

    // The panel visual only.
    EXPECT_EQ(group->CreateView(VIEW_STRUCTURE), nullptr);
    group->CreateView(VIEW_PANEL);
    // A single entry also proves that the request for the structure view never reached the panel
    // services.
    EXPECT_EQ(panel.made_for, (std::vector<std::pair<CDocOb*, std::string>>{{group, "frame"}}));

    group->Delete();
    EXPECT_TRUE(box.children.empty());

    // Destroyed: the parent hears code 16 with it.
    NoteLog box_log;
    box.AddListener(&box_log);
    CDocOb* other = types.registry.CreateModule("Panel Group");
    // The argument is computed while the object still exists, because the pointer may not be used
    // after the delete below.
    const intptr_t other_arg = notify_arg(other);
    // SetParent alone links the child to the box, without AddChild, and that link is enough for
    // the box to send its note when the child is destroyed.
    other->SetParent(&box);
    delete other;
    EXPECT_EQ(box_log.seen, (Notes{{NC_CHILD_GONE, other_arg}}));
    box.RemoveListener(&box_log);
}

// The base fields by version: none up to 40 (the type is "Panel Group"
// whatever the file names), the legacy number, then the type name.
TEST(PanelObjects, PanelGroupReadByVersion) {
    TestTypes types;
    // Neighbours on both sides of each change in the format: 40 and 41, 58 and 59, 78 and 79, with
    // the current version at the end.
    const int32_t versions[] = {40, 41, 58, 59, 78, 79, kCurrentFileVersion};
    for (int32_t v : versions) {
        SCOPED_TRACE(v);
        PatchWriter w(types.registry);
        PatchWriter::PanelBox& pb = w.panel_box();
        pb.title = "Mixer";
        pb.rect = {5, 6, 305, 206};
        // Up to 40 the writer is given a wrong type name on purpose. The group must still come out
        // as "Panel Group", which shows that the type does not depend on what the writer was told.
        pb.type_name = v <= 40 ? "Sub Panel" : "Panel Group";  // not stored up to 40
        ArchiveBuilder b;
        // The builder and the version scope in read_one must get the same number, or fields would
        // be written for one version and read for another.
        b.set_file_version(v);
        w.write(b, pb);
        // Starts at 1 so that the check for zero fails if the reader never sets it.
        uint64_t left = 1;
        auto group = read_one<CPanelBox2>(b, v, &left);
        ASSERT_TRUE(group);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(group->GetType(), types["Panel Group"]);
        EXPECT_EQ(group->GetName(), "Mixer");
        EXPECT_EQ(group->GetRect(VIEW_PANEL), (KvRect{5, 6, 305, 206}));
    }
}

// ---- sub panel ------------------------------------------------------------------

TEST(PanelObjects, SubPanelScrollModeByVersion) {
    TestTypes types;
    // The same stored 2 reads as 3 at versions 50 and 67 but stays 2 at 68. From there on the
    // stored number is taken as it is: 1 at 78 and 0 at the current version.
    struct Case {
        int32_t version;
        int32_t stored;
        int32_t want;
    } cases[] = {{50, 2, 3}, {67, 2, 3}, {68, 2, 2}, {78, 1, 1}, {kCurrentFileVersion, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        PatchWriter w(types.registry);
        PatchWriter::Portal& pp = w.portal();
        pp.target = "Synth";
        pp.rect = {1, 2, 3, 4};
        pp.scroll_mode = c.stored;
        ArchiveBuilder b;
        b.set_file_version(c.version);
        w.write(b, pp);
        uint64_t left = 1;
        auto portal = read_one<CPortal>(b, c.version, &left);
        ASSERT_TRUE(portal);
        EXPECT_EQ(left, 0u);
        EXPECT_EQ(portal->GetType(), types["Sub Panel"]);
        EXPECT_EQ(portal->GetName(), "Synth");
        EXPECT_EQ(portal->GetRect(VIEW_PANEL), (KvRect{1, 2, 3, 4}));
        EXPECT_EQ(portal->GetScrollMode(), c.want);
    }
}

// Two containers and a hosted plug-in among other children: "<none>", then
// their names in children order; entry 2 is the second of them.
TEST(PanelObjects, SubPanelTargetListAndParameters) {
    TestTypes types;
    PanelRecorder panel;
    TestContainerDoc box(types["Test Container"]);
    // Children go in at the front: added last to first.
    box.AddChild(new ModuleOfClass(types["Test Container"], &kContainerClass, "Pads"));  // equal name, later
    box.AddChild(types.registry.CreateModule("Panel Group"));
    // Has the type "Test Osc" like the plain module below, yet only this one appears in the target
    // list: the run-time class decides, not the type.
    auto* synth = static_cast<CUG*>(box.AddChild(new ModuleOfClass(types["Test Osc"], &kVstPluginClass, "Synth")));
    // Added after the other "Pads", so it stands before it among the children and is the one a
    // search by name meets first.
    auto* pads = static_cast<CUG*>(box.AddChild(new ModuleOfClass(types["Test Container"], &kContainerClass, "Pads")));
    box.AddChild(types.make("Test Osc"));  // a plain module: not a target
    auto* drums = static_cast<CUG*>(box.AddChild(new ModuleOfClass(types["Test Container"], &kContainerClass, "Drums")));
    auto* portal = static_cast<CPortal*>(box.AddChild(types.registry.CreateModule("Sub Panel")));
    ASSERT_TRUE(portal);

    EXPECT_EQ(portal->GetName(), "");
    EXPECT_EQ(portal->GetScrollMode(), CPortal::SCROLL_AUTO);
    EXPECT_EQ(portal->GetRect(VIEW_PANEL), (KvRect{0, 0, 200, 150}));
    EXPECT_EQ(portal->FindTarget(), nullptr) << "no target name";
    EXPECT_EQ(portal->GetTargetIndex(), 0) << "no list made yet";
    EXPECT_EQ(parameter_names(*portal), (std::vector<std::string>{"Sub Panel", "Scroll Bars"}));

    generic_parameter* target = portal->FindParameter("Sub Panel", false);
    generic_parameter* scroll = portal->FindParameter("Scroll Bars", false);
    ASSERT_TRUE(target && scroll);
    EXPECT_EQ(target->GetDatatype(), DT_ENUM);
    EXPECT_EQ(target->GetListText(), "<none>,Drums,Pads,Synth,Pads");
    // The list made for the parameter is also kept in the portal, where the index is looked up.
    EXPECT_EQ(portal->target_list(), "<none>,Drums,Pads,Synth,Pads");

    NoteLog log, box_log;
    portal->AddListener(&log);
    box.AddListener(&box_log);
    portal->SetTargetIndex(2);
    EXPECT_EQ(portal->GetName(), "Pads");
    EXPECT_EQ(portal->FindTarget(), pads) << "equal names resolve to the first";
    EXPECT_EQ(target->GetValueText(), "2");
    // One change is told twice: to the portal's own listeners with NC_SUB_PANEL, and to the
    // parent's listeners with NC_STRUCTURE. Both carry the portal as argument.
    EXPECT_EQ(log.seen, (Notes{{NC_SUB_PANEL, notify_arg(portal)}}));
    EXPECT_EQ(box_log.seen, (Notes{{NC_STRUCTURE, notify_arg(portal)}}));

    // A number without an entry changes nothing.
    log.seen.clear();
    box_log.seen.clear();
    // The list has five entries, so valid numbers run from 0 to 4 and 5 is the first one past the
    // end.
    portal->SetTargetIndex(5);
    portal->SetTargetIndex(-1);
    EXPECT_EQ(portal->GetName(), "Pads");
    EXPECT_TRUE(log.seen.empty() && box_log.seen.empty());

    // Through the parameter: the setter (code 48, the parent's 14), then the
    // parameter's code 31.
    NoteLog param_log;
    target->AddListener(&param_log);
    target->SetValueText("1");
    EXPECT_EQ(portal->FindTarget(), drums);
    EXPECT_EQ(log.seen, (Notes{{NC_SUB_PANEL, notify_arg(portal)}}));
    EXPECT_EQ(param_log.seen, (Notes{{NC_VALUE, 0}}));
    // Locals are destroyed in reverse order, so param_log goes before the box that holds the
    // portal and its parameter. It is taken off the parameter first.
    target->RemoveListener(&param_log);
    target->SetValueText("0");
    EXPECT_EQ(portal->GetName(), "<none>");
    EXPECT_EQ(portal->FindTarget(), nullptr);
    EXPECT_EQ(portal->GetTargetIndex(), 0);

    // "Scroll Bars".
    EXPECT_EQ(scroll->GetDatatype(), DT_ENUM);
    EXPECT_EQ(scroll->GetListText(), "Auto,None,Enable");
    scroll->SetValueText("2");
    EXPECT_EQ(portal->GetScrollMode(), CPortal::SCROLL_ENABLE);
    EXPECT_EQ(scroll->GetValueText(), "2");
    // Counted since the log was cleared: target "1", target "0" and the scroll mode make three.
    // The two numbers without an entry added none.
    EXPECT_EQ(box_log.count(NC_STRUCTURE), 3);
    portal->RemoveListener(&log);
    box.RemoveListener(&box_log);

    EXPECT_EQ(portal->CreateView(VIEW_STRUCTURE), nullptr);
    portal->CreateView(VIEW_PANEL);
    EXPECT_EQ(panel.made_for, (std::vector<std::pair<CDocOb*, std::string>>{{portal, "portal"}}));

    // A name that matches no sibling shows nothing.
    portal->SetTargetIndex(3);
    ASSERT_EQ(portal->GetName(), "Synth");
    // The portal holds its target by name, not by pointer, so it does not follow the rename and
    // still looks for "Synth".
    synth->SetName("Lead");
    EXPECT_EQ(portal->FindTarget(), nullptr);
}

// With no parent there are no siblings to list and nobody above to notify, but setters must still
// work and tell the portal's own listeners.
TEST(PanelObjects, SubPanelWithoutParent) {
    TestTypes types;
    std::unique_ptr<CDocOb> o(types.registry.CreateModule("Sub Panel"));
    auto* portal = static_cast<CPortal*>(o.get());
    NoteLog log;
    portal->AddListener(&log);
    portal->SetScrollMode(CPortal::SCROLL_NONE);
    EXPECT_EQ(portal->GetScrollMode(), CPortal::SCROLL_NONE);
    EXPECT_EQ(portal->GetTargetList(), "<none>");
    portal->SetTargetIndex(0);
    EXPECT_EQ(portal->GetName(), "<none>");
    EXPECT_EQ(log.count(NC_SUB_PANEL), 2);
    EXPECT_EQ(portal->FindTarget(), nullptr);
    portal->RemoveListener(&log);
}

// ---- tabbed box -----------------------------------------------------------------

TEST(PanelObjects, TabbedBoxTabsAndTaggedObjects) {
    TestTypes types;
    FixedPitchMeasure measure;
    PanelRecorder panel;
    TestContainerDoc box(types["Test Container"]);
    auto* a = box.AddChild(types.make("Test Osc"));
    auto* b = box.AddChild(types.make("Test Gain"));
    auto* c = box.AddChild(types.registry.CreateModule("Panel Group"));
    auto* tabs = static_cast<CTabBox*>(box.AddChild(types.registry.CreateModule("Tabbed Box")));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->GetType(), types["Tabbed Box"]);
    EXPECT_EQ(tabs->GetName(), "");
    EXPECT_EQ(tabs->GetTabList(), "TAB1,TAB2");
    EXPECT_TRUE(tabs->tabs().empty()) << "built with its view";
    EXPECT_EQ(parameter_names(*tabs), std::vector<std::string>{"Tab List"});

    // The view rebuilds the tabs first: each as wide as its text + 6.
    EXPECT_EQ(tabs->CreateView(VIEW_STRUCTURE), nullptr);
    EXPECT_TRUE(tabs->tabs().empty());
    tabs->CreateView(VIEW_PANEL);
    // Taken inside CreateTabBoxWnd, so 2 shows that the tabs were already built when the visual
    // was requested.
    EXPECT_EQ(panel.tabs_at_view, 2u);
    ASSERT_EQ(tabs->tabs().size(), 2u);
    EXPECT_EQ(tabs->tabs()[0].text, "TAB1");
    EXPECT_EQ(tabs->tabs()[1].text, "TAB2");
    // Four characters at seven pixels plus a padding of 6 gives 34.
    EXPECT_EQ(tabs->tabs()[0].width, 4 * 7 + 6);
    // The measure is asked on behalf of the container, not of the tabbed box itself.
    EXPECT_EQ(measure.skin_owner, &box);
    EXPECT_EQ(measure.font_category, "tabbox");

    tabs->AddTaggedObject(a, 0);
    tabs->AddTaggedObject(b, 1);
    // Tab 2 does not exist yet, as the two tabs are 0 and 1. The record is accepted unchanged and
    // becomes valid once the list grows to three entries.
    tabs->AddTaggedObject(c, 2);
    ASSERT_TRUE(tabs->FindTaggedObject(b));
    EXPECT_EQ(tabs->FindTaggedObject(b)->tab, 1);
    EXPECT_EQ(tabs->FindTaggedObject(tabs), nullptr);

    // Three tabs to one: objects on tab 1 or 2 move to tab 0; the parent
    // hears code 14.
    NoteLog box_log;
    box.AddListener(&box_log);
    generic_parameter* list = tabs->FindParameter("Tab List", false);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->GetDatatype(), DT_TEXT);
    list->SetValueText("Osc,Filter,Amp");
    EXPECT_EQ(tabs->tabs().size(), 3u);
    // Growing the list leaves the records alone; only a tab number past the last tab is moved.
    EXPECT_EQ(tabs->FindTaggedObject(c)->tab, 2);
    list->SetValueText("Main");
    EXPECT_EQ(list->GetValueText(), "Main");
    ASSERT_EQ(tabs->tabs().size(), 1u);
    EXPECT_EQ(tabs->tabs()[0].width, 4 * 7 + 6);
    // The numbers were 0, 1 and 2. With one tab left the highest valid number is 0, so all three
    // end there.
    for (CDocOb* o : {a, b, c}) EXPECT_EQ(tabs->FindTaggedObject(o)->tab, 0);
    EXPECT_EQ(box_log.count(NC_STRUCTURE), 2);
    box.RemoveListener(&box_log);

    // No entries: no tabs, every record on tab -1.
    tabs->SetTabList("");
    EXPECT_TRUE(tabs->tabs().empty());
    // Matches the same limit of count minus one: with no tabs it is -1, which stands for no tab at
    // all.
    for (CDocOb* o : {a, b, c}) EXPECT_EQ(tabs->FindTaggedObject(o)->tab, -1);

    // A range list is bounded.
    tabs->SetTabList("range 1,2000000000");
    // The text asks for two billion entries. The build stops at kMaxTabs, so a short string cannot
    // make the box create a huge number of tabs.
    EXPECT_EQ(tabs->tabs().size(), CTabBox::kMaxTabs);
    EXPECT_EQ(tabs->tabs()[0].text, "1");

    tabs->RemoveTaggedObject(b);
    EXPECT_EQ(tabs->FindTaggedObject(b), nullptr);
    EXPECT_EQ(tabs->tagged_objects().size(), 2u);

    // Deleting: code 43 with null to its own listeners, then the base.
    NoteLog log;
    tabs->AddListener(&log);
    tabs->Delete();
    // Must hold before the two entries are indexed below. It asks for at least two, leaving room
    // for further notes after them.
    ASSERT_GE(log.seen.size(), 2u);
    EXPECT_EQ(log.seen[0], (std::pair<int32_t, intptr_t>{NC_TABBOX_DELETED, 0}));
    EXPECT_EQ(log.seen[1], (std::pair<int32_t, intptr_t>{NC_DELETED, notify_arg(tabs)}));
    // The tagged objects are siblings that the box refers to but does not own, so deleting it
    // leaves all three in the container.
    EXPECT_EQ(box.children.size(), 3u);
}

// No measure is installed here, so the text counts as zero wide and the padding remains.
// RebuildTabs is called directly because no view is created to trigger it.
TEST(PanelObjects, TabbedBoxWithoutMeasureHasPaddingOnly) {
    TestTypes types;
    std::unique_ptr<CDocOb> o(types.registry.CreateModule("Tabbed Box"));
    auto* tabs = static_cast<CTabBox*>(o.get());
    tabs->RebuildTabs();
    ASSERT_EQ(tabs->tabs().size(), 2u);
    EXPECT_EQ(tabs->tabs()[1].width, CTabBox::kTabPadding);
}

// The tagged objects of a stored tabbed box: siblings met first in its list
// or before it, other objects passed over; by version.
TEST(PanelObjects, TabbedBoxReadInsideAContainer) {
    TestTypes types;
    for (int32_t v : {40, 41, 78, kCurrentFileVersion}) {
        SCOPED_TRACE(v);
        PatchWriter w(types.registry);
        auto& box = w.module("Test Container");
        box.class_name = "TestContainerDoc";
        auto& osc = w.module("Test Osc");
        auto& orphan = w.module("Test Gain");  // tagged, but no container holds it
        auto& group = w.panel_box();
        auto& tb = w.tab_box();
        tb.tab_list = "One,Two,Three";
        tb.rect = {10, 10, 90, 90};
        // Four entries are written: two siblings, one object without a container and one object of
        // another class. Two records should survive the load.
        tb.tag(osc, 2).tag(group, 0).tag(orphan, 1).tag_foreign([](ArchiveBuilder& b) {
            b.object("CStringArray");
            b.strings({"not", "a", "document object"});
        });
        ArchiveBuilder b;
        b.set_file_version(v);
        w.write(b, box);
        // The number of children comes before the children themselves and must match the three
        // writes that follow.
        b.i32(3);
        w.write(b, group);
        w.write(b, tb);   // writes osc and the orphan inside its list
        w.write(b, osc);  // a back reference
        auto c = read_container(b, v);
        ASSERT_TRUE(c);
        ASSERT_EQ(c->children.size(), 3u);
        // Children go in at the front while reading, so the file order of group, tabs, osc becomes
        // osc, tabs, group. The tabs stay at index 1, osc is at 0 and the group at 2.
        auto* tabs = dynamic_cast<CTabBox*>(c->children[1]);
        ASSERT_TRUE(tabs);
        // At version 40 the type falls back to "Panel Group" although the object is a CTabBox, as
        // the cast above confirms.
        EXPECT_EQ(tabs->GetType(), types[v <= 40 ? "Panel Group" : "Tabbed Box"]);
        EXPECT_EQ(tabs->GetTabList(), "One,Two,Three");
        EXPECT_EQ(tabs->GetRect(VIEW_PANEL), (KvRect{10, 10, 90, 90}));
        ASSERT_EQ(tabs->tagged_objects().size(), 2u) << "the orphan's record is dropped after load";
        EXPECT_EQ(tabs->tagged_objects()[0]->object, c->children[0]);
        EXPECT_EQ(tabs->tagged_objects()[0]->tab, 2);
        EXPECT_EQ(tabs->tagged_objects()[1]->object, c->children[2]);
        EXPECT_EQ(tabs->tagged_objects()[1]->tab, 0);
        // The oscillator is first read inside the tab list, but its parent is the container, which
        // gets it through the back reference.
        EXPECT_EQ(tabs->FindTaggedObject(c->children[0])->object->GetParent(), c.get());
    }
}

// ---- damaged input ----------------------------------------------------------------

TEST(PanelObjects, DamagedInputIsAnArchiveError) {
    TestTypes types;
    PatchWriter w(types.registry);
    auto& pb = w.panel_box();
    auto& pp = w.portal();
    auto& osc = w.module("Test Osc");
    auto& tb = w.tab_box();
    tb.tag(osc, 1);
    auto& open_list = w.tab_box();  // no null at the end of its list
    open_list.tag(pb, 0);
    open_list.end_with_null = false;

    struct Case {
        const char* name;
        std::function<void(ArchiveBuilder&)> write;
        std::function<void(const ArchiveBuilder&)> read;
    };
    const auto read_box = [](const ArchiveBuilder& b) { read_one<CPanelBox2>(b, kCurrentFileVersion); };
    const auto read_portal = [](const ArchiveBuilder& b) { read_one<CPortal>(b, kCurrentFileVersion); };
    const auto read_tabs = [](const ArchiveBuilder& b) { read_one<CTabBox>(b, kCurrentFileVersion); };
    const Case cases[] = {
        {"panel group", [&](ArchiveBuilder& b) { w.write(b, pb); }, read_box},
        {"sub panel", [&](ArchiveBuilder& b) { w.write(b, pp); }, read_portal},
        {"tabbed box", [&](ArchiveBuilder& b) { w.write(b, tb); }, read_tabs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The writer remembers the objects it has written and puts a back reference for a repeat,
        // so it must be reset before each new archive.
        w.start_archive();
        ArchiveBuilder whole;
        c.write(whole);
        // The complete bytes must read without error first; otherwise the failures below could not
        // be put down to the cut.
        ASSERT_NO_THROW(c.read(whole));
        // Every cut short of the end.
        for (size_t n = 1; n < whole.size(); ++n) {
            // Holds the first n bytes, with n running from 1 to one less than the whole, so the
            // end falls between fields as well as inside them.
            ArchiveBuilder cut;
            cut.raw(whole.bytes().data(), n);
            try {
                c.read(cut);
                ADD_FAILURE() << "no error at " << n << " bytes";
            } catch (const CArchiveException& e) {
                // The cause matters as much as the throw: a cut must be reported as a missing end,
                // not as some other kind of bad data.
                EXPECT_EQ(e.cause(), CArchiveException::endOfFile) << n << " bytes";
            }
        }
    }

    // A list of tagged objects without its end.
    w.start_archive();
    ArchiveBuilder b;
    // After the last entry the reader looks for another one, since only a null ends the list, and
    // runs into the end of the bytes.
    w.write(b, open_list);
    try {
        read_tabs(b);
        ADD_FAILURE() << "no error";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.cause(), CArchiveException::endOfFile);
    }

    // A tagged reference to an object not read yet.
    ArchiveBuilder bad;
    // Built by hand field by field: class, base fields, tab list, rectangle, then a reference to
    // number 40, far above the number of objects read so far. It must be refused, not treated as
    // null.
    bad.object("CTabBox");
    bad.doc_ob(DocObFields("Tabbed Box"));
    bad.text("A,B").rect(0, 0, 1, 1).ref(40);
    try {
        read_tabs(bad);
        ADD_FAILURE() << "no error";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.cause(), CArchiveException::badIndex);
    }

    // Never stored.
    std::vector<uint8_t> sink;
    // An archive over a byte vector stores, while one over a source loads. Serialize can therefore
    // be tried in the storing direction here.
    CArchive store(sink);
    // The casts give the braced list a single element type, which the loop needs to deduce it.
    // Each object passes to a unique_ptr in its turn, so it is freed even though Serialize throws.
    for (CDocOb* o : {static_cast<CDocOb*>(new CPanelBox2), static_cast<CDocOb*>(new CPortal),
                      static_cast<CDocOb*>(new CTabBox)}) {
        std::unique_ptr<CDocOb> own(o);
        try {
            o->Serialize(store);
            ADD_FAILURE() << "stored";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.cause(), CArchiveException::writeOnly);
        }
    }
}

}  // namespace panel_objects_test
