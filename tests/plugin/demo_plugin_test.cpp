// The demo patch through the plug-in object: its knobs, waveform and meter
// as host parameters by name, its eight named programs, each a sound of its
// own, the bank chunk carrying every program, and its panel, where every
// knob shows the frame that its stored value gives, on every program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "document/module_registry.h"
#include "gui/bmp_ctrl.h"
#include "gui/it_visual_ob.h"
#include "gui/kelvortan_view.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/widgets/control_mapper_param.h"
#include "platform/software_dc.h"
#include "plugin/kv_vst_editor.h"
#include "tests/plugin/editor_fixtures.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/comma_locale.h"
#include "tools/writers/skin_writer.h"
#include "tools/demo_patch/demo_patch.h"
#include "tools/demo_patch/demo_skin.h"

namespace demo_plugin_test {

namespace {

using demo_patch::Knob;
using demo_patch::Program;

int32_t parameter_index(TestHost& h, const std::string& name) {
    for (int32_t i = 0; i < h.effect()->numParams; ++i)
        if (h.parameter_name(i).text == name) return i;
    return -1;
}

double normalised(const Knob& k, const Program& p) { return (p.*k.value - k.lo) / (k.hi - k.lo); }

// The waveform list's last entry ("Pink Noise").
constexpr double kLastWaveform = 6.0;

class DemoPluginTest : public PluginTest {
protected:
    void SetUp() override {
        PluginTest::SetUp();
        install_patch_document_factory();
        dat_ = std::make_unique<DatFile>(demo_patch::write_document(GetModuleRegistry()));
        ASSERT_TRUE(dat_->written());
    }
    void TearDown() override {
        dat_.reset();
        PluginTest::TearDown();
    }

    // The left output of one note (A3 from the first sample, released
    // after half the length) on a program, in a host of its own.
    std::vector<float> play_note(int32_t program, int64_t frames) {
        TestHost h;
        if (!load_at(h, 44100.0, 256)) return {};
        h.set_program(program);
        h.resume();
        RenderJob job;
        job.frames = frames;
        job.midi = {{0, {0x90, 57, 100}}, {frames / 2, {0x80, 57, 0}}};
        const RenderResult r = h.render(job);
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.non_finite, 0);
        h.suspend();
        return r.outputs.empty() ? std::vector<float>() : r.outputs[0];
    }

    ScopedSkinManager skins_;  // the demo's skin, not one an earlier patch left
    std::unique_ptr<DatFile> dat_;
};

}  // namespace

TEST_F(DemoPluginTest, PublishesItsControlsByNameAndEightNamedPrograms) {
    TestHost h;
    ASSERT_TRUE(load(h));
    ASSERT_EQ(h.effect()->numPrograms, demo_patch::kPrograms);
    for (int32_t p = 0; p < demo_patch::kPrograms; ++p)
        EXPECT_EQ(h.program_name_indexed(p).text, demo_patch::programs()[p].name) << p;
    // Sorted by name, the meter (an output) last.
    std::vector<std::string> names;
    for (int32_t i = 0; i < h.effect()->numParams; ++i) names.push_back(h.parameter_name(i).text);
    EXPECT_EQ(names, (std::vector<std::string>{"Attack", "Filter Pitch", "Release", "Resonance", "Volume", "Waveform",
                                               "Level"}));
    for (int32_t p = 0; p < demo_patch::kPrograms; ++p) {
        SCOPED_TRACE(demo_patch::programs()[p].name);
        h.set_program(p);
        EXPECT_EQ(h.program_name().text, demo_patch::programs()[p].name);
        for (const Knob& k : demo_patch::knobs())
            EXPECT_NEAR(h.get_parameter(parameter_index(h, k.title)), normalised(k, demo_patch::programs()[p]), 1e-6)
                << k.title;
        EXPECT_NEAR(h.get_parameter(parameter_index(h, "Waveform")), demo_patch::programs()[p].waveform / kLastWaveform,
                    1e-6);
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

// Every program sounds, and no two sound alike: the difference of their
// renders holds a good part of their level.
TEST_F(DemoPluginTest, EveryProgramIsASoundOfItsOwn) {
    constexpr int64_t kFrames = 16384;
    std::vector<std::vector<float>> sounds;
    for (int32_t p = 0; p < demo_patch::kPrograms; ++p) {
        sounds.push_back(play_note(p, kFrames));
        ASSERT_EQ(sounds.back().size(), static_cast<size_t>(kFrames)) << p;
        // The slow attacks (the pad, the wind) have only begun.
        EXPECT_GT(rms(sounds.back()), 0.001) << demo_patch::programs()[p].name;
    }
    for (size_t a = 0; a < sounds.size(); ++a)
        for (size_t b = a + 1; b < sounds.size(); ++b) {
            std::vector<float> d(sounds[a].size());
            for (size_t i = 0; i < d.size(); ++i) d[i] = sounds[a][i] - sounds[b][i];
            EXPECT_GT(rms(d), 0.25 * std::max(rms(sounds[a]), rms(sounds[b])))
                << demo_patch::programs()[a].name << " and " << demo_patch::programs()[b].name;
        }
}

// The bank chunk taken on any program gives a second instance every
// program's values and names, and comes back from it byte for byte.
TEST_F(DemoPluginTest, TheBankChunkCarriesEveryProgram) {
    for (int32_t p = 0; p < demo_patch::kPrograms; ++p) {
        SCOPED_TRACE(p);
        TestHost a, b;
        ASSERT_TRUE(load(a));
        a.set_program(p);
        const std::vector<uint8_t> chunk = a.get_chunk(false);
        ASSERT_FALSE(chunk.empty());
        ASSERT_TRUE(load(b));
        b.set_chunk(chunk, false);
        EXPECT_EQ(b.get_chunk(false), chunk);
        for (int32_t q = 0; q < demo_patch::kPrograms; ++q) {
            a.set_program(q);
            b.set_program(q);
            EXPECT_EQ(b.program_name().text, a.program_name().text);
            for (int32_t i = 0; i < a.effect()->numParams; ++i)
                EXPECT_EQ(b.get_parameter(i), a.get_parameter(i)) << q << " " << a.parameter_name(i).text;
        }
    }
}

// In a host whose C runtime writes a decimal comma: the bank chunk is the
// one of the "C" locale, and a fresh instance given it (and given a host's
// value between two stored ones) gives it back, to the byte.
TEST_F(DemoPluginTest, TheBankChunkComesBackInACommaLocale) {
    std::vector<uint8_t> c_locale;
    {
        TestHost a;
        ASSERT_TRUE(load(a));
        a.set_parameter(0, 0.123456f);
        c_locale = a.get_chunk(false);
    }
    ASSERT_FALSE(c_locale.empty());
    for (const char* language : {"German", "French"}) {
        CommaLocale comma(language);
        ASSERT_EQ(CommaLocale::decimal_point(), ",") << "no " << language << " locale (tools/setup.sh makes it)";
        TestHost a, b;
        ASSERT_TRUE(load(a));
        a.set_parameter(0, 0.123456f);
        EXPECT_EQ(a.get_chunk(false), c_locale) << comma.name();
        ASSERT_TRUE(load(b));
        EXPECT_EQ(b.set_chunk(c_locale, false), 1) << comma.name();
        EXPECT_EQ(b.get_chunk(false), c_locale) << comma.name();
        for (int32_t q = 0; q < demo_patch::kPrograms; ++q) {
            a.set_program(q);
            b.set_program(q);
            for (int32_t i = 0; i < a.effect()->numParams; ++i)
                EXPECT_EQ(b.get_parameter(i), a.get_parameter(i)) << comma.name() << " " << q << " " << i;
        }
    }
}

namespace {

// The knobs of the open panel and where they lie in the editor.
struct ShownKnob {
    CMyBmpCtrl* control;
    generic_parameter* parameter;
    KvPoint at;
};

void collect_knobs(CVisualOb& v, CVisualOb& view, std::vector<ShownKnob>& out) {
    if (auto* c = dynamic_cast<CMyBmpCtrl*>(&v); c && c->image() && c->image()->name() == "knob_med") {
        auto* mapper = dynamic_cast<control_mapper_bmc_param*>(c->mapper());
        out.push_back({c, mapper ? mapper->GetParameter() : nullptr, c->MapPointTo(&view, {0, 0})});
    }
    std::unique_ptr<it_visual_ob> it(v.CreateChildIterator());
    for (it->First(); !it->IsDone(); it->Next()) collect_knobs(*it->Current(), view, out);
}

// How many of the frame's opaque pixels the surface shows at `at`.
int32_t frame_mismatches(const SoftwareSurface& s, const SkinImageFields& knob, int32_t frame, KvPoint at) {
    int32_t wrong = 0;
    for (int32_t y = 0; y < demo_patch::kKnobSize; ++y)
        for (int32_t x = 0; x < demo_patch::kKnobSize; ++x) {
            const uint32_t p = knob.pixels[static_cast<size_t>((frame * demo_patch::kKnobSize + y) * knob.width + x)];
            if (p >> 24 == 0 && s.PixelAt(at.x + x, at.y + y) != p) ++wrong;
        }
    return wrong;
}

}  // namespace

// The frame of a value v (0..1) is (L x p + 50) / 100 with p the percent
// rounded; the panel shows exactly that frame's opaque pixels, and not its
// neighbours', for every knob on every program.
TEST_F(DemoPluginTest, TheKnobsShowTheFramesOfTheirStoredValues) {
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    Parent parent(demo_patch::kEditorWidth, demo_patch::kEditorHeight);
    ASSERT_EQ(h.edit_open(parent.window()), 1);
    CKelvortanViewVST& view = plugin->vst_editor()->view();
    const SkinImageFields knob = [] {
        for (const SkinImageFields& f : demo_patch::demo_skin({10, 10}, {}).images)
            if (f.name == "knob_med") return f;
        return SkinImageFields();
    }();
    for (int32_t p = 0; p < demo_patch::kPrograms; ++p) {
        SCOPED_TRACE(demo_patch::programs()[p].name);
        h.set_program(p);
        h.idle();
        parent.pump();
        std::vector<ShownKnob> shown;
        collect_knobs(view, view, shown);
        ASSERT_EQ(shown.size(), demo_patch::knobs().size());
        const KvRect r = view.GetRect();
        SoftwareSurface s(r.Width(), r.Height(), 0x123456);
        view.PaintTiled(s);
        for (const Knob& k : demo_patch::knobs()) {
            SCOPED_TRACE(k.title);
            auto it = std::find_if(shown.begin(), shown.end(),
                                   [&](const ShownKnob& c) { return c.parameter && c.parameter->GetName() == k.title; });
            ASSERT_NE(it, shown.end());
            const auto percent = static_cast<int32_t>(normalised(k, demo_patch::programs()[p]) * 100.0 + 0.5);
            const int32_t frame = (demo_patch::kKnobLastFrame * percent + 50) / 100;
            EXPECT_EQ(frame_mismatches(s, knob, frame, it->at), 0) << "frame " << frame;
            for (int32_t other : {frame - 1, frame + 1}) {
                if (other < 0 || other > demo_patch::kKnobLastFrame) continue;
                EXPECT_GT(frame_mismatches(s, knob, other, it->at), 0) << "frame " << other;
            }
        }
    }
    h.edit_close();
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
}

}  // namespace demo_plugin_test
