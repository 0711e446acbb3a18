// The wave shapers in a real patch through the plug-in object: a fixed
// input level comes out as the curve's value at that level, for a curve of
// points and for a formula, inside and beyond the -5..5 V range.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/module_registry.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/patch_frame.h"

namespace wave_shaper_patch_test {

namespace {

// Flat at 0 V below 0 V, then falling as -x.
constexpr const char* kFold = "(-5.0,0.0)(-4.0,0.0)(-3.0,0.0)(-2.0,0.0)(-1.0,0.0)(0.0,0.0)(1.0,-1.0)(2.0,-2.0)"
                              "(3.0,-3.0)(4.0,-4.0)(5.0,-5.0)";

struct ShaperCase {
    const char* type;
    const char* curve;  // nullptr: the writer's default (the identity, or 5 * sin(x/PI))
    const char* input;  // volts on "Signal In"
    double volts;       // expected output
};

const ShaperCase kCases[] = {
    {"WaveShaper", kFold, "2.5", -2.5},         {"WaveShaper", kFold, "-3", 0.0},
    {"WaveShaper", kFold, "7", -5.0},           {"WaveShaper", nullptr, "1.5", 1.5},
    {"WaveShaper2", "x*x/5", "3", 1.8},         {"WaveShaper2", "x*x/5", "-4", 3.2},
    {"WaveShaper2", "X * x / 5", "-9", 5.0},
};
constexpr int kCaseCount = static_cast<int>(sizeof kCases / sizeof kCases[0]);

std::vector<uint8_t> write_wave_shaper_patch() {
    PatchWriter w(GetModuleRegistry());
    PatchFrame f(w, "Shapers");
    std::vector<PatchWriter::Pin*> out;
    for (int i = 0; i < kCaseCount; ++i) out.push_back(&f.output());
    for (int i = 0; i < kCaseCount; ++i) {
        const ShaperCase& c = kCases[i];
        PatchWriter::Module& m = f.add(c.type);
        if (c.curve) m.control->texts = {c.curve};
        m.pin("Signal In").value = c.input;
        f.connect(m.pin("Signal Out"), *out[static_cast<size_t>(i)]);
    }
    DocumentHeader h;
    h.id = "Shap";
    h.program_count = 1;
    h.plugin_flags = 1;
    return f.write(h);
}

}  // namespace

TEST_F(PluginTest, WaveShapersGiveTheCurveAtTheInputLevel) {
    install_patch_document_factory();
    DatFile dat(write_wave_shaper_patch());
    ASSERT_TRUE(dat.written());
    TestHost h;
    ASSERT_TRUE(load(h));
    ASSERT_EQ(h.effect()->numOutputs, kCaseCount);
    h.set_block_size(256);
    h.resume();
    RenderJob job;
    job.frames = 2048;
    const RenderResult r = h.render(job);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.non_finite, 0);
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    ASSERT_EQ(r.outputs.size(), static_cast<size_t>(kCaseCount));
    for (int i = 0; i < kCaseCount; ++i) {
        const ShaperCase& c = kCases[i];
        const std::vector<float>& o = r.outputs[static_cast<size_t>(i)];
        ASSERT_EQ(o.size(), 2048u);
        for (size_t k : {size_t{300}, o.size() - 1})
            EXPECT_NEAR(o[k] * 10.0, c.volts, 0.01) << c.type << " " << (c.curve ? c.curve : "default") << " at "
                                                    << c.input << " V, sample " << k;
    }
}

}  // namespace wave_shaper_patch_test
