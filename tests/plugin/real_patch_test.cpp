// Real patch documents through the plug-in: reading, publishing, chunks,
// damaged input and the build errors they meet.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/fourcc.h"
#include "document/container.h"
#include "document/line.h"
#include "document/plug.h"
#include "document/programs/program_chunk.h"
#include "engine/kv_audio_master.h"
#include "platform/vst2/vst2_opcodes.h"
#include "plugin/kv_vst.h"
#include "plugin/patch_plugin_document.h"
#include "plugin/plugin_path.h"
#include "plugin/vst_main.h"
#include "tests/plugin/plugin_fakes.h"
#include "tests/plugin/plugin_fixture.h"
#include "tests/support/oscillator_patch.h"
#include "tests/support/oscillator_patch_check.h"
#include "tools/testhost/test_host.h"

namespace real_patch_test {

// ---- the real patch document ----------------------------------------------------------------

TEST_F(PluginTest, RealPatchDocumentPlaysTheOscillator) {
    // The factory goes in before any host loads, so the refused load below fails for want of a
    // document, not for want of a document type to build.
    install_patch_document_factory();
    {
        // No resource and no ".dat": no effect.
        TestHost h;
        std::string error;
        EXPECT_FALSE(h.load(&kv_vst_main, error));
    }
    // Declared at test scope because both the direct read and the host's load below depend on this
    // document.
    DatFile dat(write_oscillator_patch());
    ASSERT_TRUE(dat.written());
    {
        // The document as read, before the plug-in wires the host's IO in.
        kv_patch_document doc(nullptr);
        ASSERT_TRUE(doc.LoadEmbeddedPatch(plugin_library_path()));
        // Each mismatch becomes its own non-fatal failure, so one run lists them all and still
        // goes on to the playback checks.
        for (const std::string& m : oscillator_document_mismatches(doc.document())) ADD_FAILURE() << m;
    }
    TestHost h;
    KvVst* plugin = load(h);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(h.effect()->numInputs, 0);
    EXPECT_EQ(h.effect()->numOutputs, 1);
    EXPECT_EQ(h.effect()->uniqueID, text_to_fourcc("KvOs"));
    ASSERT_TRUE(plugin->patch_container());
    EXPECT_EQ(plugin->patch_container()->GetName(), "Synth");
    h.set_block_size(256);
    h.resume();
    RenderJob job;
    job.frames = 22050;
    const RenderResult r = h.render(job);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.outputs.size(), 1u);
    EXPECT_EQ(r.non_finite, 0);
    // Drops the first 4410 samples, 0.1 s at 44100 Hz, so the start of the sound does not count.
    // 17640 samples, 0.4 s, remain for the level and pitch checks.
    const std::vector<float> tail(r.outputs[0].begin() + 4410, r.outputs[0].end());
    EXPECT_GT(rms(tail), 0.05) << "not silent";
    // The level check alone would pass on noise or a wrong pitch. The zero crossing rate ties the
    // output to the patch's frequency within 1 %.
    EXPECT_NEAR(crossing_rate(tail, 44100.0), kOscillatorPatchHz, kOscillatorPatchHz * 0.01);
    h.suspend();
}

namespace {

// The container the real document exposes.
CContainer& real_patch(KvVst& plugin) {
    // The cast is unchecked: it holds only while the plug-in has a patch container and that
    // container is a kv_container_patch, so callers must have loaded a patch document first.
    return static_cast<kv_container_patch*>(plugin.patch_container())->container();
}

// "from -> to" for every highlighted wire among the container's children.
std::set<std::string> highlighted_wires(CContainer& c) {
    // A set gives a fixed order and folds parallel wires between the same two modules into one
    // entry, so callers can compare the whole result with one expected value.
    std::set<std::string> out;
    for (CDocOb* child : c.children()) {
        auto* w = dynamic_cast<CLine2*>(child);
        // Children that are not wires fail the cast and are skipped, as are wires with a loose
        // end, which have no owner to name. Wires inside nested containers are not visited.
        if (w && w->highlighted() && w->from() && w->to())
            out.insert(w->from()->owner()->GetName() + " -> " + w->to()->owner()->GetName());
    }
    return out;
}

}  // namespace

TEST_F(PluginTest, RealOldAndEmptySkinPatchesPublishTheirOutputAndPlay) {
    // Documents before 94962 store no datatype for container IO pins; the
    // pins take the datatype of what they are wired to inside.
    install_patch_document_factory();
    struct Case {
        const char* what;
        int32_t version;
        int32_t has_skin, skin_count;
    };
    // The first two rows vary the version and carry no skin block. The last two keep version 94994
    // and mark a skin block as present, with a count of 0 or -3 that must be read as no skins
    // rather than stop the load.
    const Case cases[] = {
        {"version 94399", 94399, 0, 0},
        {"version 50", 50, 0, 0},
        {"an empty skin block", 94994, 1, 0},
        {"a skin block of a negative count", 94994, 1, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OscillatorPatchOptions options;
        options.version = c.version;
        options.header.has_skin = c.has_skin;
        options.header.skin_count = c.skin_count;
        DatFile dat(write_oscillator_patch(options));
        ASSERT_TRUE(dat.written());
        TestHost h;
        ASSERT_TRUE(load(h));
        EXPECT_TRUE(boxes.texts.empty());
        EXPECT_EQ(h.effect()->numOutputs, 1);
        // Asks for the pin as the host sees it: a pin left without a datatype could still be
        // counted in numOutputs, so the count alone is not enough.
        ASSERT_TRUE(h.output_properties(0).given);
        h.set_block_size(256);
        h.resume();
        RenderJob job;
        job.frames = 11025;
        const RenderResult r = h.render(job);
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(r.outputs.size(), 1u);
        EXPECT_GT(rms(settled(r.outputs[0])), 0.05);
        EXPECT_NEAR(crossing_rate(settled(r.outputs[0]), 44100.0), kOscillatorPatchHz, kOscillatorPatchHz * 0.01);
        h.suspend();
    }
}

TEST_F(PluginTest, RealFeedbackPatchShowsTheMessageOnceAndPlaysSilence) {
    install_patch_document_factory();
    using Loop = OscillatorPatchOptions::Loop;
    // The text and the highlight name the same two modules in opposite order. For the pair, the
    // message reads Loop B -> Loop A while the red wire runs from Loop A to Loop B.
    const struct {
        const char* what;
        Loop loop;
        const char* text;
        const char* highlighted;
    } cases[] = {
        {"two modules wired into each other", Loop::pair,
         "This patch contains a FEEDBACK path (highlighed in red), Please remove.\n Synth.Loop B -> Synth.Loop A",
         "Loop A -> Loop B"},
        {"a loop through the oscillator", Loop::through_oscillator,
         "This patch contains a FEEDBACK path (highlighed in red), Please remove.\n Synth.Oscillator -> Synth.Loop A",
         "Loop A -> Oscillator"},
        // "Loop A" meets both returns ordered below it and names the last.
        {"two returns into one module", Loop::two_returns,
         "This patch contains a FEEDBACK path (highlighed in red), Please remove.\n Synth.Loop A -> Synth.Loop C",
         "Loop C -> Loop A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OscillatorPatchOptions options;
        options.loop = c.loop;
        DatFile dat(write_oscillator_patch(options));
        ASSERT_TRUE(dat.written());
        // The message list outlives a case, and each case ends with two messages in it, so without
        // this the check after the next load would fail.
        boxes.texts.clear();
        TestHost h;
        KvVst* plugin = load(h);
        ASSERT_TRUE(plugin);
        EXPECT_TRUE(boxes.texts.empty());  // loading says nothing
        // Taken before resume, so the highlight found later must come from the build that resume
        // starts, not from reading the document.
        EXPECT_TRUE(highlighted_wires(real_patch(*plugin)).empty());
        h.set_block_size(64);
        h.resume();
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], c.text);
        // Comparing the whole set also fails if a second wire is highlighted, not only if the
        // expected one is missing.
        EXPECT_EQ(highlighted_wires(real_patch(*plugin)), std::set<std::string>{c.highlighted});
        // The failed build leaves no engine behind, yet the host may go on calling for audio,
        // which the blocks below do.
        EXPECT_EQ(plugin->application().engine_master(), nullptr);
        // Four blocks of 64 give 256 samples, each compared with exactly zero. A tolerance would
        // let leftover or uninitialised buffer contents through.
        for (int i = 0; i < 4; ++i)
            for (float x : block(h, 64)) ASSERT_EQ(x, 0.0f);
        h.idle();
        EXPECT_EQ(boxes.texts.size(), 1u);
        // Every resume builds again and says so again.
        h.suspend();
        h.resume();
        // The list is not cleared between the two resumes, so a size of 2 means the second one
        // added exactly one message.
        ASSERT_EQ(boxes.texts.size(), 2u);
        EXPECT_EQ(boxes.texts[1], c.text);
        for (float x : block(h, 64)) ASSERT_EQ(x, 0.0f);
        h.suspend();
    }
}

TEST_F(PluginTest, RealBankChunkRoundTripsThroughTheHost) {
    install_patch_document_factory();
    // Names of its own set this document apart from the default one loaded later, whose first
    // program is "Patch 1".
    OscillatorPatchOptions named;
    for (int i = 1; i <= 128; ++i) named.program_names.push_back("Bank " + std::to_string(i));
    // Held in an optional so that this document can be given up and another put in its place
    // halfway through the test.
    std::optional<DatFile> dat(std::in_place, write_oscillator_patch(named));
    ASSERT_TRUE(dat->written());
    std::vector<uint8_t> bank, preset;
    {
        // The first host lives only in this block. It is gone before the document is exchanged,
        // and only the two byte vectors carry its state onwards.
        TestHost a;
        ASSERT_TRUE(load(a));
        EXPECT_EQ(a.program_name().text, "Bank 1");
        // Renaming after the load makes the chunks carry an edit that no document on disk
        // contains.
        a.set_program_name("Lead Tone");
        bank = a.get_chunk(false);
        preset = a.get_chunk(true);
    }
    // No registered module type is a control yet: the chunk holds no
    // parameter, only the names.
    const auto word = [](const std::vector<uint8_t>& b, size_t at) {
        // Reads a little-endian word; the caller must ensure that at + 3 is inside the vector.
        // Bytes CA 00 0D 00 give 202 + 13 * 65536 = 852170. The top byte is made unsigned before
        // its shift because a byte of 0x80 or more, promoted to int, would be shifted into the
        // sign bit.
        return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
    };
    // Twelve bytes cover the three words read at offsets 0, 4 and 8.
    ASSERT_GE(bank.size(), 12u);
    EXPECT_EQ(word(bank, 0), 852170);
    EXPECT_EQ(word(bank, 4), 0);
    EXPECT_EQ(word(bank, 8), 128);
    ASSERT_GE(preset.size(), 12u);
    // A preset chunk has the same layout as a bank but counts a single program, where the bank
    // counts 128.
    EXPECT_EQ(word(preset, 8), 1);

    dat.reset();
    dat.emplace(write_oscillator_patch());
    ASSERT_TRUE(dat->written());
    // False sends the bank and true the preset. Each pass loads a fresh host, so a name restored
    // by the bank cannot make the preset pass succeed.
    for (bool is_preset : {false, true}) {
        SCOPED_TRACE(is_preset);
        TestHost b;
        ASSERT_TRUE(load(b));
        EXPECT_EQ(b.program_name().text, "Patch 1");
        const std::vector<uint8_t>& chunk = is_preset ? preset : bank;
        // Shows that the host's state differs beforehand; otherwise the equality after set_chunk
        // would prove nothing.
        EXPECT_NE(b.get_chunk(is_preset), chunk);
        b.set_chunk(chunk, is_preset);
        EXPECT_EQ(b.program_name().text, "Lead Tone");
        EXPECT_EQ(b.program_name_indexed(0).text, "Lead Tone");
        // Byte equality covers every stored name, not just the current program's that the two
        // checks above look at.
        EXPECT_EQ(b.get_chunk(is_preset), chunk);
    }
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(PluginTest, RealDamagedChunkChangesNothing) {
    install_patch_document_factory();
    DatFile dat(write_oscillator_patch());
    ASSERT_TRUE(dat.written());
    TestHost h;
    ASSERT_TRUE(load(h));
    // Two states are saved. "Other" supplies the bytes to damage and "Kept" is what the host
    // holds, so a damaged chunk that is even partly applied shows up as a changed name or bank.
    h.set_program_name("Other");
    const std::vector<uint8_t> other = h.get_chunk(false);
    h.set_program_name("Kept");
    const std::vector<uint8_t> kept = h.get_chunk(false);
    ASSERT_NE(other, kept);
    // magic | n = 0 | m = 128 | names, the first one "Other"
    const auto with_word = [&other](size_t at, uint32_t v) {
        // Works on a copy, so each case differs from the intact chunk in one word only. The word
        // is stored low byte first: 852171 becomes CB 00 0D 00.
        std::vector<uint8_t> b = other;
        for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
        return b;
    };
    // Keeps the first n bytes; n must not exceed the chunk's size. With 12, the three header words
    // remain and no name; with 15, three bytes of the first name are left.
    const auto cut = [&other](size_t n) { return std::vector<uint8_t>(other.begin(), other.begin() + static_cast<std::ptrdiff_t>(n)); };
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"one byte", cut(1)},
        {"up to the program count", cut(12)},
        {"inside the first name", cut(15)},
        {"the last byte missing", cut(other.size() - 1)},
        {"unknown magic", with_word(0, 852171)},
        {"parameter count beyond the bytes", with_word(4, 0x7FFFFFFF)},
        {"negative parameter count", with_word(4, 0xFFFFFFFF)},
        {"no programs", with_word(8, 0)},
        {"program count beyond the bytes", with_word(8, 0x7FFFFFFF)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Compared as a std::string because two char pointers would compare addresses. An unknown
        // magic is refused without a message, while the other kinds of damage show one.
        const bool silent = std::string(c.what) == "unknown magic";
        // The damaged bytes come from a bank chunk, but they are offered as a preset too, since
        // both ways in must refuse them.
        for (bool is_preset : {false, true}) {
            boxes.texts.clear();
            h.set_chunk(c.bytes, is_preset);
            EXPECT_EQ(h.program_name().text, "Kept");
            // The whole bank is compared because the current name alone would miss a change to
            // another program.
            EXPECT_EQ(h.get_chunk(false), kept);
            ASSERT_EQ(boxes.texts.size(), silent ? 0u : 1u);
            if (!silent) {
                EXPECT_EQ(boxes.texts[0], kChunkDamagedText);
            }
        }
    }
    // The whole chunk still loads.
    h.set_chunk(other, false);
    // Also shows that the refusals came from the damage, and that the run of refused chunks left
    // the host able to accept a good one.
    EXPECT_EQ(h.program_name().text, "Other");
}

TEST_F(PluginTest, RealPatchPublishesItsCountsAndIgnoresIndexesOutOfRange) {
    // flags_set must all be present in the effect's flags and flags_clear all absent. plugin_flags
    // of 1 and 3 expect a synth and 2 an effect; can_mono of 1 expects effFlagsCanMono.
    const struct {
        const char* what;
        const char* id;
        int32_t plugin_flags, can_mono, program_count, oscillator_outputs, inputs;
        int32_t flags_set, flags_clear, pin_flags;
    } cases[] = {
        {"synth, one output", "KvOs", 1, 0, 1, 1, 0, effFlagsIsSynth, effFlagsCanMono, kVstPinIsActive},
        {"effect in stereo pairs, eight programs", "KvFx", 2, 1, 8, 1, 1, effFlagsCanMono, effFlagsIsSynth,
         kVstPinIsActive | kVstPinIsStereo},
        {"three outputs in pairs", "Kv3o", 3, 0, 16, 2, 1, effFlagsIsSynth, effFlagsCanMono, kVstPinIsActive},
    };
    install_patch_document_factory();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OscillatorPatchOptions options;
        options.header.id = c.id;
        options.header.plugin_flags = c.plugin_flags;
        options.header.can_mono = c.can_mono;
        options.header.program_count = c.program_count;
        options.oscillator_outputs = c.oscillator_outputs;
        options.inputs = c.inputs;
        DatFile dat(write_oscillator_patch(options));
        ASSERT_TRUE(dat.written());
        TestHost h;
        KvVst* plugin = load(h);
        ASSERT_TRUE(plugin);
        const AEffect* e = h.effect();
        // Each input returns on an output of its own after the oscillator's, so the third case has
        // 2 + 1 = 3 outputs and one input.
        const int32_t outputs = c.oscillator_outputs + c.inputs;
        EXPECT_EQ(e->numParams, 0);    // no registered module type is a control yet
        // One program is published even where the header asks for 8 or 16, which is why program
        // index 1 counts as out of range below.
        EXPECT_EQ(e->numPrograms, 1);  // no "Patch Select" in the patch
        EXPECT_EQ(e->numInputs, c.inputs);
        EXPECT_EQ(e->numOutputs, outputs);
        EXPECT_EQ(e->uniqueID, text_to_fourcc(c.id));
        const int32_t always = effFlagsHasEditor | effFlagsProgramChunks | effFlagsCanReplacing;
        // The mask limits the comparison to the required bits, so flags not named in either check
        // do not affect the result.
        EXPECT_EQ(e->flags & (always | c.flags_set), always | c.flags_set);
        EXPECT_EQ(e->flags & (c.flags_clear | effFlagsHasVu | effFlagsHasClip), 0);
        for (int32_t i = 0; i < outputs; ++i) {
            const HostPin pin = h.output_properties(i);
            ASSERT_TRUE(pin.given);
            EXPECT_EQ(pin.properties.flags, c.pin_flags);
        }
        // The index equal to the count is the first one past the last pin.
        EXPECT_FALSE(h.output_properties(outputs).given);
        // In VST2 an answer of -1 is a definite no, whereas 0 would only mean that the plug-in
        // does not know.
        EXPECT_EQ(h.can_do("receiveVstMidiEvent"), -1);
        EXPECT_EQ(h.can_do("sendVstMidiEvent"), -1);

        // With numParams at 0, even index 0 is out of range. The value 0.5 must be dropped:
        // reading it back gives 0.0.
        for (int32_t i : {-1, 0, 1}) {
            SCOPED_TRACE(i);
            h.set_parameter(i, 0.5f);
            EXPECT_EQ(h.get_parameter(i), 0.0f);
            EXPECT_EQ(h.can_be_automated(i), 0);
            EXPECT_EQ(h.parameter_name(i).text, "");
            EXPECT_EQ(h.parameter_label(i).text, "");
            EXPECT_EQ(h.parameter_display(i).text, "");
        }
        for (int32_t p : {-1, 1, c.program_count}) {
            SCOPED_TRACE(p);
            h.set_program(p);
            EXPECT_EQ(h.get_program(), 0);
            EXPECT_EQ(h.program_name_indexed(p).text, "");
            EXPECT_EQ(h.copy_program(p), 0);
        }
        EXPECT_EQ(h.program_name_indexed(0).text, "Patch 1");
        // The container does have a second program name. The empty text the host got for index 1
        // therefore comes from the published count of one, not from a missing name.
        EXPECT_EQ(real_patch(*plugin).GetProgramName(1), "Patch 2");
        EXPECT_EQ(h.copy_program(0), 1);
        // Copying the only program onto itself succeeds, and the changed name is the visible trace
        // of it.
        EXPECT_EQ(h.program_name().text, "(Copy 1) Patch 1");

        // The oscillator on its outputs, each input inverted on the one after.
        h.set_block_size(128);
        h.resume();
        EXPECT_EQ(h.wanted_events(), 0);  // no MIDI input pin
        RenderJob job;
        job.frames = 8820;
        job.sine_hz = 300.0;
        const RenderResult r = h.render(job);
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(static_cast<int32_t>(r.outputs.size()), outputs);
        EXPECT_EQ(r.non_finite, 0);
        for (int32_t k = 0; k < c.oscillator_outputs; ++k)
            EXPECT_NEAR(crossing_rate(settled(r.outputs[static_cast<size_t>(k)]), 44100.0), kOscillatorPatchHz,
                        kOscillatorPatchHz * 0.01);
        // The input is a 300 Hz sine, 147 samples long per period at 44100 Hz. A stride of 41
        // shares no factor with 147, so the 216 points checked reach every phase of the wave
        // without testing every sample.
        for (int32_t k = c.oscillator_outputs; k < outputs; ++k)
            for (int64_t i = 0; i < job.frames; i += 41) {
                // Rebuilds the host's input at sample i, with amplitude 0.5 and phase zero. At i =
                // 41 it is about 0.492, so the output must be about -0.492 at that same index; a
                // delay of even one sample would fail.
                const double x = 0.5 * std::sin(2.0 * 3.14159265358979 * 300.0 * static_cast<double>(i) / 44100.0);
                EXPECT_NEAR(r.outputs[static_cast<size_t>(k)][static_cast<size_t>(i)], -x, 1e-4) << i;
            }
        h.suspend();
    }
}

TEST_F(PluginTest, RealPatchInTwoInstancesAtDifferentRatesAndBlockSizes) {
    install_patch_document_factory();
    DatFile dat(write_oscillator_patch());
    ASSERT_TRUE(dat.written());
    TestHost a(host_at(44100.0, 64)), b(host_at(96000.0, 333));
    KvVst* pa = load_at(a, 44100.0, 64);
    KvVst* pb = load_at(b, 96000.0, 333);
    ASSERT_TRUE(pa && pb);
    a.resume();
    b.resume();  // after a: the rate b set last must not reach a's engine
    RenderJob job;
    // Four rounds of 4000 make 16000 samples per call of play. Neither 64 nor 333 divides 4000, so
    // the exact clock values below also show that a short last block is counted by its real
    // length.
    job.frames = 4000;
    // Four rounds, one instance after the other; each output with its rate.
    const auto play = [&](double rate_a, double rate_b) {
        std::vector<float> out_a, out_b;
        for (int round = 0; round < 4; ++round) {
            const RenderResult ra = a.render(job);
            const RenderResult rb = b.render(job);
            ASSERT_EQ(ra.error + rb.error, "");
            EXPECT_EQ(ra.non_finite + rb.non_finite, 0);
            out_a.insert(out_a.end(), ra.outputs[0].begin(), ra.outputs[0].end());
            out_b.insert(out_b.end(), rb.outputs[0].begin(), rb.outputs[0].end());
        }
        EXPECT_GT(rms(settled(out_a)), 0.05);
        EXPECT_GT(rms(settled(out_b)), 0.05);
        EXPECT_NEAR(crossing_rate(settled(out_a), rate_a), kOscillatorPatchHz, kOscillatorPatchHz * 0.01);
        EXPECT_NEAR(crossing_rate(settled(out_b), rate_b), kOscillatorPatchHz, kOscillatorPatchHz * 0.01);
    };
    play(44100.0, 96000.0);
    EXPECT_EQ(pa->application().engine_master()->master_clock(), 16000u);
    EXPECT_EQ(pb->application().engine_master()->master_clock(), 16000u);

    // Stopped and restarted from a's panel: a new engine at a's own rate.
    pa->application().ToggleSound();
    pa->application().ToggleSound();
    play(44100.0, 96000.0);
    EXPECT_EQ(pa->application().engine_master()->master_clock(), 16000u);
    // b's clock runs on from 16000 to 32000, so a's restart did not touch its engine, while a's
    // clock has begun again from zero.
    EXPECT_EQ(pb->application().engine_master()->master_clock(), 32000u);

    // A new rate for one rebuilds only that one; the other plays on.
    a.set_sample_rate(48000.0);
    play(48000.0, 96000.0);
    EXPECT_EQ(pa->application().engine_master()->sample_rate(), 48000.0f);
    EXPECT_EQ(pb->application().engine_master()->sample_rate(), 96000.0f);
    EXPECT_EQ(pa->application().engine_master()->master_clock(), 16000u);
    // The third call of play brings b to 3 * 16000 on the same engine, while a has counted one
    // call since its rebuild.
    EXPECT_EQ(pb->application().engine_master()->master_clock(), 48000u);
    EXPECT_TRUE(boxes.texts.empty());
    a.suspend();
    b.suspend();
}

TEST_F(PluginTest, RealTruncatedPatchGivesOneMessageAndNoEffect) {
    install_patch_document_factory();
    const std::vector<uint8_t> bytes = write_oscillator_patch();
    // The cuts range from a single byte to a document short of only its last byte, where nearly
    // everything has been read before the end is missed. The braces give the list one element
    // type, size_t.
    for (size_t n : {size_t{1}, size_t{40}, bytes.size() / 2, bytes.size() - 1}) {
        SCOPED_TRACE(n);
        DatFile dat(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
        ASSERT_TRUE(dat.written());
        boxes.texts.clear();
        TestHost h;
        std::string error;
        EXPECT_FALSE(h.load(&kv_vst_main, error));
        // Stops the test here if there is no message, because the next line reads the first one.
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "unexpected end of archive");
    }
}

}  // namespace real_patch_test
