/*
 * Exercises how the plug-in completes file names, finds files embedded in a document, extracts
 * module libraries from it and runs the file dialogs. Most tests build a PluginTree, which puts a
 * plug-in file in a temporary folder and joins a registry, a fake dialog and a recording loader to
 * one application_files object. A test then hands over a list of embedded files or sets the
 * dialog's answer, and checks the result on disk, in the registry and in the recorded calls. The
 * last test covers the plug-in folder and string lookups, which go through the process-wide
 * plug-in module instead.
 */
#include "plugin/application_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <utility>

#include "common/paths.h"
#include "document/module_registry.h"
#include "plugin/plugin_library.h"
#include "tests/app/app_fakes.h"
#include "tests/support/failing_file_seam.h"
#include "tests/support/temp_folder.h"

namespace application_files_test {

namespace fs = std::filesystem;

namespace {

// A missing file reads as an empty string, so comparing the result with non-empty text also proves
// that the file exists.
std::string slurp(const std::string& path) {
    std::ifstream in(host_path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes the file at the end of the statement, so a time stamp set afterwards
// is not disturbed by a late write. It makes no folders: the parent must already exist.
void write_file(const std::string& path, const std::string& content) {
    std::ofstream(host_path(path), std::ios::binary) << content;
}

std::unique_ptr<imbedded_file> embedded(const std::string& name, const std::string& content) {
    auto f = std::make_unique<imbedded_file>();
    f->assign(name, std::vector<uint8_t>(content.begin(), content.end()));
    return f;
}

// A text with embedded '\0' characters, all of the literal but its end.
template <size_t N>
std::string nul_text(const char (&s)[N]) {
    // N counts the literal's closing '\0', which is dropped, while the ones written out are kept.
    // "All Files (*.*)\0*.*\0\0" has N = 22 and gives 21 characters, the last two of them '\0'.
    // Building the string from a plain pointer would stop after "All Files (*.*)".
    return std::string(s, N - 1);
}

// Going back to the start first makes the result independent of earlier reads, so a test may call
// this twice on one file. The string is cut to what Read returned, so a short read shows up as a
// difference.
std::string read_all(CFile& f) {
    std::string s(static_cast<size_t>(f.GetLength()), '\0');
    f.Seek(0, CFile::begin);
    s.resize(f.Read(s.data(), s.size()));
    return s;
}

// Builds an empty module under the name it is given instead of loading a library, which lets a
// test look the module up in the registry. The paths show which files went through the loader and
// how often.
class RecordingLoader : public ModuleLibraryLoader {
public:
    Module_Info* LoadModuleLibrary(const std::string& full_path, const std::string& name, const std::string&,
                                   uint32_t flags, int32_t legacy_id) override {
        paths.push_back(full_path);
        return new Module_Info(name, "", 0, 0, nullptr, nullptr, flags, "", legacy_id);
    }
    std::vector<std::string> paths;
};

// A plug-in "My Synth.dll" in a temporary folder, a registry that knows it,
// and the services over them.
struct PluginTree {
    // The files object holds on to the registry, module and dialog, so those members must be
    // declared before it: members are built in declaration order and destroyed in reverse. The
    // empty span leaves out the built-in table. The path is set and the plug-in file written
    // before the registry is told of them, and the file must exist because extraction reads its
    // time.
    PluginTree() : registry(std::span<const BuiltInModuleRow>{}), files(registry, module, dialog) {
        module.path = root.slash() + "My Synth.dll";
        write_file(module.path, "plug-in");
        registry.SetPluginFilePath(module.path);
        registry.InitFileTypes();
        registry.SetModuleLibraryLoader(&loader);
    }
    // Where extracted libraries go, as the file system spells it.
    std::string library_folder() const { return host_path(registry.DefaultFolderFor("dll")); }
    // Extraction compares the copies on disk with this file's time, so a test can fix the age of
    // each side.
    void set_plugin_time(fs::file_time_type t) { fs::last_write_time(host_path(module.path), t); }

    TempFolder root;
    FakePluginModule module;
    FakeFileDialog dialog;
    RecordingLoader loader;
    ModuleRegistry registry;
    application_files files;
};

}  // namespace

TEST(ResolveFileName, CompletesAndPlacesNames) {
    PluginTree t;
    const std::string plain = t.registry.DefaultFolderFor("wav");
    const std::string libs = t.registry.DefaultFolderFor("dll");
    // If the two folders were the same, the cases about which extension picks the folder would
    // pass without showing anything.
    ASSERT_NE(plain, libs);
    // A name keeps an extension it already has, and the given one is added only when there is
    // none. The folder is then chosen by the final extension: "kit\\mod" with "kvp" becomes
    // "kit\\mod.kvp" and lands in the library folder. The last two rows are the edges: an empty
    // name still gets folder and extension, and the closing dot of "take." counts as an extension
    // that is empty, so nothing is added and the folder is the one for "".
    struct Case {
        const char* name;
        const char* extension;
        std::string expected;
    } cases[] = {
        {"drum", "wav", plain + "drum.wav"},
        {"C:\\Samples\\drum", "wav", "C:\\Samples\\drum.wav"},
        {"C:\\Samples\\drum.wav", "mid", "C:\\Samples\\drum.wav"},
        {"filter.dll", "wav", libs + "filter.dll"},    // its own extension picks the folder
        {"kit\\mod", "kvp", libs + "kit\\mod.kvp"},
        {"\\\\server\\share\\drum", "wav", "\\\\server\\share\\drum.wav"},  // network paths are absolute
        {"\\samples\\drum.wav", "wav", "\\samples\\drum.wav"},             // so is a rooted path
        {"sub.d\\drum", "wav", plain + "sub.d\\drum.wav"},  // a dot in a folder is not an extension
        {"old.kit\\lib", "dll", libs + "old.kit\\lib.dll"},
        {"", "wav", plain + ".wav"},
        {"take.", "wav", t.registry.DefaultFolderFor("") + "take."},
    };
    for (const Case& c : cases) EXPECT_EQ(t.files.ResolveFileName(c.name, c.extension), c.expected) << c.name;
}

TEST(OpenEmbeddedOrDiskFile, DiskFirstThenEmbeddedByFileName) {
    PluginTree t;
    // The same name is also put in the embedded list with other content, so what is read shows
    // which source won.
    write_file(t.registry.DefaultFolderFor("wav") + "drum.wav", "on disk");
    application_files::file_list list;
    list.push_back(embedded("Samples\\Kick.WAV", "first kick"));
    list.push_back(embedded("drum.wav", "embedded drum"));
    list.push_back(embedded("other\\KICK.wav", "second kick"));
    list.push_back(embedded("..\\..\\Snare.wav", "snare"));
    // This call is how the object takes over the embedded files. The list holds no libraries, so
    // nothing is written to disk.
    ASSERT_TRUE(t.files.ExtractModuleDlls(list));

    auto disk = t.files.OpenEmbeddedOrDiskFile("drum", "wav", CFile::modeRead | CFile::typeBinary);
    ASSERT_TRUE(disk);
    EXPECT_EQ(read_all(*disk), "on disk");

    auto kick = t.files.OpenEmbeddedOrDiskFile("kick.wav", "wav", CFile::modeRead | CFile::shareDenyNone);
    ASSERT_TRUE(kick) << "found among the embedded files without regard to case";
    EXPECT_EQ(read_all(*kick), "first kick") << "the first match in list order";
    // The path reported is the embedded name as stored, not the name that was asked for.
    EXPECT_EQ(kick->GetFilePath(), "Samples\\Kick.WAV");
    EXPECT_EQ(kick->Write("x", 1), 0u) << "read-only";
    // The content is read again because a return of 0 from Write would not by itself show that the
    // bytes were left alone.
    EXPECT_EQ(read_all(*kick), "first kick");

    // The file-name part of a full path is what is compared.
    auto by_path = t.files.OpenEmbeddedOrDiskFile("C:\\elsewhere\\KICK", "wav", CFile::modeRead);
    ASSERT_TRUE(by_path);
    EXPECT_EQ(read_all(*by_path), "first kick");

    auto snare = t.files.OpenEmbeddedOrDiskFile("snare", "wav", CFile::modeRead);
    ASSERT_TRUE(snare) << "an embedded name's folders play no part";
    EXPECT_EQ(read_all(*snare), "snare");

    // A name found neither on disk nor in the list gives a null pointer, not an empty file.
    EXPECT_FALSE(t.files.OpenEmbeddedOrDiskFile("hat", "wav", CFile::modeRead));
    EXPECT_FALSE(t.files.OpenEmbeddedOrDiskFile("kick", "mid", CFile::modeRead)) << "kick.mid is not kick.wav";
}

TEST(ExtractModuleDlls, WritesRegistersAndKeepsTheRest) {
    PluginTree t;
    RecordedMessages messages;
    application_files::file_list list;
    list.push_back(embedded("libs\\Filter.dll", "filter library"));
    list.push_back(embedded("Kick.wav", "kick"));
    list.push_back(embedded("Mod.KVP", "module library"));
    list.push_back(embedded("..\\..\\Escape.dll", "kept inside"));
    list.push_back(embedded("notes.txt", "notes"));
    EXPECT_TRUE(t.files.ExtractModuleDlls(list));
    // The caller's list is drained even though two of its files are kept: they now belong to the
    // files object.
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(messages.texts.empty());

    const std::string folder = t.library_folder();
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(slurp(folder + "Filter.dll"), "filter library");
    EXPECT_EQ(slurp(folder + "Mod.KVP"), "module library");
    EXPECT_EQ(slurp(folder + "Escape.dll"), "kept inside") << "a traversal name stays inside the folder";
    // The embedded name climbs two folders, so both the folder above the tree and the tree's root
    // are checked for a stray copy.
    EXPECT_FALSE(fs::exists(t.root.path().parent_path() / "Escape.dll"));
    EXPECT_FALSE(fs::exists(t.root.path() / "Escape.dll"));
    EXPECT_FALSE(fs::exists(folder + "Kick.wav"));

    // Only the .dll files are listed here, in list order, each as a backslash and the bare file
    // name with its embedded folders removed. The .kvp file goes to the loader instead, with its
    // full path, and is then known to the registry as "Mod".
    EXPECT_EQ(t.registry.ModuleFiles(), (std::vector<std::string>{"\\Filter.dll", "\\Escape.dll"}));
    EXPECT_EQ(t.loader.paths, std::vector<std::string>{folder + "Mod.KVP"});
    ASSERT_TRUE(t.registry.FindModule("Mod"));

    ASSERT_EQ(t.files.embedded_files().size(), 2u) << "the libraries left the list";
    EXPECT_EQ(t.files.embedded_files()[0]->name(), "Kick.wav");
    EXPECT_EQ(t.files.embedded_files()[1]->name(), "notes.txt");
}

TEST(ExtractModuleDlls, RewritesOnlyCopiesOlderThanThePlugin) {
    PluginTree t;
    const auto now = fs::file_time_type::clock::now();
    // The times are set by hand, an hour to each side of the plug-in's, because files written
    // moments apart could otherwise get equal times on a coarse file system.
    t.set_plugin_time(now);
    fs::create_directory(t.library_folder());
    write_file(t.library_folder() + "old.dll", "old copy");
    write_file(t.library_folder() + "new.dll", "newer copy");
    // The times have to be set after the contents are written, since writing a file renews its
    // time.
    fs::last_write_time(t.library_folder() + "old.dll", now - std::chrono::hours(1));
    fs::last_write_time(t.library_folder() + "new.dll", now + std::chrono::hours(1));

    application_files::file_list list;
    list.push_back(embedded("old.dll", "from the patch"));
    list.push_back(embedded("new.dll", "from the patch"));
    EXPECT_TRUE(t.files.ExtractModuleDlls(list));
    EXPECT_EQ(slurp(t.library_folder() + "old.dll"), "from the patch");
    EXPECT_EQ(slurp(t.library_folder() + "new.dll"), "newer copy");
    // Registration depends on the library being on disk after the call, not on whether this call
    // wrote it.
    EXPECT_EQ(t.registry.ModuleFiles(), (std::vector<std::string>{"\\old.dll", "\\new.dll"})) << "both on disk";
}

// A library that is not on disk afterwards is reported and not registered;
// the others still are.
TEST(ExtractModuleDlls, FailuresAreReportedNotRegistered) {
    // Every case also lists CON.dll, which is refused each time, so every call fails. The prepare
    // step breaks one more thing. With nothing else broken, good.dll is still registered; without
    // the plug-in's time or the folder, no library is.
    struct Case {
        const char* what;
        void (*prepare)(PluginTree&);
        std::vector<std::string> registered;
    } cases[] = {
        {"an unsafe name", [](PluginTree&) {}, {"\\good.dll"}},
        {"no plug-in file to take the time from",
         [](PluginTree& t) { fs::remove(host_path(t.module.path)); }, {}},
        {"the folder cannot be made",
         [](PluginTree& t) { write_file(t.library_folder().substr(0, t.library_folder().size() - 1), "a file"); },
         {}},
    };
    for (const Case& c : cases) {
        PluginTree t;
        RecordedMessages messages;
        // It runs after the tree has written its plug-in file and before extraction, so it can
        // remove that file. In the folder case it writes a plain file under the folder's name,
        // less the closing separator, which blocks making the folder.
        c.prepare(t);
        application_files::file_list list;
        list.push_back(embedded("good.dll", "good"));
        list.push_back(embedded("CON.dll", "a device name"));
        list.push_back(embedded("keep.wav", "kept"));
        EXPECT_FALSE(t.files.ExtractModuleDlls(list)) << c.what;
        EXPECT_EQ(t.registry.ModuleFiles(), c.registered) << c.what;
        // This one is an ASSERT because the lines below index the first message.
        ASSERT_EQ(messages.texts.size(), 1u) << c.what << ": one message for the call";
        EXPECT_EQ(messages.icons[0], MessageIcon::exclamation);
        // The leading line break in the search text checks that each failed library stands on its
        // own line of the message.
        EXPECT_NE(messages.texts[0].find("\nCON.dll"), std::string::npos) << c.what;
        if (c.registered.empty()) {
            EXPECT_NE(messages.texts[0].find("\ngood.dll"), std::string::npos) << c.what;
        }
        // A failed extraction must not cost the document its other embedded files.
        ASSERT_EQ(t.files.embedded_files().size(), 1u) << c.what;
        EXPECT_EQ(t.files.embedded_files()[0]->name(), "keep.wav");
    }
}

// Copies older than the plug-in that cannot be replaced (another instance
// or process holds them): one holding the patch's bytes is registered with
// no message; one that differs is not, and is reported once in the
// process, not again by a second instance.
TEST(ExtractModuleDlls, HeldCopiesAreRegisteredWhenTheyHoldThePatchsBytes) {
    PluginTree t;
    fs::create_directory(t.library_folder());
    // Being an hour older than the plug-in, each copy is one that extraction wants to replace,
    // which brings it to the step that fails.
    const auto before = fs::last_write_time(host_path(t.module.path)) - std::chrono::hours(1);
    for (const auto& [name, content] : {std::pair<const char*, const char*>{"same.dll", "library"},
                                        {"same.kvp", "module library"},
                                        {"other.dll", "another build"}}) {
        write_file(t.library_folder() + name, content);
        fs::last_write_time(t.library_folder() + name, before);
    }
    // The fault is set up only after the copies are in place and lasts to the end of the test, so
    // it covers both rounds below.
    FailingFileSeam seam(FailingFileSeam::Fault::replace_fails);
    // Each call drains the list it is given, so every round needs a fresh one.
    auto patch = [] {
        application_files::file_list list;
        list.push_back(embedded("same.dll", "library"));
        list.push_back(embedded("same.kvp", "module library"));
        list.push_back(embedded("other.dll", "this build"));
        return list;
    };
    for (int instance = 0; instance < 2; ++instance) {
        SCOPED_TRACE(instance);
        RecordedMessages messages;
        // A second object over the same registry plays the part of another plug-in instance. What
        // it has in common with the first is the registry and the process.
        application_files files(t.registry, t.module, t.dialog);
        application_files::file_list list = patch();
        // The result is false in both rounds although only the first shows a message, so a caller
        // cannot take silence for success.
        EXPECT_FALSE(files.ExtractModuleDlls(list));
        if (instance == 0) {
            ASSERT_EQ(messages.texts.size(), 1u);
            EXPECT_NE(messages.texts[0].find("\nother.dll"), std::string::npos) << messages.texts[0];
            EXPECT_EQ(messages.texts[0].find("same"), std::string::npos) << messages.texts[0];
        } else {
            // The call to front() runs only when the expectation fails, and then the list is not
            // empty.
            EXPECT_TRUE(messages.texts.empty()) << "told once: " << messages.texts.front();
        }
    }
    // Each round adds its own entry for same.dll, so it appears twice, while the loader is called
    // for same.kvp in the first round only.
    EXPECT_EQ(t.registry.ModuleFiles(), (std::vector<std::string>{"\\same.dll", "\\same.dll"}));
    EXPECT_EQ(t.loader.paths, std::vector<std::string>{t.library_folder() + "same.kvp"});
    EXPECT_EQ(slurp(t.library_folder() + "other.dll"), "another build");
    // A replacement that fails must also remove its partly written file, or each attempt would
    // leave one in the library folder.
    for (const fs::directory_entry& e : fs::directory_iterator(t.library_folder()))
        EXPECT_NE(e.path().extension(), ".part") << "left behind: " << e.path();
}

TEST(ExtractModuleDlls, ALaterDocumentKeepsTheFirstFiles) {
    PluginTree t;
    application_files::file_list first;
    first.push_back(embedded("kick.wav", "first"));
    t.files.ExtractModuleDlls(first);
    application_files::file_list second;
    second.push_back(embedded("snare.wav", "second"));
    second.push_back(embedded("second.dll", "library"));
    // Once a first set of files is held, a later list is ignored as a whole, its libraries
    // included. That still counts as success, and the list is emptied as usual.
    EXPECT_TRUE(t.files.ExtractModuleDlls(second));
    EXPECT_TRUE(second.empty()) << "the later files are dropped";
    ASSERT_EQ(t.files.embedded_files().size(), 1u);
    EXPECT_EQ(t.files.embedded_files()[0]->name(), "kick.wav");
    EXPECT_FALSE(fs::exists(t.library_folder() + "second.dll"));
    EXPECT_TRUE(t.registry.ModuleFiles().empty());

    application_files::file_list none;
    EXPECT_TRUE(t.files.ExtractModuleDlls(none));
}

TEST(BrowseForFile, FilterFoldersAndTheAnswer) {
    PluginTree t;
    const std::string wav = t.registry.DefaultFolderFor("wav");
    // In the first row "kits\\old.wav" opens the dialog in the wav folder's "kits" with "old.wav"
    // filled in; picking "snare.wav" there gives the short name "kits\\snare.wav". A file picked
    // outside the default folders comes back with its whole path, as in the "mid" row. The "fxb"
    // row is cancelled, so its path and remembered folder stay as they were.
    struct Case {
        bool open;
        const char* extension;
        std::string path;
        std::optional<std::string> answer;
        std::string filter, initial_folder, file_name, result, remembered;
    } cases[] = {
        {true, "wav", "kits\\old.wav", wav + "kits\\snare.wav",
         nul_text("Wave Files (*.wav)\0*.wav\0All Files (*.*)\0*.*\0\0"), wav + "kits", "old.wav",
         "kits\\snare.wav", wav + "kits\\"},
        {false, "bmp", "knob.bmp", wav + "skins\\knob2.png",
         nul_text("Image Files (*.bmp,*.png)\0*.bmp;*.png\0All Files (*.*)\0*.*\0\0"), wav + "default",
         "knob.bmp", "knob2.png", wav + "skins\\"},
        {true, "mid", "D:\\songs\\a.mid", std::string("E:\\other\\b.mid"),
         nul_text("MIDI Files (*.mid)\0*.mid\0All Files (*.*)\0*.*\0\0"), "D:\\songs", "a.mid",
         "E:\\other\\b.mid", "E:\\other\\"},
        {true, "fxb", "bank.fxb", std::nullopt,
         nul_text("VST Bank (*.fxb)\0*.fxb\0All Files (*.*)\0*.*\0\0"), wav, "bank.fxb", "bank.fxb",
         wav},
    };
    // One tree serves all rows because folders are remembered by extension and each row uses a
    // different one. The last row shows this: "fxb" has the same default folder as "wav", yet the
    // first row's move to "kits" does not reach it.
    for (const Case& c : cases) {
        t.dialog.requests.clear();
        t.dialog.answer = c.answer;
        std::string path = c.path;
        EXPECT_EQ(t.files.BrowseForFile(c.open, c.extension, path), c.answer.has_value()) << c.path;
        ASSERT_EQ(t.dialog.requests.size(), 1u);
        const FileDialogRequest& r = t.dialog.requests[0];
        EXPECT_EQ(r.open, c.open);
        EXPECT_EQ(r.filter, c.filter) << c.path;
        EXPECT_EQ(r.initial_folder, c.initial_folder) << c.path;
        EXPECT_EQ(r.file_name, c.file_name);
        EXPECT_EQ(r.default_extension, c.extension);
        EXPECT_EQ(path, c.result);
        // The remembered folder ends in a backslash and follows the file that was chosen, not the
        // path the dialog started from.
        EXPECT_EQ(t.files.RememberedFolder(c.extension), c.remembered) << c.path;
    }
    // The registry, which instances share, keeps the default folders.
    EXPECT_EQ(t.registry.FolderForExtension("wav").folder, wav);
    // The "mid" row chose a file on another drive, so an unchanged folder here shows that only the
    // files object remembered it.
    EXPECT_EQ(t.registry.FolderForExtension("mid").folder, wav);
}

// For a file outside the patch the chosen path comes back whole: the short
// names BrowseForFile gives would resolve to other files here.
TEST(BrowseForFile, FullPathIsTheFileChosen) {
    PluginTree t;
    const std::string wav = t.registry.DefaultFolderFor("wav");
    // Two rows would go wrong as short names: "kits\\take.dll" would resolve to the library folder
    // because of its own extension, and "kits\\notes" would gain ".wav".
    const std::pair<const char*, std::string> cases[] = {
        {"bmp", wav + "skins\\mine\\knob.bmp"},
        {"wav", wav + "kits\\take.dll"},
        {"wav", wav + "kits\\notes"},
        {"wav", "E:\\other\\b.wav"},
    };
    for (const auto& [extension, chosen] : cases) {
        t.dialog.answer = chosen;
        std::string path;
        EXPECT_TRUE(t.files.BrowseForFullPath(true, extension, path));
        EXPECT_EQ(path, chosen);
    }
    // With no answer the dialog counts as cancelled, and the caller's path must survive untouched.
    t.dialog.answer.reset();
    std::string path = "kept.wav";
    EXPECT_FALSE(t.files.BrowseForFullPath(true, "wav", path));
    EXPECT_EQ(path, "kept.wav");
}

// Without a file type the dialog offers all files and adds no extension.
TEST(BrowseForFile, NoFileTypeOffersAllFiles) {
    PluginTree t;
    t.dialog.answer = "E:\\any\\notes";
    std::string path;
    EXPECT_TRUE(t.files.BrowseForFile(true, "", path));
    ASSERT_EQ(t.dialog.requests.size(), 1u);
    EXPECT_EQ(t.dialog.requests[0].filter, nul_text("All Files (*.*)\0*.*\0\0"));
    EXPECT_EQ(t.dialog.requests[0].default_extension, "");
    // The chosen name has no extension and none may be added to it, as there is no file type to
    // take one from.
    EXPECT_EQ(path, "E:\\any\\notes");
}

// The folder picker starts in a full path given, else in the plug-in's
// folder, and answers the chosen folder.
TEST(BrowseForFolder, StartsWhereAskedAndAnswersTheFolder) {
    PluginTree t;
    const std::string plugin_folder = t.registry.DefaultFolderFor("");
    // The dialog answers with a file name, and the folder is what stands up to its last backslash:
    // "E:\\x\\*.*" gives "E:\\x\\". An answer without a backslash names no folder, so the browse
    // fails. A relative path such as "kits" is no starting place, and the dialog opens in the
    // plug-in's folder instead.
    struct Case {
        std::string path;
        std::optional<std::string> answer;
        std::string initial_folder, result;
    } cases[] = {
        {"D:\\samples\\", std::string("D:\\samples\\kits\\*.*"), "D:\\samples\\", "D:\\samples\\kits\\"},
        {"", std::string("E:\\x\\*.*"), plugin_folder, "E:\\x\\"},
        {"kits", std::nullopt, plugin_folder, "kits"},
        {"", std::string("no folder"), plugin_folder, ""},
    };
    for (const Case& c : cases) {
        t.dialog.requests.clear();
        t.dialog.answer = c.answer;
        std::string path = c.path;
        // An empty expected result marks the row whose answer is unusable, so success needs both
        // an answer and a folder in it.
        EXPECT_EQ(t.files.BrowseForFolder(path), !c.result.empty() && c.answer.has_value()) << c.path;
        ASSERT_EQ(t.dialog.requests.size(), 1u);
        // The dialog has to take a name such as "*.*", which is no existing file.
        EXPECT_TRUE(t.dialog.requests[0].accept_any_name);
        EXPECT_EQ(t.dialog.requests[0].initial_folder, c.initial_folder);
        EXPECT_EQ(path, c.result.empty() ? c.path : c.result);
    }
}

// A dialog that moves the process's current folder (as the system's may):
// every browse puts it back, whether the user confirmed or cancelled.
TEST(BrowseForFile, WorkingFolderComesBack) {
    PluginTree t;
    // The current folder belongs to the whole process, so leaving it changed would affect other
    // tests and relative paths elsewhere.
    const fs::path before = fs::current_path();
    class Wandering : public FileDialog {
    public:
        explicit Wandering(fs::path to) : to_(std::move(to)) {}
        // The folder is moved and chosen is filled in even when the dialog reports a cancel, so
        // the caller has to go by the return value and put the folder back on both paths.
        bool Show(const FileDialogRequest&, std::string& chosen) override {
            fs::current_path(to_);
            chosen = "C:\\x\\y.wav";
            return confirm;
        }
        bool confirm = true;

    private:
        fs::path to_;
    } wandering(t.root.path());
    // The tree's own files object is tied to its fake dialog, so a second one is made over the
    // same registry and module.
    application_files files(t.registry, t.module, wandering);
    // The three browse calls share no signature, so each is wrapped in a lambda that takes only
    // the object and the path.
    struct Case {
        const char* what;
        bool (*browse)(application_files&, std::string&);
    } cases[] = {
        {"a file", [](application_files& f, std::string& p) { return f.BrowseForFile(true, "wav", p); }},
        {"a full path", [](application_files& f, std::string& p) { return f.BrowseForFullPath(false, "wav", p); }},
        {"a folder", [](application_files& f, std::string& p) { return f.BrowseForFolder(p); }},
    };
    for (const Case& c : cases)
        for (const bool confirm : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (confirm ? ", confirmed" : ", cancelled"));
            wandering.confirm = confirm;
            std::string path = "y.wav";
            EXPECT_EQ(c.browse(files, path), confirm);
            EXPECT_EQ(fs::current_path(), before);
        }
}

TEST(PluginLibrary, FolderAndStrings) {
    FakePluginModule a;
    a.path = "C:\\Plug Ins\\Vst\\My Synth.dll";
    // The second text is longer than the limit on purpose: of its 120 characters the lookup keeps
    // 99.
    a.strings = {{517, "Delay"}, {518, std::string(120, 'x')}};
    FakePluginModule b;
    b.path = "nofolder.dll";
    {
        // The inner block ends this installation before the next one begins, since removing a
        // module clears the process-wide pointer.
        InstalledPluginModule installed(a);
        EXPECT_EQ(get_plugin_folder(), "C:\\PLUG INS\\VST\\");
        // Changing the path under an installed module shows that the folder is kept from the first
        // call. It comes back in upper case and with its closing backslash.
        a.path = "C:\\changed\\x.dll";
        EXPECT_EQ(get_plugin_folder(), "C:\\PLUG INS\\VST\\") << "worked out once";
        EXPECT_EQ(load_resource_string(517), "Delay");
        EXPECT_EQ(load_resource_string(518), std::string(99, 'x'));
        EXPECT_EQ(load_resource_string(519), "");
    }
    InstalledPluginModule installed(b);
    // Installing another module must discard the kept folder. A path without a backslash has no
    // folder part, so the result is empty.
    EXPECT_EQ(get_plugin_folder(), "");
}

}  // namespace application_files_test
