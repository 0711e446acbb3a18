// Host values and the states a host saves and restores, on the control
// patch: a chunk holds every value set before it, from any thread, with or
// without an engine; a chunk, program or program file loaded after host
// values gives back the loaded values in the host's parameters, the
// document, the sound and the next chunk; a value set after the load wins.
// On the many-controls patch, a load while resumed without blocks plays as
// one while suspended.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "document/container.h"
#include "engine/ug_control.h"
#include "panels/combo.h"
#include "panels/slider.h"
#include "plugin/patch_plugin_document.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/control_patch.h"
#include "tests/support/many_controls_patch.h"
#include "tests/support/temp_folder.h"

namespace host_values_test {

namespace {

CContainer& patch_of(KvVst& plugin) { return static_cast<kv_container_patch*>(plugin.patch_container())->container(); }

template <class T>
T* child(KvVst& plugin, const std::string& title) {
    for (CDocOb* c : patch_of(plugin).children())
        if (auto* t = dynamic_cast<T*>(c); t && t->GetName() == title) return t;
    return nullptr;
}

int32_t parameter_index(TestHost& h, const std::string& name) {
    for (int32_t i = 0; i < h.effect()->numParams; ++i)
        if (h.parameter_name(i).text == name) return i;
    return -1;
}

std::vector<float> parameters_of(TestHost& h) {
    std::vector<float> values;
    for (int32_t i = 0; i < h.effect()->numParams; ++i) values.push_back(h.get_parameter(i));
    return values;
}

// The values of the controls (the meter shows what the engine plays).
std::vector<float> control_values_of(TestHost& h) {
    std::vector<float> values;
    for (int32_t i = 0; i < h.effect()->numParams; ++i)
        if (h.parameter_name(i).text != "Meter") values.push_back(h.get_parameter(i));
    return values;
}

// The last sample of each output after `frames` more samples.
std::vector<float> settled_outputs(TestHost& h, int64_t frames) {
    RenderJob job;
    job.frames = frames;
    RenderResult r = h.render(job);
    EXPECT_EQ(r.error, "");
    std::vector<float> last;
    for (const auto& channel : r.outputs) last.push_back(channel.empty() ? NAN : channel.back());
    return last;
}

enum class Caller { gui, second_thread };
enum class Engine { none, running, took_values };

const char* caller_name(Caller c) { return c == Caller::gui ? "GUI thread" : "second thread"; }
const char* engine_name(Engine e) {
    switch (e) {
        case Engine::none: return "no engine";
        case Engine::running: return "engine";
        default: return "engine that took the values";
    }
}

void on(Caller caller, const std::function<void()>& work) {
    if (caller == Caller::gui) {
        work();
        return;
    }
    std::thread other(work);
    other.join();
}

}  // namespace

class HostValuesTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        install_patch_document_factory();
        dat = std::make_unique<DatFile>(write_control_patch());
        ASSERT_TRUE(dat->written());
    }
    void TearDown() override {
        dat.reset();
        PluginTest::TearDown();
    }
    // Loaded, and resumed with a block played when the case has an engine.
    KvVst* start(TestHost& h, Engine engine) {
        KvVst* plugin = load_at(h, 44100.0, 256);
        if (plugin && engine != Engine::none) {
            h.resume();
            settled_outputs(h, 256);
        }
        return plugin;
    }
    std::unique_ptr<DatFile> dat;
};

namespace {

const std::vector<std::pair<std::string, float>> kHostValues = {{"Level", 0.9f}, {"Tone", 0.9f}, {"Wave", 1.0f}};

}  // namespace

TEST_F(HostValuesTest, AChunkHoldsEveryValueSetBeforeIt) {
    for (Caller caller : {Caller::gui, Caller::second_thread}) {
        for (Engine engine : {Engine::none, Engine::running, Engine::took_values}) {
            const std::string where = std::string(caller_name(caller)) + ", " + engine_name(engine);
            std::vector<uint8_t> bank, program;
            std::vector<float> values;
            {
                TestHost h;
                KvVst* plugin = start(h, engine);
                ASSERT_TRUE(plugin);
                on(caller, [&] {
                    for (const auto& [name, x] : kHostValues) h.set_parameter(parameter_index(h, name), x);
                });
                if (engine == Engine::took_values) settled_outputs(h, 256);
                // At once: no idle call, no block in between.
                bank = h.get_chunk(false);
                program = h.get_chunk(true);
                values = parameters_of(h);
                for (const auto& [name, x] : kHostValues) EXPECT_EQ(h.get_parameter(parameter_index(h, name)), x) << where;
                EXPECT_EQ(child<Ctl_Slider>(*plugin, "Level")->GetDoubleValue(0), 10.0 * static_cast<double>(0.9f)) << where;
                EXPECT_EQ(child<Ctl_Combo>(*plugin, "Wave")->control_get_int(0), 6) << where;
                if (engine != Engine::none) h.suspend();
            }
            for (bool one_program : {false, true}) {
                TestHost h;
                ASSERT_TRUE(load(h));
                EXPECT_EQ(h.set_chunk(one_program ? program : bank, one_program), 1) << where;
                EXPECT_EQ(parameters_of(h), values) << where << (one_program ? ", program" : ", bank");
                EXPECT_EQ(h.get_chunk(false), bank) << where;
            }
        }
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

namespace {

enum class Load { bank_chunk, program_chunk, program_change, bank_file, program_file };

const char* load_name(Load l) {
    switch (l) {
        case Load::bank_chunk: return "bank chunk";
        case Load::program_chunk: return "program chunk";
        case Load::program_change: return "program change";
        case Load::bank_file: return "bank file";
        default: return "program file";
    }
}

}  // namespace

// The state loaded holds the patch's own values of program 0 (Level 0 V,
// Tone -5 V, Wave 0), where the document stood before the host's values;
// the program change goes to program 0 from program 4, whose values the
// host's values replace.
TEST_F(HostValuesTest, ALoadSupersedesTheHostValuesSetBeforeIt) {
    TempFolder folder;
    const std::string bank_file = folder.file("state.fxb"), program_file = folder.file("state.fxp");
    std::vector<uint8_t> bank, program;
    {
        TestHost h;
        KvVst* plugin = load(h);
        ASSERT_TRUE(plugin);
        bank = h.get_chunk(false);
        program = h.get_chunk(true);
        patch_of(*plugin).SavePrograms(false, bank_file);
        patch_of(*plugin).SavePrograms(true, program_file);
    }
    const std::vector<Caller> callers = {Caller::gui, Caller::second_thread};
    for (Load kind : {Load::bank_chunk, Load::program_chunk, Load::program_change, Load::bank_file, Load::program_file}) {
        // Files are read on the panel's command, on the GUI thread.
        const bool file = kind == Load::bank_file || kind == Load::program_file;
        for (Caller caller : callers) {
            if (file && caller != Caller::gui) continue;
            for (Engine engine : {Engine::none, Engine::running, Engine::took_values}) {
                const std::string where =
                    std::string(load_name(kind)) + ", " + caller_name(caller) + ", " + engine_name(engine);
                TestHost h;
                KvVst* plugin = start(h, engine);
                ASSERT_TRUE(plugin);
                const int32_t level = parameter_index(h, "Level"), tone = parameter_index(h, "Tone");
                ASSERT_GE(level, 0);
                ASSERT_GE(tone, 0);
                const std::vector<float> loaded = control_values_of(h);
                if (kind == Load::program_change) {
                    h.set_program(4);
                    if (engine != Engine::none) settled_outputs(h, 256);
                    h.idle();
                }
                on(caller, [&] {
                    for (const auto& [name, x] : kHostValues) h.set_parameter(parameter_index(h, name), x);
                });
                if (engine == Engine::took_values) settled_outputs(h, 256);
                on(caller, [&] {
                    switch (kind) {
                        case Load::bank_chunk: EXPECT_EQ(h.set_chunk(bank, false), 1) << where; break;
                        case Load::program_chunk: EXPECT_EQ(h.set_chunk(program, true), 1) << where; break;
                        case Load::program_change: h.set_program(0); break;
                        case Load::bank_file: patch_of(*plugin).LoadPrograms(false, bank_file); break;
                        case Load::program_file: patch_of(*plugin).LoadPrograms(true, program_file); break;
                    }
                });
                EXPECT_EQ(control_values_of(h), loaded) << where;
                EXPECT_EQ(child<Ctl_Slider>(*plugin, "Level")->GetDoubleValue(0), control_patch_level(0)) << where;
                EXPECT_EQ(child<Ctl_Slider>(*plugin, "Tone")->GetDoubleValue(0), control_patch_tone(0)) << where;
                EXPECT_EQ(child<Ctl_Combo>(*plugin, "Wave")->control_get_int(0), control_patch_wave(0)) << where;
                if (kind == Load::program_change) {
                    // The values set on program 4 stay with it.
                    EXPECT_EQ(child<Ctl_Slider>(*plugin, "Level")->GetDoubleValue(4), 10.0 * static_cast<double>(0.9f))
                        << where;
                } else {
                    EXPECT_EQ(h.get_chunk(false), bank) << where;
                }
                h.idle();
                EXPECT_EQ(control_values_of(h), loaded) << where << ", after an idle call";
                if (engine != Engine::none) {
                    const std::vector<float> out = settled_outputs(h, 8192);
                    EXPECT_NEAR(out[0], static_cast<float>(control_patch_level(0) * 0.1), 1e-5) << where;
                    EXPECT_NEAR(out[2], static_cast<float>(control_patch_tone(0) * 0.1), 1e-5) << where;
                }
                // A value set after the load wins.
                on(caller, [&] { h.set_parameter(level, 0.25f); });
                EXPECT_EQ(h.get_parameter(level), 0.25f) << where;
                const std::vector<uint8_t> after = h.get_chunk(false);
                EXPECT_EQ(child<Ctl_Slider>(*plugin, "Level")->GetDoubleValue(0), 10.0 * static_cast<double>(0.25f))
                    << where;
                EXPECT_NE(after, bank) << where;
                if (engine != Engine::none) {
                    const std::vector<float> out = settled_outputs(h, 8192);
                    EXPECT_NEAR(out[0], 0.25f, 1e-5) << where;
                    h.suspend();
                }
            }
        }
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// A value set from another thread just after a program change (while the
// change is still being told) is the one that stays, in the document, the
// host's reading and the sound.
TEST_F(HostValuesTest, AValueSetJustAfterAProgramChangeWins) {
    for (Engine engine : {Engine::none, Engine::running}) {
        TestHost h;
        KvVst* plugin = start(h, engine);
        ASSERT_TRUE(plugin);
        const int32_t level = parameter_index(h, "Level");
        ASSERT_GE(level, 0);
        // The value is set from another thread while the program change
        // notifies the Level control's listeners.
        struct during_change : Notifiable {
            TestHost* host = nullptr;
            int32_t index = 0;
            bool done = false;
            void OnNotify(Notifier*, int32_t code, intptr_t) override {
                if (code != NC_VALUE || done) return;
                done = true;
                std::thread other([this] { host->set_parameter(index, 0.75f); });
                other.join();
            }
        } watcher;
        watcher.host = &h;
        watcher.index = level;
        Ctl_Slider* slider = child<Ctl_Slider>(*plugin, "Level");
        ASSERT_TRUE(slider);
        slider->generic_parameter::AddListener(&watcher);
        h.set_program(6);
        slider->generic_parameter::RemoveListener(&watcher);
        ASSERT_TRUE(watcher.done);
        EXPECT_EQ(h.get_parameter(level), 0.75f) << engine_name(engine);
        h.idle();
        EXPECT_EQ(h.get_parameter(level), 0.75f) << engine_name(engine);
        EXPECT_EQ(slider->GetDoubleValue(6), 10.0 * static_cast<double>(0.75f)) << engine_name(engine);
        EXPECT_EQ(slider->GetDoubleValue(0), control_patch_level(0)) << engine_name(engine);
        if (engine != Engine::none) {
            EXPECT_NEAR(settled_outputs(h, 8192)[0], 0.75f, 1e-5);
            h.suspend();
        }
    }
}

// The many-controls patch (120 host parameters): a load into an instance
// that is resumed and gets no blocks, as in a host whose transport is
// stopped, plays from the first block after it what the same load made
// while suspended plays, every control changed.
class ManyControlsLoadTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        install_patch_document_factory();
        dat = std::make_unique<DatFile>(write_many_controls_patch());
        ASSERT_TRUE(dat->written());
    }
    void TearDown() override {
        dat.reset();
        PluginTest::TearDown();
    }
    std::unique_ptr<DatFile> dat;
};

TEST_F(ManyControlsLoadTest, ALoadWhileResumedWithoutBlocksPlaysAsALoadWhileSuspended) {
    // A bank whose program 0 holds program 5's values, each control moved.
    constexpr int32_t kMoved = 5;
    std::vector<uint8_t> bank;
    std::vector<float> loaded;
    {
        TestHost h;
        ASSERT_TRUE(load_at(h, 44100.0, 256));
        ASSERT_EQ(h.effect()->numParams, kManyControls);
        const std::vector<float> own = parameters_of(h);
        for (int32_t i = 0; i < kManyControls; ++i) {
            const int32_t control = std::stoi(h.parameter_name(i).text.substr(std::string("Control ").size())) - 1;
            h.set_parameter(i, static_cast<float>(many_controls_value(control, kMoved) / 10.0));
        }
        bank = h.get_chunk(false);
        loaded = parameters_of(h);
        for (int32_t i = 0; i < kManyControls; ++i)
            ASSERT_NE(loaded[static_cast<size_t>(i)], own[static_cast<size_t>(i)]) << "control " << i;
    }
    enum class Load { bank_chunk, program_change };
    for (Load kind : {Load::bank_chunk, Load::program_change}) {
        for (Caller caller : {Caller::gui, Caller::second_thread}) {
            const std::string where =
                std::string(kind == Load::bank_chunk ? "bank chunk" : "program change") + ", " + caller_name(caller);
            auto render_after_load = [&](bool resumed) {
                TestHost h;
                EXPECT_TRUE(load_at(h, 44100.0, 256));
                if (resumed) h.resume();
                on(caller, [&] {
                    if (kind == Load::bank_chunk) {
                        EXPECT_EQ(h.set_chunk(bank, false), 1) << where;
                    } else {
                        h.set_program(kMoved);
                    }
                });
                EXPECT_EQ(parameters_of(h), loaded) << where << (resumed ? ", resumed" : ", suspended");
                if (!resumed) h.resume();
                RenderJob job;
                job.frames = 2048;
                RenderResult r = h.render(job);
                EXPECT_EQ(r.error, "") << where;
                h.suspend();
                return r.outputs;
            };
            const auto suspended = render_after_load(false);
            ASSERT_EQ(suspended.size(), 1u) << where;
            EXPECT_NE(suspended[0].front(), 0.0f) << where;
            EXPECT_EQ(render_after_load(true), suspended) << where;
        }
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

}  // namespace host_values_test
