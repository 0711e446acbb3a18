// The retired and test module types: every name loads from a stored patch
// with its pins and wires, the engine builds, each retired module shows the
// obsolete-module message once per build, and the modules it feeds get
// constant zeros.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "document/archive/archive.h"
#include "document/archive/byte_source.h"
#include "document/container.h"
#include "document/load_version.h"
#include "document/module_info.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "engine/engine_build.h"
#include "tests/document/test_modules.h"
#include "tests/engine/test_bench.h"
#include "tools/writers/patch_writer.h"

namespace retired_modules_test {

using namespace doc_test;

namespace {

// Every retired name (and the retired names of live modules) once, the
// switches wired into an inverter.
std::unique_ptr<CContainer> read_retired_patch() {
    PatchWriter w(GetModuleRegistry());
    PatchWriter::Module& top = w.container();
    const char* names[] = {"Switch", "Switch2", "Button", "Thrasher", "obs1", "Z-Filter obsolete",
                           "Freq Response Test", "Filter2 obsolete", "Filter obs", "MIDI Adder(obsolete)"};
    for (const char* n : names) top.box->modules.push_back(&w.module(n));
    PatchWriter::Module& second = w.module("Switch");
    top.box->modules.push_back(&second);
    PatchWriter::Module& inverter = w.module("Inverter");
    top.box->modules.push_back(&inverter);
    top.box->wires.push_back(&w.connect(top.box->modules[0]->pin("Output 2"), inverter.pin("Signal in")));
    ArchiveBuilder b;
    b.set_file_version(94994);
    w.write(b, top);
    LoadVersionScope scope(94994);
    MemorySource src(b.bytes().data(), b.size());
    CArchive ar(src);
    std::unique_ptr<CContainer> c(ar.ReadObjectOf<CContainer>());
    if (c) c->AfterLoad();
    return c;
}

}  // namespace

TEST(RetiredModules, EveryNameLoadsAndBuilds) {
    MessageRecorder boxes;
    std::unique_ptr<CContainer> top = read_retired_patch();
    ASSERT_TRUE(top);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    std::vector<CUG*> modules = top->ModuleChildren();
    ASSERT_EQ(modules.size(), 12u);
    for (CUG* m : modules) EXPECT_FALSE(m->IsInert()) << m->GetName();
    CUG* inverter = nullptr;
    for (CUG* m : modules)
        if (m->GetType() && m->GetType()->GetName() == "Inverter") inverter = m;
    ASSERT_TRUE(inverter);
    ASSERT_EQ(inverter->FindPlug("Signal in")->wires().size(), 1u) << "the wire to the retired switch loads";

    for (int build = 0; build < 2; ++build) {
        bench::Rig rig(16);
        ug_base* engine = nullptr;
        {
            EngineBuildScope scope(&rig.master);
            engine = top->CreateEngineObject();
            ASSERT_TRUE(engine);
            top->PrepareEngine();
        }
        rig.master.open(engine);
        rig.master.set_running(true);
        for (int b = 0; b < 8; ++b) rig.master.run_sub_blocks(16);
        // Switch, Switch2, Button and the second Switch: one message each
        // per build ("Thrasher" is a test type, not retired).
        int obsolete = 0;
        for (const std::string& m : rig.app.messages)
            obsolete += m.find(" :  This patch contains an obsolete module, it will be disabled") != std::string::npos;
        EXPECT_EQ(obsolete, 4) << "build " << build;
        const float* out = inverter->engine_object()->get_plug(1)->get_buffer();
        for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], 0.0f) << "the retired switch gives constant zeros";
        top->ForgetEngineObject();
        delete engine;
    }
}

}  // namespace retired_modules_test
