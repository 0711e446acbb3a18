// The test host driving the tests' dummy plug-in through its entry point,
// as it drives a DLL.
#include "tools/testhost/test_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>

#include "tests/vst/dummy_plugin.h"

namespace test_host_test {

namespace {

// The object field is a void pointer, so the cast goes back to AudioEffect first and only then
// down to DummyPlugin. It holds only for a host that loaded dummy_plugin_main, and the pointer
// dies with host.close().
DummyPlugin* dummy_of(TestHost& host) {
    return static_cast<DummyPlugin*>(static_cast<AudioEffect*>(host.effect()->object));
}

// Fields not set here stay zero. byteSize is 24 because it leaves out the two leading 4-byte
// fields, type and byteSize, of the 32-byte record.
VstMidiEvent midi_event(int32_t delta, uint8_t status, uint8_t data1, uint8_t data2) {
    VstMidiEvent ev{};
    ev.type = kVstMidiType;
    ev.byteSize = 24;
    ev.deltaFrames = delta;
    ev.midiData[0] = static_cast<char>(status);
    ev.midiData[1] = static_cast<char>(data1);
    ev.midiData[2] = static_cast<char>(data2);
    return ev;
}

// Loaded, opened and resumed at the given rate and block size.
void start(TestHost& host, double rate = 44100.0, int32_t block = 64) {
    std::string error;
    // ASSERT_TRUE expands to a plain return on failure, so this helper has to return void.
    ASSERT_TRUE(host.load(&dummy_plugin_main, error)) << error;
    host.open();
    // Rate and block size go in while the plug-in is still suspended; resume comes last so that
    // processing starts with both known.
    host.set_sample_rate(rate);
    host.set_block_size(block);
    host.resume();
}

// One program, no parameters. It writes only the first output, so whatever the host put into the
// second one beforehand comes back unchanged.
class Lazy : public AudioEffectX {
public:
    explicit Lazy(audioMasterCallback host) : AudioEffectX(host, 1, 0) {}
    void processReplacing(float**, float** outputs, int32_t frames) override {
        for (int32_t i = 0; i < frames; ++i) outputs[0][i] = 0.0f;  // the right channel is left alone
    }
};

// Breaks the text length limits on purpose in two calls and keeps them in a third, so the host's
// overrun flag can be seen both set and clear.
class Chatty : public AudioEffectX {
public:
    explicit Chatty(audioMasterCallback host) : AudioEffectX(host, 1, 1) {}
    void processReplacing(float**, float**, int32_t) override {}
    // 25 characters and the terminator make 26 bytes, against a program name limit of 24.
    void getProgramName(char* name) override { std::strcpy(name, "twenty-five characters ok"); }
    bool getVendorString(char* text) override {
        // With the terminator at index 80 this writes 81 bytes, so the buffer handed in must have
        // at least that much room behind the nominal 64.
        std::memset(text, 'v', 80);  // no terminator within the buffer's 64
        text[80] = '\0';
        return true;
    }
    void getParameterName(int32_t, char* text) override { std::strcpy(text, "Fine"); }
};

// The new object is reachable only through the returned AEffect, so releasing it is left to the
// closing of the effect.
AEffect* KV_VST_CALL lazy_main(audioMasterCallback host) {
    return (new Lazy(host))->getAeffect();
}

AEffect* KV_VST_CALL chatty_main(audioMasterCallback host) {
    return (new Chatty(host))->getAeffect();
}

// The record is static so the pointer outlives the call. Apart from the magic it is all zero,
// function pointers included, so load has to check the magic before it dispatches anything.
AEffect* KV_VST_CALL fake_main(audioMasterCallback) {
    static AEffect fake{};
    fake.magic = vst_four_char("Nope");
    return &fake;
}

}  // namespace

// The live counter shows that the plug-in object is destroyed exactly once on both ways out: an
// explicit close, and a host that merely goes out of scope.
TEST(TestHost, LoadsAndClosesThePlugin) {
    // The counter is static and shared by all tests in the program, so it starts from a known
    // value here.
    DummyPlugin::live = 0;
    {
        TestHost host;
        start(host);
        ASSERT_TRUE(host.loaded());
        // resvd1 is a field set aside for the host. It carries the address of the owning TestHost,
        // which can thus be found from the AEffect alone.
        EXPECT_EQ(host.effect()->resvd1, reinterpret_cast<intptr_t>(&host));
        EXPECT_EQ(DummyPlugin::live, 1);
        // During construction the plug-in asked for idle calls; at resume for events.
        EXPECT_TRUE(host.needs_idle());
        EXPECT_EQ(host.wanted_events(), 1);
        EXPECT_EQ(dummy_of(host)->resumes, 1);
        EXPECT_EQ(dummy_of(host)->host_rate, 44100.0);
        host.close();
        EXPECT_FALSE(host.loaded());
        EXPECT_EQ(DummyPlugin::live, 0);
        // A loaded dummy answers 2300 to this opcode, so 0 shows that the call no longer reaches
        // an effect after close.
        EXPECT_EQ(host.dispatch(effGetVstVersion), 0);
    }
    {
        TestHost host;
        start(host);
        EXPECT_EQ(DummyPlugin::live, 1);
    }  // the host's destructor suspends and closes
    EXPECT_EQ(DummyPlugin::live, 0);
}

// Each refusal must come back as false from load, leaving nothing loaded and no dummy instance
// alive.
TEST(TestHost, RefusesWhatIsNoPlugin) {
    HostSettings old_host;
    // A host version of 0 makes the dummy's entry point return null, which load turns into the
    // error text below.
    old_host.version = 0;
    TestHost host(old_host);
    std::string error;
    EXPECT_FALSE(host.load(&dummy_plugin_main, error));
    EXPECT_EQ(error, "the plug-in's entry point returned no effect");
    EXPECT_EQ(DummyPlugin::live, 0);

    TestHost other;
    EXPECT_FALSE(other.load(&fake_main, error));
    EXPECT_NE(error.find("'VstP' magic"), std::string::npos);
    EXPECT_FALSE(other.loaded());
    EXPECT_FALSE(other.load(nullptr, error));
}

// The calls start on the plug-in's side: each fx method goes through the host callback into
// TestHost, and the answer travels back the same way.
TEST(TestHost, CallbackAnswers) {
    HostSettings settings;
    settings.block_size = 128;
    TestHost host(settings);
    start(host, 48000.0, 128);
    DummyPlugin* fx = dummy_of(host);
    char text[kVstMaxVendorStrLen];
    EXPECT_EQ(fx->getMasterVersion(), 2400);
    EXPECT_TRUE(fx->getHostVendorString(text));
    EXPECT_STREQ(text, "Kelvortan");
    EXPECT_TRUE(fx->getHostProductString(text));
    EXPECT_STREQ(text, "kv_testhost");
    EXPECT_EQ(fx->getHostVendorVersion(), 1);
    EXPECT_TRUE(fx->canHostDo("sendVstMidiEvent"));
    EXPECT_TRUE(fx->canHostDo("sendVstTimeInfo"));
    // Capability names are compared with case, so a capital S is enough for a no.
    EXPECT_FALSE(fx->canHostDo("SendVstMidiEvent"));
    EXPECT_FALSE(fx->canHostDo("offline"));
    EXPECT_EQ(fx->updateSampleRate(), 48000.0);
    EXPECT_EQ(fx->updateBlockSize(), 128);
    // No block is being processed at this moment, hence the user level and not the realtime one.
    EXPECT_EQ(fx->getCurrentProcessLevel(), kVstProcessLevelUser);
    EXPECT_EQ(fx->getHostLanguage(), kVstLangEnglish);
    EXPECT_TRUE(fx->sizeWindow(320, 240));
    EXPECT_EQ(host.window_size(), std::make_pair(320, 240));

    // Loading and resuming also make callbacks; clearing them first lets the counts below be
    // exact.
    host.clear_records();
    EXPECT_TRUE(fx->updateDisplay());
    EXPECT_TRUE(fx->updateDisplay());
    EXPECT_TRUE(fx->ioChanged());
    EXPECT_TRUE(fx->beginEdit(0));
    fx->setParameterAutomated(0, 0.5f);
    fx->setParameterAutomated(0, 0.5f);  // every call is recorded
    EXPECT_TRUE(fx->endEdit(0));
    EXPECT_EQ(host.calls(audioMasterUpdateDisplay), 2);
    EXPECT_EQ(host.calls(audioMasterIOChanged), 1);
    const auto automation = host.automation();
    ASSERT_EQ(automation.size(), 2u);
    EXPECT_EQ(automation[1].index, 0);
    EXPECT_EQ(automation[1].value, 0.5f);
    const auto edits = host.edits();
    ASSERT_EQ(edits.size(), 2u);
    EXPECT_TRUE(edits[0].begin);
    EXPECT_FALSE(edits[1].begin);
    // setParameterAutomated changes the plug-in's own value as well as telling the host.
    EXPECT_EQ(fx->gain, 0.5f);
}

TEST(TestHost, TimeInfoFromSettings) {
    HostSettings settings;
    settings.tempo = 90.0;
    settings.time_sig_numerator = 3;
    settings.time_sig_denominator = 4;
    TestHost host(settings);
    start(host, 48000.0, 64);
    DummyPlugin* fx = dummy_of(host);
    float l[64], r[64];
    float* chans[2] = {l, r};
    std::fill(std::begin(l), std::end(l), 0.0f);
    std::fill(std::begin(r), std::end(r), 0.0f);
    // The same arrays serve as input and output, so the plug-in processes in place. Only this
    // first block is expected to carry the transport-changed flag.
    host.process_block(chans, chans, 64);
    ASSERT_TRUE(fx->had_time);
    EXPECT_TRUE(fx->last_time.flags & kVstTransportChanged);
    // Two seconds in: 3 quarters at 90 bpm, the start of the second 3/4 bar.
    for (int i = 0; i < 1499; ++i) host.process_block(chans, chans, 64);
    host.process_block(chans, chans, 64);
    const VstTimeInfo& t = fx->last_time;
    EXPECT_EQ(t.samplePos, 96000.0);
    EXPECT_EQ(t.sampleRate, 48000.0);
    EXPECT_EQ(t.tempo, 90.0);
    EXPECT_DOUBLE_EQ(t.ppqPos, 3.0);
    EXPECT_DOUBLE_EQ(t.barStartPos, 3.0);
    EXPECT_EQ(t.timeSigNumerator, 3);
    EXPECT_EQ(t.timeSigDenominator, 4);
    // A quarter holds 24 MIDI clocks, so position 3.0 falls right on clock 72 and nothing is left
    // to wait.
    EXPECT_EQ(t.samplesToNextClock, 0);
    // Compared for equality further down, so the test also fails if the transport-changed flag is
    // still set after the first block.
    const int32_t valid = kVstTransportPlaying | kVstPpqPosValid | kVstTempoValid | kVstBarsValid |
                          kVstTimeSigValid | kVstNanosValid | kVstClockValid;
    EXPECT_EQ(t.flags, valid);
    EXPECT_EQ(host.position(), 96064);
    EXPECT_EQ(host.blocks(), 1501);

    // Settings are read at the time of the call: the change takes effect on the running host
    // without a reload.
    host.settings().supply_time_info = false;
    EXPECT_EQ(fx->getTimeInfo(0), nullptr);
}

// Events sent before a block reach the plug-in with that block, and the dummy sends them back. The
// host then turns each offset into an absolute frame by adding the block's start.
TEST(TestHost, MidiInAndEchoedBack) {
    TestHost host;
    start(host, 44100.0, 64);
    DummyPlugin* fx = dummy_of(host);
    float buf[2][64] = {};
    float* chans[2] = {buf[0], buf[1]};
    // An empty block moves the position to 64, so that absolute frames and offsets differ and
    // cannot be mistaken for each other.
    host.process_block(chans, chans, 64);  // block 0: nothing
    // The offsets cover the middle of the block, a place before its start and its last frame. From
    // 64 they give the frames 74, 59 and 127.
    std::vector<VstMidiEvent> events = {midi_event(10, 0x90, 60, 100), midi_event(-5, 0xC3, 5, 0),
                                        midi_event(63, 0x80, 60, 0)};
    EXPECT_EQ(host.send_events(events), 1);
    host.process_block(chans, chans, 64);  // block 1 starts at 64
    EXPECT_EQ(fx->events_received, 3);
    const std::vector<HostMidiOut> out = host.midi_out();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].frame, 74);
    EXPECT_EQ(out[0].delta_frames, 10);
    EXPECT_EQ(out[0].bytes[0], 0x90);
    EXPECT_EQ(out[0].bytes[1], 60);
    EXPECT_EQ(out[0].bytes[2], 100);
    EXPECT_EQ(out[1].delta_frames, -5);  // the host keeps what the plug-in sent
    EXPECT_EQ(out[1].frame, 59);
    EXPECT_EQ(out[2].frame, 127);
    // All three events come back in a single callback, so the call count is 1 and not 3.
    EXPECT_EQ(host.calls(audioMasterProcessEvents), 1);
}

TEST(TestHost, RenderPassThroughBothCalls) {
    TestHost host;
    start(host, 44100.0, 100);
    RenderJob job;
    job.frames = 250;  // two full blocks and a short one
    // At 44100 Hz one period is exactly 100 samples, which puts the crest on sample 25 and the
    // trough on sample 75.
    job.sine_hz = 441.0;
    RenderResult replaced = host.render(job);
    ASSERT_TRUE(replaced.error.empty()) << replaced.error;
    EXPECT_EQ(replaced.blocks, 3);
    ASSERT_EQ(replaced.outputs.size(), 2u);
    ASSERT_EQ(replaced.outputs[0].size(), 250u);
    EXPECT_EQ(replaced.non_finite, 0);
    EXPECT_FLOAT_EQ(replaced.peak, 0.5f);
    EXPECT_EQ(replaced.outputs[1][25], 0.5f);  // a quarter period of 441 Hz
    EXPECT_NEAR(replaced.outputs[0][75], -0.5f, 1e-6);

    // In this mode the plug-in adds to what the output buffers hold. They start at 0.25, so the
    // result is the sine lifted by that amount.
    job.accumulate = true;
    job.accumulate_base = 0.25f;
    RenderResult added = host.render(job);
    ASSERT_TRUE(added.error.empty());
    for (size_t i = 0; i < 250; ++i) {
        // The sine continues from the host's position: 250 frames later.
        EXPECT_NEAR(added.outputs[0][i], 0.25f + replaced.outputs[0][(i + 50) % 100], 1e-6) << i;
    }
}

TEST(TestHost, UnwrittenOutputsShowAsNonFinite) {
    TestHost host;
    std::string error;
    ASSERT_TRUE(host.load(&lazy_main, error));
    host.resume();
    RenderJob job;
    job.frames = 10;
    const RenderResult r = host.render(job);
    // The host fills the outputs with non-finite values before the call. The untouched right
    // channel accounts for all 10, and they are left out of the peak, which stays 0.
    EXPECT_EQ(r.non_finite, 10);
    EXPECT_EQ(r.peak, 0.0f);
}

// At 100 frames a block, the frames 5, 100 and 250 fall into blocks 0, 1 and 2, so each block
// delivers one event.
TEST(TestHost, RenderFeedsMidiPerBlock) {
    TestHost host;
    start(host, 1000.0, 100);
    RenderJob job;
    job.frames = 300;
    TimedMidi a, b, c;
    a.frame = 250;  // given out of order: the host sorts
    a.bytes[0] = 0x90;
    b.frame = 5;
    b.bytes[0] = 0x91;
    c.frame = 100;
    c.bytes[0] = 0x92;
    job.midi = {a, b, c};
    const RenderResult r = host.render(job);
    EXPECT_EQ(r.midi_in, 3);
    const auto out = host.midi_out();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].frame, 5);
    EXPECT_EQ(out[1].frame, 100);
    // Frame 100 is the first of the second block and not the last of the first, so its offset is
    // 0.
    EXPECT_EQ(out[1].delta_frames, 0);
    EXPECT_EQ(out[2].frame, 250);
    EXPECT_EQ(out[2].delta_frames, 50);
    EXPECT_EQ(host.calls(audioMasterProcessEvents), 3);
}

TEST(TestHost, ParametersProgramsTexts) {
    TestHost host;
    start(host);
    EXPECT_EQ(host.get_parameter(0), 1.0f);
    host.set_parameter(0, 0.25f);
    EXPECT_EQ(host.get_parameter(0), 0.25f);
    EXPECT_EQ(host.parameter_name(0).text, "Gain");
    EXPECT_EQ(host.parameter_label(0).text, "x");
    EXPECT_EQ(host.parameter_display(0).text, "0.25");
    // Index 1 is past the only parameter and must give an empty text, not leftovers from the call
    // before.
    EXPECT_EQ(host.parameter_name(1).text, "");
    EXPECT_EQ(host.can_be_automated(0), 1);

    EXPECT_EQ(host.program_name().text, "First");
    host.set_program(1);
    EXPECT_EQ(host.get_program(), 1);
    EXPECT_EQ(host.program_name().text, "Second");
    host.set_program(2);  // not below the count: the base does not pass it on
    EXPECT_EQ(host.get_program(), 1);
    host.set_program_name("A name longer than the twenty-four characters");
    const HostText renamed = host.program_name();
    // 23 characters remain, trailing space included; with the terminator they fill the limit of 24
    // exactly, so this is no overrun.
    EXPECT_EQ(renamed.text, "A name longer than the ");
    EXPECT_FALSE(renamed.overran);
    // Reading a name by index does not switch programs: program 1 is current while program 0 is
    // asked for. The answer tells a valid index from one out of range.
    const HostText first = host.program_name_indexed(0);
    EXPECT_EQ(first.answer, 1);
    EXPECT_EQ(first.text, "First");
    EXPECT_EQ(host.program_name_indexed(5).answer, 0);

    EXPECT_EQ(host.effect_name().text, "Dummy");
    EXPECT_EQ(host.vendor_string().text, "Kelvortan Tests");
    EXPECT_EQ(host.product_string().text, "Dummy Plug-in");
    EXPECT_EQ(host.vendor_version(), 7);
    EXPECT_EQ(host.vst_version(), 2300);
    EXPECT_EQ(host.plug_category(), kPlugCategUnknown);
    EXPECT_EQ(host.can_do("receiveVstMidiEvent"), 1);
    EXPECT_EQ(host.can_do("ReceiveVstMidiEvent"), 0);

    const HostPin right = host.output_properties(1);
    EXPECT_TRUE(right.given);
    EXPECT_STREQ(right.properties.label, "Right");
    EXPECT_STREQ(right.properties.shortLabel, "R");
    EXPECT_EQ(right.properties.flags, kVstPinIsActive | kVstPinIsStereo);
    // The last byte of the reserved tail must be zero, so the record may not carry stray memory.
    EXPECT_EQ(right.properties.future[47], 0);
    EXPECT_FALSE(host.output_properties(2).given);
    EXPECT_FALSE(host.input_properties(0).given);
}

TEST(TestHost, TextGuardSeesOverruns) {
    TestHost host;
    std::string error;
    ASSERT_TRUE(host.load(&chatty_main, error));
    const HostText program = host.program_name();
    // The host returns the overlong text whole and flags it instead of cutting it to the limit.
    EXPECT_EQ(program.text.size(), 25u);
    EXPECT_TRUE(program.overran);
    EXPECT_TRUE(host.vendor_string().overran);
    const HostText name = host.parameter_name(0);
    EXPECT_EQ(name.text, "Fine");
    EXPECT_FALSE(name.overran);
}

// Gain and program both travel in one chunk of 12 bytes that starts with a four-character tag.
TEST(TestHost, ChunkRoundTrip) {
    TestHost host;
    start(host);
    host.set_parameter(0, 0.75f);
    host.set_program(1);
    const std::vector<uint8_t> bank = host.get_chunk(false);
    ASSERT_EQ(bank.size(), 12u);
    EXPECT_EQ(std::memcmp(bank.data(), "DMY1", 4), 0);
    // Both values are moved away first, so that only set_chunk can bring them back.
    host.set_parameter(0, 0.1f);
    host.set_program(0);
    EXPECT_EQ(host.set_chunk(bank, false), 1);
    EXPECT_EQ(host.get_parameter(0), 0.75f);
    EXPECT_EQ(host.get_program(), 1);
    // The dummy gives the same bytes for a preset as for a bank, and a restored state saves to the
    // same chunk.
    EXPECT_EQ(host.get_chunk(true), bank);

    // A chunk the plug-in does not know leaves its state alone.
    std::vector<uint8_t> bad = bank;
    bad[0] = 'X';
    // Three refusals follow: a wrong tag, an empty chunk and one that is a byte short. The gain is
    // read afterwards to show that none of them was applied in part.
    EXPECT_EQ(host.set_chunk(bad, false), 0);
    EXPECT_EQ(host.set_chunk({}, true), 0);
    EXPECT_EQ(host.set_chunk(std::vector<uint8_t>(bank.begin(), bank.begin() + 11), false), 0);
    EXPECT_EQ(host.get_parameter(0), 0.75f);
}

TEST(TestHost, EditorAndIdle) {
    TestHost host;
    start(host);
    DummyPlugin* fx = dummy_of(host);
    const auto rect = host.edit_rect();
    ASSERT_TRUE(rect.has_value());
    EXPECT_EQ(rect->right - rect->left, 200);
    EXPECT_EQ(rect->bottom - rect->top, 100);

    host.idle();  // editor closed: only the plug-in's own idle
    EXPECT_EQ(fx->idles, 1);
    EXPECT_EQ(fx->dummy_editor->idles, 0);

    int parent = 0;  // any handle will do for the dummy outside Windows
    EXPECT_EQ(host.edit_open(&parent), 1);
    EXPECT_TRUE(host.editor_open());
    EXPECT_EQ(fx->dummy_editor->getSystemWindow(), &parent);
    host.idle();
    // This request runs only the editor's idle. The host.idle() before it ran both, so the editor
    // stands at 2, while the plug-in has 2 from the two host.idle() calls.
    fx->masterIdle();  // the plug-in asks for an idle pass
    EXPECT_EQ(fx->dummy_editor->idles, 2);
    EXPECT_EQ(fx->idles, 2);
    host.edit_close();
    EXPECT_EQ(fx->dummy_editor->getSystemWindow(), nullptr);
    // With the editor closed the request finds nothing to run, and the count stays at 2.
    fx->masterIdle();
    EXPECT_EQ(fx->dummy_editor->idles, 2);
}

// Rate, position and time info belong to each instance. Both render at the same time, so state
// shared between them would show up in the figures below.
TEST(TestHost, TwoInstancesSideBySide) {
    TestHost slow, fast;
    start(slow, 22050.0, 32);
    start(fast, 96000.0, 512);
    DummyPlugin* a = dummy_of(slow);
    DummyPlugin* b = dummy_of(fast);
    EXPECT_EQ(a->host_rate, 22050.0);
    EXPECT_EQ(b->host_rate, 96000.0);
    RenderJob job;
    job.sine_hz = 100.0;
    job.frames = 22050;
    RenderResult ra, rb;
    // Each thread drives only its own host and writes only its own result. The job is shared but
    // merely read, and rb may be looked at only after the join.
    std::thread other([&] {
        RenderJob fast_job = job;
        fast_job.frames = 96000;
        rb = fast.render(fast_job);
    });
    ra = slow.render(job);
    other.join();
    // Rounded up, as the last block may be short: 22050 frames give 690 blocks of 32, and 96000
    // give 188 of 512.
    EXPECT_EQ(ra.blocks, (22050 + 31) / 32);
    EXPECT_EQ(rb.blocks, (96000 + 511) / 512);
    // 100 Hz takes 220.5 samples per period at this rate, so no sample lands exactly on the crest
    // and the peak is slightly under 0.5.
    EXPECT_NEAR(ra.peak, 0.5f, 1e-4);
    EXPECT_NEAR(rb.peak, 0.5f, 1e-4);
    EXPECT_EQ(a->last_time.sampleRate, 22050.0);
    EXPECT_EQ(b->last_time.sampleRate, 96000.0);
    EXPECT_EQ(slow.position(), 22050);
    EXPECT_EQ(fast.position(), 96000);
}

}  // namespace test_host_test
