/*
 * Exercises CDocOb: how its stored fields are read under different file versions, and how
 * selection, help, the properties window, deletion and the bare class's defaults behave. The
 * archive tests build bytes with ArchiveBuilder, announce the same version through
 * LoadVersionScope and read back through CArchive. Type lookups go through a Types object, which
 * is the global resolver while it lives, so tests declare it before the objects that point at its
 * entries. Requests to the document climb from an object to its THolder parent, which answers with
 * a FakeDocument that records them.
 */
#include "document/doc_ob.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

#include "document/archive/collections.h"
#include "document/cug.h"
#include "document/load_version.h"
#include "document/module_info.h"
#include "document/module_type_resolver.h"
#include "document/panel_services.h"
#include "tools/writers/archive_builder.h"

namespace doc_ob_test {

namespace {

// A document object with a name and rectangles of its own.
class TDocOb : public CDocOb {
    KV_DECLARE_SERIAL(TDocOb)
public:
    explicit TDocOb(Module_Info* type = nullptr) : CDocOb(type) {}
    std::string GetName() override { return name; }
    void SetName(const std::string& n) override { name = n; }
    // Indexing the map inserts an empty rectangle for a view that was never set, so such a view
    // reads as KvRect{}; MoveToKeepsTheSize relies on this for the panel view.
    KvRect GetRect(int32_t view) override { return rects[view]; }
    void SetRect(int32_t view, const KvRect& r) override { rects[view] = r; }
    // A count rather than a flag, so that CreateByTypeName can show that the hook ran exactly
    // once.
    void OnCreated() override { ++created_hooks; }
    // The document factory handed to Module_Info; the caller owns the new object.
    static CDocOb* Create(Module_Info* type) { return new TDocOb(type); }

    std::string name;
    std::map<int32_t, KvRect> rects;
    int created_hooks = 0;
};
// Makes the class known to the archive reader under its own name, which is how a record begun with
// b.object("TDocOb") comes back as a TDocOb.
KV_IMPLEMENT_SERIAL(TDocOb, CDocOb, 1, false)

class FakeApp : public ApplicationLink {
public:
    void ShowHelpTopic(const std::string& anchor) override { help.push_back(anchor); }
    void RequestRefresh(CDocOb* o) override { refresh.push_back(o); }
    void CancelRefresh(CDocOb* o) override { cancelled.push_back(o); }
    std::vector<std::string> help;
    std::vector<CDocOb*> refresh, cancelled;
};

class FakeDocument : public DocumentLink {
public:
    // Counts the calls that pass true; a call with false leaves the number as it is.
    void SetModified(bool m) override { modified += m ? 1 : 0; }
    // Keeps the bare pointer. For NC_DELETED the object is being destroyed, so a test may compare
    // the stored address but must not follow it.
    void Notify(int32_t code, CDocOb* o) override { notes.push_back({code, o}); }
    void OpenWindow(CDocOb* o, int32_t kind, const std::string& title, int32_t pos) override {
        windows.push_back({o, kind, title, pos});
    }
    ApplicationLink* Application() override { return &app; }

    struct Window {
        CDocOb* object;
        int32_t kind;
        std::string title;
        int32_t position;
    };
    int modified = 0;
    std::vector<std::pair<int32_t, CDocOb*>> notes;
    std::vector<Window> windows;
    FakeApp app;
};

// A holder of children in the place of a container.
class THolder : public CDocOb {
public:
    // Each child leaves the list before it is deleted, so the list holds no dying object while
    // that child's destructor runs. A dying child also reports to the document through this
    // holder, so a test must declare its FakeDocument before the holder.
    ~THolder() override {
        while (!children.empty()) {
            CDocOb* c = children.back();
            children.pop_back();
            delete c;
        }
    }
    // Takes ownership: a child still in the list when the holder dies is deleted with it.
    CDocOb* Add(CDocOb* child) {
        child->SetParent(this);
        children.push_back(child);
        return child;
    }
    // Hands ownership back to the caller instead of deleting. The child's parent link is left
    // alone, so a child that is deleted next can still reach the document.
    CDocOb* RemoveChild(CDocOb* child) override {
        std::erase(children, child);
        ++removed;
        return child;
    }
    // The false makes these plain, non-exclusive changes. The excepted child is skipped because it
    // is the one that is to stay selected.
    void SelectChildren(bool selected, CDocOb* except) override {
        for (CDocOb* c : children)
            if (c != except) c->SetSelected(selected, false);
    }
    // Without a document of its own the holder falls back to the base lookup, so holders can be
    // nested.
    DocumentLink* GetDocument() override { return document ? document : CDocOb::GetDocument(); }

    std::vector<CDocOb*> children;
    DocumentLink* document = nullptr;
    int removed = 0;
};

class Log : public Notifiable {
public:
    // Records code and argument in order of arrival and ignores the sender, so one Log should
    // listen to one object if the source matters.
    void OnNotify(Notifier*, int32_t code, intptr_t arg) override { seen.push_back({code, arg}); }
    int count(int32_t code) const {
        int n = 0;
        for (const auto& s : seen) n += s.first == code;
        return n;
    }
    std::vector<std::pair<int32_t, intptr_t>> seen;
};

// A few module types, found by name and by legacy number.
class Types : public ModuleTypeResolver {
public:
    // The entries differ on purpose: "VCA" (13) and "Step Sequencer" (44) tell a number lookup
    // from a name lookup, "Oscillator" has 0 as a real legacy number, and "8 Stage Env" has no
    // document factory. The resolver is set last, when the table is complete.
    Types() {
        add(new Module_Info("VCA", "", 0, 0, &TDocOb::Create, nullptr, 0x100, "", 13));
        add(new Module_Info("Step Sequencer", "", 0, 0, &TDocOb::Create, nullptr, 0x180, "", 44));
        add(new Module_Info("Oscillator", "", 32819, 32820, &TDocOb::Create, nullptr, 0x100, "", 0));
        add(new Module_Info("8 Stage Env", "", 32823, 0, nullptr, nullptr, 0x100, "", 52));
        add(new Module_Info("", "", 0, 0, &TDocOb::Create, nullptr, 0, "", 10));
        set_module_type_resolver(this);
    }
    // Clears the global pointer before the table goes. It sets null rather than an earlier
    // resolver, so two Types objects must not be alive at the same time.
    ~Types() override { set_module_type_resolver(nullptr); }
    Module_Info* FindModule(const std::string& name) override {
        const auto it = types_.find(name);
        return it == types_.end() ? nullptr : it->second.get();
    }
    // Scans in name order and returns the first match, so legacy numbers have to stay unique in
    // the table. A number that no entry has gives an empty name.
    std::string NameForLegacyId(int32_t id) override {
        for (const auto& [name, info] : types_)
            if (info->GetLegacyId() == id) return name;
        return {};
    }
    // Unlike indexing a map, this inserts nothing: an unknown name gives null.
    Module_Info* operator[](const std::string& name) { return FindModule(name); }

private:
    // The map owns the Module_Info. Adding a second one under the same name would delete the first
    // and leave pointers to it dangling.
    void add(Module_Info* info) { types_[info->GetName()].reset(info); }
    std::map<std::string, std::unique_ptr<Module_Info>> types_;
};

// Written right behind an object. A reader that stops short or runs over finds other bytes here
// instead of this value.
constexpr int32_t kMarker = 0x55AA1234;

}  // namespace

// Scopes nest like a stack: 60, then 7, then back to 60, then the current version. The last part
// leaves a scope by an exception, so the restoring has to happen in the destructor.
TEST(LoadVersion, ScopeSetsAndRestores) {
    EXPECT_EQ(get_load_version(), kCurrentFileVersion);
    {
        LoadVersionScope outer(60);
        EXPECT_EQ(get_load_version(), 60);
        {
            LoadVersionScope inner(7);
            EXPECT_EQ(get_load_version(), 7);
        }
        EXPECT_EQ(get_load_version(), 60);
    }
    EXPECT_EQ(get_load_version(), kCurrentFileVersion);
    try {
        LoadVersionScope failing(40);
        throw std::runtime_error("read failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(get_load_version(), kCurrentFileVersion) << "restored when a read ends with an error";
}

// The versions sit on both sides of each change in the type's source: 7 and 8, where a type first
// appears, and 78 and 79, where the name takes over from the number. With number 13 and the text
// "Step Sequencer", version 78 gives "VCA" and 79 gives "Step Sequencer".
TEST(DocOb, StoredFieldsByFileVersion) {
    Types types;
    // The legacy number names "VCA", the text "Step Sequencer": which one the
    // object ends with tells which field the version reads.
    struct Case {
        int32_t version;
        const char* type;  // null: no type
    } cases[] = {
        {1, nullptr}, {7, nullptr}, {8, "VCA"}, {36, "VCA"}, {58, "VCA"}, {59, "VCA"},
        {60, "VCA"}, {78, "VCA"}, {79, "Step Sequencer"}, {80, "Step Sequencer"},
        {94994, "Step Sequencer"},
    };
    for (const auto& c : cases) {
        ArchiveBuilder b;
        // Sets the layout that the builder writes. The reader learns the version separately, from
        // the LoadVersionScope below, and the two must agree or the fields are read at the wrong
        // places.
        b.set_file_version(c.version);
        b.object("TDocOb");
        b.doc_ob(DocObFields("Step Sequencer", 13));
        b.i32(kMarker);

        LoadVersionScope scope(c.version);
        MemorySource src(b.bytes().data(), b.size());
        CArchive ar(src);
        std::unique_ptr<TDocOb> ob(ar.ReadObjectOf<TDocOb>());
        ASSERT_TRUE(ob) << c.version;
        EXPECT_EQ(ob->GetType(), c.type ? types[c.type] : nullptr) << c.version;
        EXPECT_EQ(ar.ReadInt(), kMarker) << c.version << ": every stored field read, no more";
        EXPECT_EQ(ar.BytesRemaining(), 0u);
        EXPECT_EQ(ob->GetParent(), nullptr);
        EXPECT_FALSE(ob->IsSelected());
    }
}

TEST(DocOb, LegacyNumbersAndNames) {
    Types types;
    Module_Info* vca = types["VCA"];
    struct Case {
        int32_t version;
        int32_t legacy;
        const char* name;
        Module_Info* want;
    } cases[] = {
        {60, -1, "", vca},                  // negative: the type it was made with stays
        {60, -7, "", vca},
        {60, 44, "", types["Step Sequencer"]},
        {60, 0, "", types["Oscillator"]},
        {60, 88, "", types[""]},            // no type has it: the empty-named type
        {94994, 0, "No Such Module", nullptr},
        {94994, 0, "vca", nullptr},         // names match exactly
        {94994, 0, "", types[""]},
    };
    for (const auto& c : cases) {
        ArchiveBuilder b;
        b.set_file_version(c.version);
        b.doc_ob(DocObFields(c.name, c.legacy));
        LoadVersionScope scope(c.version);
        MemorySource src(b.bytes().data(), b.size());
        CArchive ar(src);
        // Starts with a type already set, so that keeping it (negative number), replacing it (44)
        // and clearing it (unknown name) give different results. Serialize is called directly,
        // which is why no class record is written in front of the fields.
        TDocOb ob(vca);
        ob.Serialize(ar);
        EXPECT_EQ(ob.GetType(), c.want) << c.version << " " << c.legacy << " " << c.name;
    }
}

TEST(DocOb, OldParentReference) {
    Types types;
    // Version 40: the fields end with a reference; a back reference to an
    // object read before and a new object written in its place both work.
    ArchiveBuilder b;
    b.set_file_version(40);
    // The builder returns the number under which this object can be referred to later; the second
    // object stores it as its parent.
    const int first = b.object("TDocOb");
    b.doc_ob(DocObFields("", 13));
    b.object("TDocOb");
    b.doc_ob(DocObFields("", 44).parent(first));
    b.object("TDocOb");
    // The nested object carries 44 while the outer one carries 13, so the type check on d would
    // notice if the fields of the two were mixed up.
    b.doc_ob(DocObFields("", 13).parent_object([](ArchiveBuilder& w) {
        w.object("TDocOb");  // a new object in the parent slot
        w.doc_ob(DocObFields("", 44));
    }));

    LoadVersionScope scope(40);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<CDocOb> a(read_doc_ob(ar));
    bool created = false;
    std::unique_ptr<CDocOb> c(read_doc_ob(ar, &created));
    EXPECT_TRUE(created);
    EXPECT_EQ(c->GetType(), types["Step Sequencer"]);
    EXPECT_EQ(c->GetParent(), nullptr) << "the stored reference is dropped";
    std::unique_ptr<CDocOb> d;
    // The third object is read with operator>> instead of read_doc_ob, so both ways of reading
    // meet a filled parent slot. Nobody owns the raw pointer until d takes it.
    CDocOb* raw = nullptr;
    ar >> raw;
    d.reset(raw);
    EXPECT_EQ(d->GetType(), types["VCA"]);
    EXPECT_EQ(ar.BytesRemaining(), 0u);
    // The object that stood in the parent slot belongs to d and goes with it.
}

// Reads every proper prefix of the bytes, from none at all to one byte short; each has to end with
// endOfFile, whichever field the cut falls in. The full length is read after the loop, to show
// that the bytes themselves are good.
TEST(DocOb, TruncatedArchivesFailCleanly) {
    Types types;
    for (int32_t version : {5, 40, 60, 94994}) {
        ArchiveBuilder b;
        b.set_file_version(version);
        b.object("TDocOb");
        // Old files: the parent slot holds a whole new object.
        b.doc_ob(DocObFields("VCA", 13).parent_object([](ArchiveBuilder& w) {
            w.object("TDocOb");
            w.doc_ob(DocObFields("VCA", 13));
        }));
        const std::vector<uint8_t>& full = b.bytes();
        LoadVersionScope scope(version);
        for (size_t cut = 0; cut < full.size(); ++cut) {
            MemorySource src(full.data(), cut);
            CArchive ar(src);
            // Starts afresh for each cut, so that the cause of an earlier round cannot satisfy the
            // check.
            int cause = 0;
            try {
                std::unique_ptr<CDocOb> ob(read_doc_ob(ar));
            } catch (const CArchiveException& e) {
                cause = e.cause();
            }
            EXPECT_EQ(cause, CArchiveException::endOfFile) << version << " cut at " << cut;
        }
        MemorySource src(full.data(), full.size());
        CArchive ar(src);
        std::unique_ptr<CDocOb> ob(read_doc_ob(ar));
        // Of the four versions, 5 lies before the first one that stores a type, so its object ends
        // with none.
        EXPECT_EQ(ob->GetType(), version > 7 ? types["VCA"] : nullptr);
        EXPECT_EQ(ar.BytesRemaining(), 0u);
    }
}

TEST(DocOb, ArchiveRefusals) {
    // Storing a document object is refused with the write-only error.
    std::vector<uint8_t> sink;
    // An archive made over a vector stores; the ones made over a MemorySource load.
    CArchive store(sink);
    TDocOb ob;
    int cause = 0;
    try {
        ob.Serialize(store);
    } catch (const CArchiveException& e) {
        cause = e.cause();
    }
    EXPECT_EQ(cause, CArchiveException::writeOnly);
    // The refusal comes before a single byte is written.
    EXPECT_TRUE(sink.empty());

    // A reference to another class is refused.
    ArchiveBuilder b;
    // CStringArray is a class that archives can hold, but it does not derive from CDocOb; the
    // refusal concerns the kind of object, not an unknown name.
    b.object("CStringArray");
    b.strings({"x"});
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    cause = 0;
    try {
        std::unique_ptr<CDocOb> d(read_doc_ob(ar));
    } catch (const CArchiveException& e) {
        cause = e.cause();
    }
    EXPECT_EQ(cause, CArchiveException::badClass);

    // The base itself is never made by the reader.
    ArchiveBuilder c;
    c.object("CDocOb");
    c.text("VCA");
    MemorySource src2(c.bytes().data(), c.size());
    CArchive ar2(src2);
    cause = 0;
    try {
        std::unique_ptr<CDocOb> d(read_doc_ob(ar2));
    } catch (const CArchiveException& e) {
        cause = e.cause();
    }
    EXPECT_EQ(cause, CArchiveException::badClass);
}

// The second identical call is silent, so the count stays at 1. The argument carries the new
// state, 1 for selected and 0 for not.
TEST(DocOb, SelectionNotifiesOnlyChanges) {
    TDocOb ob;
    Log log;
    ob.AddListener(&log);
    ob.SetSelected(true, false);
    ob.SetSelected(true, false);
    EXPECT_EQ(log.count(NC_SELECTION), 1);
    EXPECT_EQ(log.seen.back().second, 1);
    ob.SetSelected(false, false);
    EXPECT_EQ(log.count(NC_SELECTION), 2);
    EXPECT_EQ(log.seen.back().second, 0);
    // The log is declared after ob and so dies first; left registered, it would be a dangling
    // listener when ob announces its own end.
    ob.RemoveListener(&log);
}

TEST(DocOb, ExclusiveSelection) {
    THolder holder;
    CDocOb* kids[3];
    for (auto& k : kids) {
        k = holder.Add(new TDocOb);
        k->SetSelected(true, false);
    }
    // This child is selected already, so its own state does not change, yet the others must still
    // be deselected: the shortcut for unchanged state must not skip that step.
    kids[1]->SetSelected(true, true);
    EXPECT_FALSE(kids[0]->IsSelected());
    EXPECT_TRUE(kids[1]->IsSelected());
    EXPECT_FALSE(kids[2]->IsSelected());
}

// Selecting the outermost holder counts for an object two levels below it, while that object's own
// flag stays false.
TEST(DocOb, InSelectionThroughTheParent) {
    THolder outer;
    auto* inner = new THolder;
    outer.Add(inner);
    CDocOb* module = inner->Add(new TDocOb);
    EXPECT_FALSE(module->IsInSelection());
    outer.SetSelected(true, false);
    EXPECT_FALSE(module->IsSelected());
    EXPECT_TRUE(module->IsInSelection());
}

// The direct call and the menu command lead to the same request, hence two entries. The anchor is
// built from the type name with blanks turned into underscores: "Step Sequencer" becomes
// "mod_Step_Sequencer".
TEST(DocOb, HelpAnchor) {
    Types types;
    FakeDocument doc;
    THolder holder;
    holder.document = &doc;
    CDocOb* seq = holder.Add(new TDocOb(types["Step Sequencer"]));
    seq->ShowHelp();
    seq->OnCommand(CMD_HELP);
    ASSERT_EQ(doc.app.help.size(), 2u);
    EXPECT_EQ(doc.app.help[0], "Modules.htm#mod_Step_Sequencer");
    // Without a type or a document there is nothing to show.
    holder.Add(new TDocOb)->ShowHelp();
    // This one has a type but no parent to reach a document through; the object before it has the
    // document but no type. Neither adds to the two requests.
    TDocOb loose(types["VCA"]);
    loose.ShowHelp();
    EXPECT_EQ(doc.app.help.size(), 2u);
}

// The title is the type's display name alone when the object's name equals it; otherwise the
// object's name follows in quotes, as in "VCA 'Amp 2'".
TEST(DocOb, PropertiesWindowTitle) {
    Types types;
    FakeDocument doc;
    THolder holder;
    holder.document = &doc;
    struct Case {
        const char* type;
        const char* name;
        const char* title;
    } cases[] = {
        {"VCA", "VCA", "VCA"},
        {"VCA", "Amp 2", "VCA 'Amp 2'"},
        {"Oscillator", "Oscillator", "Oscillator"},  // display name from the string table
        {"8 Stage Env", "", "8 Stage Env ''"},     // no string: the type name
    };
    for (const auto& c : cases) {
        auto* ob = static_cast<TDocOb*>(holder.Add(new TDocOb(types[c.type])));
        ob->name = c.name;
        ob->OnCommand(CMD_PROPERTIES);
        ASSERT_FALSE(doc.windows.empty());
        EXPECT_EQ(doc.windows.back().object, ob);
        EXPECT_EQ(doc.windows.back().kind, VIEW_PROPERTIES);
        EXPECT_EQ(doc.windows.back().title, c.title);
    }
    const size_t before = doc.windows.size();
    holder.children.front()->OnCommand(34913);  // not a document command
    EXPECT_EQ(doc.windows.size(), before);
}

TEST(DocOb, DeleteAndDestroy) {
    FakeDocument doc;
    THolder holder;
    holder.document = &doc;
    CDocOb* ob = holder.Add(new TDocOb);
    holder.Add(new TDocOb);
    Log log;
    ob->AddListener(&log);
    // Deletes the object itself, so ob is no more than an address from here on; the checks below
    // compare it and never follow it.
    ob->Delete();
    // Its listeners heard code 18 with the object, then code 8 as it died.
    ASSERT_EQ(log.seen.size(), 2u);
    EXPECT_EQ(log.seen[0].first, NC_DELETED);
    EXPECT_EQ(log.seen[0].second, notify_arg(ob));
    EXPECT_EQ(log.seen[1].first, NC_GOING_AWAY);
    // The object was taken out of its parent once, and the sibling stayed.
    EXPECT_EQ(holder.removed, 1);
    EXPECT_EQ(holder.children.size(), 1u);
    EXPECT_EQ(doc.modified, 1);
    ASSERT_EQ(doc.notes.size(), 1u) << "the document hears of the destruction";
    EXPECT_EQ(doc.notes[0].first, NC_DELETED);
    EXPECT_EQ(doc.notes[0].second, ob);

    // A plain destruction tells the document too, but nothing is modified.
    CDocOb* other = holder.children.back();
    // Taken off the list by hand, because a plain delete does not have the test remove it from the
    // holder, whose destructor would then delete it a second time.
    holder.children.pop_back();
    delete other;
    EXPECT_EQ(doc.notes.size(), 2u);
    EXPECT_EQ(doc.modified, 1);
}

TEST(DocOb, DocumentServicesReachTheApplication) {
    FakeDocument doc;
    THolder holder;
    holder.document = &doc;
    CDocOb* ob = holder.Add(new TDocOb);
    // The object has no document itself; the answer comes from its parent.
    EXPECT_EQ(ob->GetDocument(), &doc);
    ob->SetDocumentModified();
    EXPECT_EQ(doc.modified, 1);
    ob->RequestRefresh();
    ob->CancelRefresh();
    EXPECT_EQ(doc.app.refresh, std::vector<CDocOb*>{ob});
    EXPECT_EQ(doc.app.cancelled, std::vector<CDocOb*>{ob});

    TDocOb loose;  // no parent, no document: nothing happens
    EXPECT_EQ(loose.GetDocument(), nullptr);
    loose.SetDocumentModified();
    loose.RequestRefresh();
    loose.OpenPropertiesWindow();
    EXPECT_EQ(doc.modified, 1);
}

TEST(DocOb, BaseDefaults) {
    Types types;
    TDocOb typed(types["Step Sequencer"]);
    // The flags come from the type's entry in Types; without a type they are 0.
    EXPECT_EQ(typed.GetTypeFlags(), 0x180u);
    CDocOb plain;
    EXPECT_EQ(plain.GetTypeFlags(), 0u);
    EXPECT_EQ(plain.GetName(), "");
    EXPECT_EQ(plain.GetRect(VIEW_STRUCTURE), KvRect{});
    EXPECT_EQ(plain.GetViewWindowRect(VIEW_PANEL), KvRect{});
    EXPECT_EQ(plain.GetViewOrigin(VIEW_PANEL), KvPoint{});
    EXPECT_EQ(plain.CreateView(VIEW_PANEL), nullptr);
    EXPECT_FALSE(plain.OnIdleRefresh());
    EXPECT_EQ(plain.RemoveChild(&typed), nullptr);
    EXPECT_EQ(plain.FindParameter("Title", false), nullptr);
    // Even without parameters the result is a real iterator, which is done right after First, so
    // callers can loop without a null check. The caller owns it.
    std::unique_ptr<ParameterIterator> it(plain.IterateParameters());
    it->First();
    EXPECT_TRUE(it->IsDone());
    feature_info info;
    EXPECT_FALSE(plain.DescribeFeature(0, info));
    EXPECT_TRUE(plain.IsKindOf(KV_CLASS(CDocOb)));
    EXPECT_TRUE(typed.IsKindOf(KV_CLASS(CDocOb)));
    EXPECT_STREQ(typed.GetRuntimeClass()->name, "TDocOb");
}

namespace {
class PanelProbe : public PanelServices {
public:
    CVisualOb* CreateDefaultControl(generic_parameter&) override { return nullptr; }
    void AddPropertiesPanel(CDocOb& o, CVisualOb& g) override {
        object = &o;
        group = &g;
    }
    CDocOb* object = nullptr;
    CVisualOb* group = nullptr;
};
}  // namespace

TEST(DocOb, PropertiesPanelComesFromThePanelLayer) {
    TDocOb ob;
    // PanelProbe does no more than store the group's address, so any distinct address will do for
    // the comparison.
    int fake_group = 0;
    CVisualOb& group = *reinterpret_cast<CVisualOb*>(&fake_group);
    ob.AddPropertiesPanel(group);  // no panel layer: nothing
    PanelProbe panel;
    set_panel_services(&panel);
    ob.AddPropertiesPanel(group);
    // The global pointer is cleared before the probe goes out of scope, so later tests start
    // without a panel layer.
    set_panel_services(nullptr);
    EXPECT_EQ(panel.object, &ob);
    EXPECT_EQ(panel.group, &group);
}

TEST(DocOb, MoveToKeepsTheSize) {
    TDocOb ob;
    ob.SetRect(VIEW_STRUCTURE, {10, 20, 60, 45});
    ob.MoveTo(100, 5, VIEW_STRUCTURE);
    // The rectangle is 50 wide and 25 high, so with its corner at (100, 5) it ends at 100 + 50 =
    // 150 and 5 + 25 = 30. The panel rectangle stays empty because a move concerns one view.
    EXPECT_EQ(ob.GetRect(VIEW_STRUCTURE), (KvRect{100, 5, 150, 30}));
    EXPECT_EQ(ob.GetRect(VIEW_PANEL), KvRect{});
}

// Creation looks the name up through the resolver, calls the type's factory and then the OnCreated
// hook once. A name that the resolver does not know gives null.
TEST(DocOb, CreateByTypeName) {
    Types types;
    std::unique_ptr<CDocOb> vca(CDocOb::CreateByTypeName("VCA"));
    ASSERT_TRUE(vca);
    EXPECT_EQ(vca->GetType(), types["VCA"]);
    EXPECT_EQ(static_cast<TDocOb*>(vca.get())->created_hooks, 1);
    EXPECT_EQ(CDocOb::CreateByTypeName("Nothing"), nullptr);
    // A type registered without a document factory makes plain modules.
    std::unique_ptr<CDocOb> env(CDocOb::CreateByTypeName("8 Stage Env"));
    ASSERT_TRUE(env);
    EXPECT_TRUE(dynamic_cast<CUG*>(env.get()));
    EXPECT_EQ(env->GetType(), types["8 Stage Env"]);
}

}  // namespace doc_ob_test
