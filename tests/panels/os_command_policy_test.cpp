// Which command "OS Command" may run: only a text fixed in the embedded
// patch, never one a host chunk, a program file or host automation could
// choose.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/container.h"
#include "document/line.h"
#include "document/patch_document.h"
#include "document/plug.h"
#include "document/programs/program_chunk.h"
#include "engine/os_command_policy.h"
#include "tests/panels/test_controls.h"

namespace os_command_policy_test {

using namespace doc_test;
using namespace ctl_test;

namespace {

struct PolicyFixture {
    PolicyFixture() : doc(nullptr) {
        register_control_types(types);
        doc.NewPatch();
        exposed = add<CContainer>(doc.root(), "Container");
        exposed->SetName("Synth");
        inner = add<CContainer>(exposed, "Container");
        inner->SetName("Inner");
    }
    template <class T = CUG>
    T* add(CContainer* into, const std::string& type) {
        auto* m = types.make<T>(type);
        into->AddChild(m);
        return m;
    }
    static void wire(CUG* from, const char* out, CUG* to, const char* in) {
        ASSERT_TRUE(from->FindPlug(out)->ConnectPins(to->FindPlug(in)));
    }
    TestTypes types;
    MessageRecorder boxes;
    CKelvortanDocBase doc;
    CContainer* exposed;
    CContainer* inner;
};

}  // namespace

TEST(OsCommandPolicy, UnwiredCommandIsFixed) {
    PolicyFixture f;
    CUG* os = f.add(f.exposed, "OS Command");
    os->FindPlug("Command")->SetValueText("mark.exe 1");
    std::string text;
    EXPECT_TRUE(os_command_fixed_text(os, text));
    EXPECT_EQ(text, "mark.exe 1");
}

// A text control of the exposed patch is a host parameter: a chunk could
// set what runs, so nothing runs.
TEST(OsCommandPolicy, ExposedControlIsRefused) {
    PolicyFixture f;
    auto* entry = f.add<TestControl>(f.exposed, "Test Entry");
    entry->FindPlug("Ignore Program Change")->SetValueText("1");
    entry->SetValueText(-1, "mark.exe 1");
    CUG* os = f.add(f.exposed, "OS Command");
    PolicyFixture::wire(entry, "Text Out", os, "Command");
    std::string text = "left";
    EXPECT_FALSE(os_command_fixed_text(os, text));
    EXPECT_EQ(text, "");
    // A chunk that sets another text changes nothing: still refused.
    std::vector<uint8_t> chunk = MakeProgramChunk(*f.exposed, false);
    entry->SetValueText(-1, "other.exe");
    ASSERT_TRUE(LoadProgramChunk(*f.exposed, chunk.data(), chunk.size(), false));
    EXPECT_FALSE(os_command_fixed_text(os, text));
}

// Deeper in the patch, a control with one value for every program is
// changed only on the panel: its text runs. With a value per program it
// follows the program the host picks, so it is refused.
TEST(OsCommandPolicy, InnerControlWithOneValueIsFixed) {
    PolicyFixture f;
    auto* entry = f.add<TestControl>(f.inner, "Test Entry");
    entry->FindPlug("Ignore Program Change")->SetValueText("1");
    entry->SetValueText(-1, "mark.exe inner");
    CUG* os = f.add(f.inner, "OS Command");
    PolicyFixture::wire(entry, "Text Out", os, "Command");
    std::string text;
    EXPECT_TRUE(os_command_fixed_text(os, text));
    EXPECT_EQ(text, "mark.exe inner");
    entry->FindPlug("Ignore Program Change")->SetValueText("0");
    EXPECT_FALSE(os_command_fixed_text(os, text));
}

// A chunk of the exposed patch never reaches an unwired command.
TEST(OsCommandPolicy, ChunkDoesNotChangeAFixedCommand) {
    PolicyFixture f;
    auto* entry = f.add<TestControl>(f.exposed, "Test Entry");
    entry->SetValueText(-1, "first");
    CUG* os = f.add(f.exposed, "OS Command");
    os->FindPlug("Command")->SetValueText("mark.exe fixed");
    std::vector<uint8_t> chunk = MakeProgramChunk(*f.exposed, false);
    entry->SetValueText(-1, "mark.exe evil");
    ASSERT_TRUE(LoadProgramChunk(*f.exposed, chunk.data(), chunk.size(), false));
    std::string text;
    EXPECT_TRUE(os_command_fixed_text(os, text));
    EXPECT_EQ(text, "mark.exe fixed");
}

}  // namespace os_command_policy_test
