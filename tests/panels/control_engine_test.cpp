// Control documents and their engine objects: the value messages and the
// value that comes back from the engine.
#include <gtest/gtest.h>

#include "engine/engine_build.h"
#include "tests/engine/test_bench.h"
#include "tests/panels/test_controls.h"

namespace control_engine_test {

using namespace doc_test;
using namespace ctl_test;

namespace {

using Messages = std::vector<std::pair<int32_t, int32_t>>;

struct EngineFixture {
    EngineFixture() {
        register_control_types(types);
        patch.document = &doc;
        patch.registry = &types.registry;
        slider = patch.add_control(types, "Test Slider", "Cutoff", 1);
        meter = patch.add_control(types, "Test Meter", "Meter", 2);
        EngineBuildScope build(&rig.master);
        slider->AddToEngine(rig.root.get(), rig.root.get());
        meter->AddToEngine(rig.root.get(), rig.root.get());
        rig.open();
    }
    TestControlUnit* slider_unit() { return dynamic_cast<TestControlUnit*>(slider->engine_object()); }
    TestPlainUnit* meter_unit() { return dynamic_cast<TestPlainUnit*>(meter->engine_object()); }
    void run() { rig.master.run_sub_blocks(16); }

    bench::Rig rig{16};  // outlives the documents
    NoteLog log;
    TestTypes types;
    FakeDocument doc;
    TestPatch patch;
    TestControl* slider;
    TestControl* meter;
};

}  // namespace

TEST(ControlEngine, CreationAndUserChangesReachTheEngineObject) {
    EngineFixture f;
    ASSERT_TRUE(f.slider_unit());
    ASSERT_TRUE(f.meter_unit());
    f.run();
    EXPECT_EQ(f.slider_unit()->gui_messages, (Messages{{2, 0}}));
    EXPECT_EQ(f.meter_unit()->gui_messages, (Messages{{2, 0}}));

    f.slider->SetDoubleValue(-1, 3.0);
    f.slider->SetDoubleValue(9, 4.0);  // not the current program
    f.meter->SetDoubleValue(0, 1.0);   // its unit is no control unit
    f.run();
    EXPECT_EQ(f.slider_unit()->gui_messages, (Messages{{2, 0}, {1, 0}}));
    EXPECT_EQ(f.meter_unit()->gui_messages, (Messages{{2, 0}}));

    // A program change and a display refresh tell the listeners only.
    f.patch.SetCurrentProgram(9);
    f.slider->RefreshDisplay();
    f.run();
    EXPECT_EQ(f.slider_unit()->gui_messages, (Messages{{2, 0}, {1, 0}}));
}

TEST(ControlEngine, EngineValueComesBackQuietly) {
    EngineFixture f;
    f.patch.SetCurrentProgram(4);
    static_cast<generic_parameter*>(f.slider)->AddListener(&f.log);
    const int modified = f.doc.modified;
    TestControlUnit::engine_value = "7.250";
    f.slider->Refresh();
    EXPECT_DOUBLE_EQ(f.slider->GetDoubleValue(4), 7.25);
    EXPECT_DOUBLE_EQ(f.slider->GetDoubleValue(0), 0.0);
    ASSERT_EQ(f.log.count(NC_VALUE), 1);
    EXPECT_EQ(f.log.seen.back().second, 1);
    EXPECT_EQ(f.slider->engine_posts, 0);
    EXPECT_EQ(f.doc.modified, modified + 1);

    // A document whose engine object is no control unit takes nothing.
    f.meter->Refresh();
    EXPECT_DOUBLE_EQ(f.meter->GetDoubleValue(0), 0.0);
}

}  // namespace control_engine_test
