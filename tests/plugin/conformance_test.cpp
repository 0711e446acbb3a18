// The plug-in object driven in the orders real hosts use and through the
// validator's checks, on the fake document and on real patches.
#include <gtest/gtest.h>

#include "document/module_registry.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/oscillator_patch.h"
#include "tools/demo_patch/demo_patch.h"
#include "tools/testhost/host_sequences.h"
#include "tools/testhost/note_list.h"
#include "tools/testhost/plugin_validator.h"

namespace conformance_test {

namespace {

// Each test builds a RenderJob and gives it to run_all, which drives kv_vst_main with the same
// settings and job through the host call sequences and then the validator. The real-patch test
// installs its document factory first and keeps each case's patch file alive while that case runs.
class HostConformance : public PluginTest {
protected:
    // Failures are non-fatal, so a failed host sequence still lets the validator run and every
    // message is reported.
    static void expect_passed(const std::vector<CheckResult>& results) {
        for (const CheckResult& r : results)
            for (const std::string& f : r.failures) ADD_FAILURE() << r.name << ": " << f;
    }

    static RenderJob job_of(double seconds, const std::string& notes) {
        RenderJob job;
        // The cast truncates: 0.25 s gives 11025 frames and 0.4 s gives 17640, neither a multiple
        // of the 128-frame block.
        job.frames = static_cast<int64_t>(seconds * 44100.0);
        std::vector<HostNote> list;
        std::string error;
        // Empty notes skip the parser and leave the list empty, for a job without notes.
        EXPECT_TRUE(notes.empty() || parse_note_list(notes, list, error)) << error;
        job.midi = notes_to_timed(list, 44100.0);
        return job;
    }

    void run_all(const RenderJob& job) {
        HostSettings settings;
        settings.block_size = 128;
        expect_passed(run_host_sequences(&kv_vst_main, settings, job));
        expect_passed(run_validation(&kv_vst_main, settings, job));
    }
};

TEST_F(HostConformance, FakeDocumentWithParametersAndMidi) {
    fake_config().midi_delay = 3;
    run_all(job_of(0.25, "60:0.01:0.1,64:0.05:0.1"));
}

TEST_F(HostConformance, RealPatches) {
    install_patch_document_factory();
    OscillatorPatchOptions feedback;
    feedback.loop = OscillatorPatchOptions::Loop::pair;
    OscillatorPatchOptions effect;
    effect.header.plugin_flags = 0;
    effect.inputs = 2;
    OscillatorPatchOptions stereo;
    stereo.header.plugin_flags = 3;
    stereo.oscillator_outputs = 2;
    const struct {
        const char* what;
        std::vector<uint8_t> patch;
        const char* notes;
    } cases[] = {
        {"oscillator", write_oscillator_patch(), ""},
        {"demo", demo_patch::write_document(GetModuleRegistry()), "57:0.01:0.15,60:0.05:0.3,64:0.05:0.3,67:0.2:0.1"},
        {"feedback", write_oscillator_patch(feedback), ""},
        {"effect with audio inputs", write_oscillator_patch(effect), ""},
        {"two outputs in a stereo pair", write_oscillator_patch(stereo), ""},
    };
    for (const auto& c : cases) {
        // All check failures are raised from the one line in expect_passed, so the trace is what
        // tells the cases apart.
        SCOPED_TRACE(c.what);
        DatFile dat(c.patch);
        // An unwritten file ends the whole test, while failures inside run_all let the later cases
        // run.
        ASSERT_TRUE(dat.written());
        run_all(job_of(0.4, c.notes));
    }
}

}  // namespace

}  // namespace conformance_test
