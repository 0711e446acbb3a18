/*
 * Tests the registry that finds module types by name or old number and also keeps the list of
 * module files and the folders for file types. Tests that register, remove or scan use a registry
 * of their own, so they leave the shared one from GetModuleRegistry alone; the golden snapshot and
 * string table tests read that one. Where messages matter, the recorder is made before the
 * registry, since building it could already report. Pin definitions are turned into text and
 * compared with a stored golden text, which guards their order.
 */
#include "document/module_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "document/cug.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "test_modules.h"
#include "tests/support/temp_folder.h"

namespace module_registry_test {

using namespace doc_test;

namespace {

// A row starts with the old number, type name, flags and document maker, and may end with the
// string ids of the display name and the category: ADSR has 32821 and 32820, which read "ADSR" and
// "Waveform". Rows 10 and 88 share the empty name, so eight rows make seven entries.
const BuiltInModuleRow kRows[] = {
    {2, "ADSR", 0x100, document_of<CUG>, nullptr, 32821, 32820},
    {10, "", 0, document_of<CUG>, nullptr},
    {13, "VCA", 0x100, document_of<CUG>, nullptr},
    {50, "8 Stage Env", 0x100, document_of<CUG>, nullptr, 32823, 32820},
    {88, "", 0, document_of<CUG>, nullptr},
    {94, "VST Input", 0x8, document_of<CUG>, nullptr},
    {113, "Plugin", 0x100, document_of<CUG>, nullptr, 513, 32829},
    {117, "Delay2", 0x100, document_of<CUG>, nullptr, 517, 317},
};

// A module library whose module id is the library's name in upper case;
// "broken" libraries do not load (the loader says so, as the real one does).
class FakeLibraries : public ModuleLibraryLoader {
public:
    // Returns a new Module_Info that passes to the caller, or null after showing a message. It
    // keeps the legacy id handed in, so a test can see which number the registry chose.
    Module_Info* LoadModuleLibrary(const std::string& path, const std::string& name, const std::string& category,
                                   uint32_t flags, int32_t legacy_id) override {
        // Recorded before the outcome is known, so failed loads count too.
        loads.push_back(path);
        if (name == "broken") {
            show_message_box("can't load " + path);
            return nullptr;
        }
        std::string id = name;
        // toupper is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast to unsigned char.
        for (char& c : id) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // VCA is already in kRows, so this library loads but cannot be registered.
        if (name == "dup") id = "VCA";
        return new Module_Info(id, category, 0, 0, nullptr, nullptr, flags, "", legacy_id);
    }
    std::vector<std::string> loads;
};

// These words are part of the golden text, so changing one means changing that file. An unknown
// value gives "?" and so shows up as a difference.
const char* direction_word(int32_t d) {
    switch (d) {
        case DR_IN: return "in";
        case DR_OUT: return "out";
        case DR_CONTAINER_IO: return "io";
        case DR_PARAMETER: return "setting";
        default: return "?";
    }
}

// DT_FSAMPLE reads "audio" and DT_FLOAT reads "float", which keeps the two apart in the snapshot.
const char* datatype_word(int32_t t) {
    switch (t) {
        case DT_ENUM: return "enum";
        case DT_TEXT: return "text";
        case DT_MIDI: return "midi";
        case DT_DOUBLE: return "double";
        case DT_BOOL: return "bool";
        case DT_FSAMPLE: return "audio";
        case DT_FLOAT: return "float";
        default: return "?";
    }
}

std::string hex(uint32_t v) {
    // The 0x, eight digits and the end mark take 11 characters at most, so 16 hold any 32-bit
    // value.
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// One block per type: its record, then one line per pin definition.
std::string pin_snapshot(const ModuleRegistry& registry) {
    std::ostringstream s;
    for (Module_Info* t : registry.Types()) {
        s << "type \"" << t->GetName() << "\" legacy " << t->GetLegacyId() << " flags " << hex(t->GetFlags())
          << " display \"" << t->GetDisplayName() << "\"\n";
        // The index restarts for each type and makes the position part of the text, so swapping
        // two different pins changes both of their lines.
        int i = 0;
        for (const InterfaceObject& d : t->pin_definitions()) {
            s << "  " << i++ << " \"" << d.get_name() << "\" " << direction_word(d.get_direction()) << ' '
              << datatype_word(d.get_datatype()) << " flags " << hex(d.get_flags()) << " default \""
              << d.get_default() << "\" list \"" << d.get_list() << "\"\n";
        }
    }
    return s.str();
}

std::string golden_path() {
    // The environment variable wins over the macro of the same name, so a built test can run
    // against a source tree in another place.
    const char* root = std::getenv("KV_SOURCE_DIR");
    return std::string(root ? root : KV_SOURCE_DIR) + "/tests/document/module_pins.txt";
}

// The golden text without comment and blank lines.
std::string read_golden(const std::string& path) {
    std::ifstream in(path);
    std::string line, out;
    while (std::getline(in, line)) {
        // getline leaves the carriage return of Windows line ends. It goes first, so that a line
        // holding nothing else counts as blank.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // Each kept line gets a line end, even if the last one in the file had none. A file that
        // cannot be opened gives an empty text.
        out += line + "\n";
    }
    return out;
}

}  // namespace

TEST(ModuleRegistry, FindModuleByNameLegacyNumberAndDisplayName) {
    MessageRecorder messages;
    ModuleRegistry r(kRows);
    EXPECT_TRUE(messages.texts.empty()) << "the second empty name is dropped without a message";
    EXPECT_EQ(r.EntryCount(), 7);
    Module_Info* adsr = r.FindModule("ADSR");
    Module_Info* empty = r.FindModule("");
    ASSERT_TRUE(adsr && empty);
    EXPECT_EQ(empty->GetLegacyId(), 10) << "the first registration stays";
    // BI plus a number looks up the old number. The prefix is case-sensitive and reading stops at
    // the first non-digit, so BI02x means 2. An unknown number has the empty name, which is
    // registered here, so BI999, BI88 with its dropped row, bare BI and a number too large for 32
    // bits all give that entry. A plain unknown name gives null.
    struct Case {
        const char* name;
        Module_Info* want;
    } cases[] = {
        {"ADSR", adsr},          {"BI2", adsr},           {"bi2", nullptr},
        {"BI88", empty},         {"BI999", empty},        {"BI", empty},
        {"BI02x", adsr},         {"vca", nullptr},        {"VCA", r.FindModule("VCA")},
        {"BI113", r.FindModule("Plugin")}, {"BI117", r.FindModule("Delay2")}, {"Nothing", nullptr},
        {"BI99999999999", empty},
    };
    for (const Case& c : cases) EXPECT_EQ(r.FindModule(c.name), c.want) << c.name;
    EXPECT_EQ(r.NameForLegacyId(13), "VCA");
    EXPECT_EQ(r.NameForLegacyId(77), "");
    EXPECT_EQ(adsr->GetDisplayName(), "ADSR") << "string 32821";
    EXPECT_EQ(adsr->GetCategory(), "Waveform");
    // An id without a string differs from no id at all: the first gives an empty display name, the
    // second the type name.
    EXPECT_EQ(r.FindModule("8 Stage Env")->GetDisplayName(), "") << "32823 has no string";
    EXPECT_EQ(r.FindModule("VST Input")->GetDisplayName(), "VST Input") << "no text id: the type name";
    EXPECT_EQ(r.FindModule("Plugin")->GetDisplayName(), "");
}

TEST(ModuleRegistry, DuplicateRegistrationKeepsTheFirst) {
    MessageRecorder messages;
    ModuleRegistry r(kRows);
    Module_Info* first = r.FindModule("VCA");
    // The result is true for a refused duplicate as well; the refusal shows in the message and the
    // unchanged count.
    EXPECT_TRUE(r.RegisterModule(new Module_Info("VCA", "", 0, 0, nullptr, nullptr, 0x8, "", 999)));
    ASSERT_EQ(messages.texts, std::vector<std::string>{"RegisterModule Error. Module found twice. VCA"});
    EXPECT_EQ(r.FindModule("VCA"), first);
    EXPECT_EQ(r.EntryCount(), 7);
    // Same legacy number on two types: the first in name order answers.
    r.RegisterModule(new Module_Info("AAA", "", 0, 0, nullptr, nullptr, 0, "", 13));
    EXPECT_EQ(r.NameForLegacyId(13), "AAA");
}

TEST(ModuleRegistry, RegistrationLearnsPinsAndCreatesModules) {
    TestTypes types;
    Module_Info* gain = types["Test Gain"];
    ASSERT_TRUE(gain);
    ASSERT_EQ(gain->pin_definitions().size(), 4u) << "the engine object declared its pins once";
    EXPECT_EQ(gain->pin_definitions()[3].get_name(), "Out");
    EXPECT_TRUE(types["Line"]->pin_definitions().empty()) << "no engine object: no pins";
    // CreateModule hands the object to the caller, who must delete it.
    auto* list = static_cast<TestListDoc*>(types.registry.CreateModule("Test List"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->created_hooks, 1) << "the creation hook ran";
    EXPECT_EQ(list->GetType(), types["Test List"]);
    delete list;
    EXPECT_EQ(types.registry.CreateModule("Missing"), nullptr);
    // 500 is the old number of Test Gain, so creation accepts BI names too and gives a module with
    // its four pins.
    std::unique_ptr<CDocOb> plain(types.registry.CreateModule("BI500"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(static_cast<CUG*>(plain.get())->PlugCount(), 4);
}

TEST(ModuleRegistry, FileTypesAndFolders) {
    ModuleRegistry r(kRows);
    // The folders derive from this path: wav files belong beside the plug-in, dll and kvp files in
    // a sub folder named after it without the extension.
    r.SetPluginFilePath("C:\\Plugins\\My Synth.dll");
    r.InitFileTypes("ignored");
    EXPECT_EQ(r.GetFileType(0).display_name, "default");
    EXPECT_EQ(r.GetFileType(9).display_name, "Embeddable Files");
    EXPECT_EQ(r.FolderForExtension("FXB").display_name, "VST Bank");
    // Compared by address: an unknown extension gives entry 0 itself, not a copy.
    EXPECT_EQ(&r.FolderForExtension("xyz"), &r.GetFileType(0));
    EXPECT_EQ(r.FolderForExtension("wav").folder, "C:\\Plugins\\");
    EXPECT_EQ(r.FolderForExtension("dll").folder, "C:\\Plugins\\My Synth\\");
    EXPECT_EQ(r.DefaultFolderFor("KVP"), "C:\\Plugins\\My Synth\\");
}

// Module files: listed patches and plug-ins; module libraries registered,
// or deleted and reported once when their id is taken or they do not load.
TEST(ModuleRegistry, ModuleFilesAndLibraries) {
    MessageRecorder messages;
    ModuleRegistry r(kRows);
    FakeLibraries libs;
    // A listed file is stored as category, backslash and file name, so an empty category leaves a
    // leading backslash. The extension decides: kv1 and DLL are listed, txt is passed over.
    r.AddModuleFile("", "a.kv1", "x\\a.kv1");
    r.AddModuleFile("Fx", "b.DLL", "x\\b.DLL");
    r.AddModuleFile("", "c.txt", "x\\c.txt");
    EXPECT_EQ(r.ModuleFiles(), (std::vector<std::string>{"\\a.kv1", "Fx\\b.DLL"}));
    r.AddModuleFile("", "lib.kvp", "x\\lib.kvp");
    EXPECT_EQ(messages.texts.size(), 1u) << "no loader: the library cannot be loaded";

    r.SetModuleLibraryLoader(&libs);
    messages.texts.clear();
    // Seven here: kRows makes seven entries, and neither listed files nor the failed library add
    // one. LIB therefore gets legacy id 7.
    const int before = r.EntryCount();
    // The same path failed above with no loader set, yet it loads now, so that attempt must not
    // mark the library as met.
    r.AddModuleFile("Cat", "lib.kvp", "x\\lib.kvp");
    ASSERT_TRUE(r.FindModule("LIB"));
    EXPECT_EQ(r.FindModule("LIB")->GetLegacyId(), before) << "the entry count at that moment";
    EXPECT_EQ(r.FindModule("LIB")->GetFlags(), 0x100u);
    // dup loads but its id is taken, so the registry reports it; broken is reported by the loader,
    // and the registry must not add a second message.
    r.AddModuleFile("", "dup.kvp", "x\\dup.kvp");
    r.AddModuleFile("", "broken.kvp", "x\\broken.kvp");
    EXPECT_EQ(r.EntryCount(), before + 1);
    ASSERT_EQ(messages.texts.size(), 2u) << "each failed library reported once";
    EXPECT_NE(messages.texts[0].find("x\\dup.kvp"), std::string::npos);
    EXPECT_NE(messages.texts[1].find("x\\broken.kvp"), std::string::npos);
    EXPECT_EQ(r.FindModule("VCA")->GetFlags(), 0x100u) << "the library with a taken id was not added";

    // A library met before (a second plug-in instance scans and extracts
    // the same files) is neither loaded nor reported again.
    const size_t loads = libs.loads.size();
    messages.texts.clear();
    // X\LIB.kvp must match x\lib.kvp in spite of its case, and broken.kvp must be remembered
    // although it never loaded.
    r.AddModuleFile("Cat", "lib.kvp", "X\\LIB.kvp");
    r.AddModuleFile("", "broken.kvp", "x\\broken.kvp");
    EXPECT_EQ(libs.loads.size(), loads);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(r.EntryCount(), before + 1);

    r.RemoveFilesOfType("kv1");
    EXPECT_EQ(r.ModuleFiles(), std::vector<std::string>{"Fx\\b.DLL"});
    // b.DLL stays when dll is asked for, unlike in ScanFolder, which finds warm.KV1 when asked for
    // kv1.
    r.RemoveFilesOfType("dll");
    EXPECT_EQ(r.ModuleFiles().size(), 1u) << "the extension is compared as it is written";
}

TEST(ModuleRegistry, ScanFolderWalksSubFolders) {
    TempFolder tmp;
    const std::filesystem::path& root = tmp.path();
    std::filesystem::create_directories(root / "Synths" / "Pads");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // scan.
    std::ofstream(root / "top.kv1") << "x";
    std::ofstream(root / "Synths" / "Pads" / "warm.KV1") << "x";
    std::ofstream(root / "Synths" / "skip.txt") << "x";
    ModuleRegistry r(kRows);
    r.ScanFolder(root.string() + "\\", "kv1", "");
    std::vector<std::string> files = r.ModuleFiles();
    // Directory order is not fixed, so the list is sorted first. S (0x53) comes before the
    // backslash (0x5C), which puts \top.kv1 last.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"Synths\\Pads\\warm.KV1", "\\top.kv1"}));
}

// The plug-in's start-up lists the VST 2 plug-ins of its folder anew; other
// instances read the list meanwhile, so the files of the type are replaced
// in one step.
TEST(ModuleRegistry, RescanReplacesTheFilesOfOneType) {
    TempFolder tmp;
    const std::filesystem::path& root = tmp.path();
    std::filesystem::create_directories(root / "fx");
    std::ofstream(root / "new.dll") << "x";
    std::ofstream(root / "fx" / "deep.DLL") << "x";
    std::ofstream(root / "song.kv1") << "x";
    ModuleRegistry r(kRows);
    // Listed but not in the folder, so the rescan must drop it. keep.kv1 is not there either but
    // has another type and stays, while song.kv1 is there and must not be picked up.
    r.AddModuleFile("", "old.dll", "x\\old.dll");
    r.AddModuleFile("", "keep.kv1", "x\\keep.kv1");
    r.RescanFilesOfType(root.string() + "\\", "dll");
    std::vector<std::string> files = r.ModuleFiles();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"\\keep.kv1", "\\new.dll", "fx\\deep.DLL"}));
}

// The file types are published once per plug-in path and never changed:
// an entry read before a new path still reads its folder.
TEST(ModuleRegistry, FileTypesStayAsPublished) {
    ModuleRegistry r(kRows);
    EXPECT_EQ(r.GetFileType(1).display_name, "") << "nothing before InitFileTypes";
    r.SetPluginFilePath("C:\\A\\One.dll");
    r.InitFileTypes();
    // A reference into the published table, held across the later calls; the checks below need it
    // to stay valid and unchanged.
    const FileType& first = r.FolderForExtension("wav");
    r.InitFileTypes();
    r.SetPluginFilePath("C:\\A\\One.dll");
    EXPECT_EQ(&r.FolderForExtension("wav"), &first) << "the same path publishes nothing new";
    // A new path publishes new entries without another InitFileTypes call. The older ones must
    // stay alive, or first would dangle.
    r.SetPluginFilePath("D:\\B\\Two.dll");
    EXPECT_EQ(first.folder, "C:\\A\\");
    EXPECT_EQ(r.FolderForExtension("wav").folder, "D:\\B\\");
    EXPECT_EQ(r.FolderForExtension("dll").folder, "D:\\B\\Two\\");
}

// Pin order is a file format: every registered type's pins against the
// golden text. A new type adds its block to tests/document/module_pins.txt.
TEST(ModuleRegistry, PinDefinitionSnapshot) {
    const std::string actual = pin_snapshot(GetModuleRegistry());
    const std::string golden = read_golden(golden_path());
    // Stops here with the path, instead of printing the whole snapshot as a difference when the
    // file cannot be read.
    ASSERT_FALSE(golden.empty()) << "no golden text at " << golden_path();
    if (actual != golden) {
        // Written to the working directory. It has no comment lines, so copying it over the golden
        // file would lose any that are there.
        std::ofstream("module_pins.actual.txt") << actual;
        ADD_FAILURE() << "the registered pin definitions differ from " << golden_path()
                      << " (written: module_pins.actual.txt)\n--- expected\n"
                      << golden << "--- actual\n"
                      << actual;
    }
}

// The string table holds four texts; the panel objects' ids (and the
// category 32829) have none, so their display names and categories are
// empty, not their type names.
TEST(ModuleRegistry, DisplayNamesFromTheStringTable) {
    const struct {
        int32_t id;
        const char* text;
    } strings[] = {{32819, "Oscillator"}, {32820, "Waveform"}, {32821, "ADSR"}, {32822, "Phase Dist Osc"},
                   {32826, ""},           {32827, ""},         {520, ""},       {32829, ""}};
    for (const auto& c : strings) EXPECT_EQ(module_type_string(c.id), c.text) << c.id;
    ModuleRegistry& r = GetModuleRegistry();
    for (const char* name : {"Image", "Tinted Image", "Control Group"}) {
        Module_Info* type = r.FindModule(name);
        ASSERT_NE(type, nullptr) << name;
        EXPECT_EQ(type->GetDisplayName(), "") << name;
        EXPECT_EQ(type->GetCategory(), "") << name;
    }
    // The counter-check with ids that have texts: a lookup that gave nothing but empty strings
    // would pass the loop above.
    EXPECT_EQ(r.FindModule("Oscillator")->GetDisplayName(), "Oscillator");
    EXPECT_EQ(r.FindModule("Oscillator")->GetCategory(), "Waveform");
    EXPECT_EQ(r.FindModule("Phase Dist Osc")->GetDisplayName(), "Phase Dist Osc");
}

// The snapshot text shows every field of a definition.
TEST(ModuleRegistry, SnapshotFormat) {
    TestTypes types;
    const std::string s = pin_snapshot(types.registry);
    // Searched for within the whole text, so other test types may come before or after this block.
    EXPECT_NE(s.find("type \"Test Gain\" legacy 500 flags 0x100 display \"Test Gain\"\n"
                     "  0 \"Signal\" in audio flags 0x1 default \"0\" list \"\"\n"
                     "  1 \"Gain\" in audio flags 0x1 default \"5\" list \"10,0,10,0\"\n"
                     "  2 \"Mode\" setting enum flags 0x0 default \"0\" list \"Soft,Hard\"\n"
                     "  3 \"Out\" out audio flags 0x0 default \"\" list \"\"\n"),
              std::string::npos)
        << s;
}

}  // namespace module_registry_test
