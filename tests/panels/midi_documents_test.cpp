// The stored forms of the "KeyBoard" and "MIDI Automator" documents.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/archive/archive.h"
#include "document/archive/archive_exception.h"
#include "document/archive/byte_source.h"
#include "document/load_version.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "panels/keyboard2.h"
#include "panels/midi_automator.h"
#include "tools/writers/patch_writer.h"

namespace midi_documents_test {

namespace {

// Writes the modules one after another into a single archive, in list order; readers must take
// them out in that order. The version stamped here has to agree with the LoadVersionScope of the
// tests.
std::vector<uint8_t> write_modules(PatchWriter& w, std::initializer_list<PatchWriter::Module*> modules) {
    ArchiveBuilder b;
    b.set_file_version(94994);
    for (PatchWriter::Module* m : modules) w.write(b, *m);
    return b.bytes();
}

}  // namespace

TEST(MidiDocuments, KeyboardAndAutomatorLoadUnderTheirClasses) {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& kb = w.module("KeyBoard");
    ASSERT_EQ(kb.class_name, "Ctl_Keyboard2");
    *kb.own_panel_rect = {12, 30, 132, 49};
    // The rectangle and channel are given recognisable values, so the checks after loading show
    // that they came from the archive.
    kb.pin("Channel").value = "3";
    PatchWriter::Module& automator = w.module("MIDI Automator");
    ASSERT_EQ(automator.class_name, "CMidiAutomator");
    automator.title = "Automation";
    const std::vector<uint8_t> bytes = write_modules(w, {&kb, &automator});
    // The scope has to stay alive across both reads, since it supplies the version the objects
    // load under.
    LoadVersionScope scope(94994);
    MemorySource src(bytes.data(), bytes.size());
    CArchive ar(src);
    // The keyboard was written first, so it is read first. If it consumed too few or too many
    // bytes, the automator after it would start at the wrong place.
    std::unique_ptr<CUG> k(ar.ReadObjectOf<CUG>());
    std::unique_ptr<CUG> a(ar.ReadObjectOf<CUG>());
    auto* keyboard = dynamic_cast<Ctl_Keyboard2*>(k.get());
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->GetRect(VIEW_PANEL), (KvRect{12, 30, 132, 49}));
    EXPECT_EQ(keyboard->FindPlug("Channel")->GetValueText(), "3");
    EXPECT_FALSE(keyboard->IsInert());
    auto* doc = dynamic_cast<CMidiAutomator*>(a.get());
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetName(), "Automation");
    EXPECT_EQ(doc->PlugCount(), 4);
    // Zero bytes left shows that the two loads together used exactly what was written.
    EXPECT_EQ(ar.BytesRemaining(), 0u) << "the automator stores nothing of its own";
}

// A keyboard cut off inside its rectangle is an archive error, not a read
// past the end.
TEST(MidiDocuments, ATruncatedKeyboardIsAnArchiveError) {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& kb = w.module("KeyBoard");
    std::vector<uint8_t> bytes = write_modules(w, {&kb});
    // The keyboard is the only module in the archive, so dropping the last six bytes cuts into its
    // own data.
    bytes.resize(bytes.size() - 6);
    LoadVersionScope scope(94994);
    MemorySource src(bytes.data(), bytes.size());
    CArchive ar(src);
    // The delete frees the object if no exception comes, so a failing test does not leak it.
    EXPECT_THROW(delete ar.ReadObjectOf<CUG>(), CArchiveException);
}

}  // namespace midi_documents_test
