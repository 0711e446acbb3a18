// The plug-in base classes driven through the effect record, as a host does,
// with a host callback that records every call.
#include "platform/vst2/audio_effect_x.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/vst2/aeff_editor.h"

namespace audio_effect_test {

namespace {

// One call as the host received it. The pointer is stored without copying its target, so a test
// may only look through it while the target still lives.
struct HostCall {
    int32_t opcode;
    int32_t index;
    intptr_t value;
    void* ptr;
    float opt;
};

// Shared by all tests in this file because the callback is a plain function without a context of
// its own; the fixture resets both before each test.
std::vector<HostCall> g_calls;
intptr_t g_answer = 0;

// Returns g_answer for every opcode, so a test sets the answer before the call it wants to steer.
// The vendor string is the one request that also writes through the pointer, which must have room
// for 8 bytes.
intptr_t KV_VST_CALL recording_host(AEffect*, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt) {
    g_calls.push_back({opcode, index, value, ptr, opt});
    if (opcode == audioMasterGetVendorString) std::strcpy(static_cast<char*>(ptr), "Host Co");
    return g_answer;
}

// Only what a plug-in must give; everything else is the base's.
class BareEffect : public AudioEffectX {
public:
    explicit BareEffect(audioMasterCallback host, int32_t programs = 3, int32_t params = 2)
        : AudioEffectX(host, programs, params) {
        ++live;
    }
    ~BareEffect() override { --live; }
    void processReplacing(float**, float**, int32_t frames) override { replacing_frames += frames; }
    void process(float**, float**, int32_t frames) override { accumulating_frames += frames; }
    // The arguments are stored before the throw, so a test can tell that a negative index did
    // arrive here even though the call failed.
    void setParameter(int32_t index, float value) override {
        set_index = index;
        set_value = value;
        if (index < 0) throw std::runtime_error("thrown inside the plug-in");
    }
    // The value follows from the index alone: index 3 gives 0.75, which shows that the index was
    // passed on.
    float getParameter(int32_t index) override { return index * 0.25f; }
    void suspend() override { ++suspends; }
    void resume() override { ++resumes; }
    void close() override { ++closes; }
    // Keeps just the address, which is enough to check that the host's own event list came
    // through.
    int32_t processEvents(VstEvents* events) override {
        last_events = events;
        return 1;
    }
    int32_t canDo(char* text) override {
        if (std::strcmp(text, "throw") == 0) throw std::runtime_error("no");
        return 0;
    }

    // Static because they are read after the object has been deleted. The fixture leaves them
    // alone, so a test that depends on them sets them to 0 first.
    static int live;
    static int closes;
    int32_t replacing_frames = 0;
    int32_t accumulating_frames = 0;
    // An index no test passes, so it stands for "not called yet" and differs from both 0 and the
    // throwing -1.
    int32_t set_index = -100;
    float set_value = 0.0f;
    int suspends = 0;
    int resumes = 0;
    VstEvents* last_events = nullptr;
};

int BareEffect::live = 0;
int BareEffect::closes = 0;

class RecordingEditor : public AEffEditor {
public:
    explicit RecordingEditor(AudioEffect* effect) : AEffEditor(effect) {}
    // Gives out the address of its own member, so the rectangle is valid as long as the editor
    // lives and a test can compare pointers.
    bool getRect(ERect** out) override {
        *out = &rect;
        return true;
    }
    // The base stores the parent window but answers false; returning true here lets a test see the
    // editor's own answer come back as 1.
    bool open(void* parent) override {
        AEffEditor::open(parent);
        return true;
    }
    void idle() override { ++idles; }
    bool onKeyDown(VstKeyCode& key) override {
        last_key = key;
        return true;
    }
    ERect rect{0, 0, 30, 40};
    int idles = 0;
    VstKeyCode last_key{};
};

// Goes through the record's function pointer rather than the C++ object, so the tests take the
// same way in as a host. The defaults are the zeros a host sends for unused arguments.
intptr_t call(AEffect* e, int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
              float opt = 0.0f) {
    return e->dispatcher(e, opcode, index, value, ptr, opt);
}

class AudioEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        g_answer = 0;
    }
};

}  // namespace

// Checks the record straight after construction, then that each setter writes through to it. The
// empty call list shows that constructing a plug-in does not yet talk to the host.
TEST_F(AudioEffectTest, RecordSetUp) {
    BareEffect fx(&recording_host);
    AEffect* e = fx.getAeffect();
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->object, &fx);
    EXPECT_EQ(e->numPrograms, 3);
    EXPECT_EQ(e->numParams, 2);
    EXPECT_EQ(e->numInputs, 1);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->flags, 0);
    EXPECT_EQ(e->uniqueID, vst_four_char("NoEf"));
    EXPECT_EQ(e->version, 1);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_EQ(e->resvd1, 0);
    EXPECT_EQ(e->processDoubleReplacing, nullptr);
    EXPECT_NE(e->dispatcher, nullptr);
    EXPECT_NE(e->process, nullptr);
    EXPECT_NE(e->processReplacing, nullptr);
    EXPECT_EQ(fx.getSampleRate(), 44100.0f);
    EXPECT_EQ(fx.getBlockSize(), 1024);
    EXPECT_TRUE(g_calls.empty());

    // The new values all differ from the constructed ones, so a setter that did nothing would be
    // noticed.
    fx.setNumPrograms(128);
    fx.setNumParams(7);
    fx.setUniqueID(vst_four_char("Abcd"));
    fx.setNumInputs(0);
    fx.setNumOutputs(6);
    fx.setInitialDelay(64);
    EXPECT_EQ(e->numPrograms, 128);
    EXPECT_EQ(fx.getNumPrograms(), 128);
    EXPECT_EQ(e->numParams, 7);
    EXPECT_EQ(fx.getNumParams(), 7);
    EXPECT_EQ(e->uniqueID, vst_four_char("Abcd"));
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 6);
    EXPECT_EQ(e->initialDelay, 64);
}

TEST_F(AudioEffectTest, FlagHelpers) {
    BareEffect fx(&recording_host);
    AEffect* e = fx.getAeffect();
    // Lambdas without captures convert to plain function pointers, which lets one table hold
    // helpers of the same shape.
    struct Case {
        void (*set)(BareEffect&, bool);
        int32_t flag;
    } cases[] = {
        {[](BareEffect& f, bool s) { f.canProcessReplacing(s); }, effFlagsCanReplacing},
        {[](BareEffect& f, bool s) { f.programsAreChunks(s); }, effFlagsProgramChunks},
        {[](BareEffect& f, bool s) { f.isSynth(s); }, effFlagsIsSynth},
        {[](BareEffect& f, bool s) { f.noTail(s); }, effFlagsNoSoundInStop},
        {[](BareEffect& f, bool s) { f.canMono(s); }, effFlagsCanMono},
        {[](BareEffect& f, bool s) { f.hasVu(s); }, effFlagsHasVu},
        {[](BareEffect& f, bool s) { f.hasClip(s); }, effFlagsHasClip},
    };
    // The whole flag word is compared, not one bit: a helper that touched a foreign bit, or failed
    // to clear its own, would fail here or in the next round.
    for (const Case& c : cases) {
        c.set(fx, true);
        EXPECT_EQ(e->flags, c.flag);
        c.set(fx, false);
        EXPECT_EQ(e->flags, 0);
    }
    EXPECT_EQ(call(e, effGetPlugCategory), kPlugCategUnknown);
    // Called without an argument the helper sets the flag, and the category answer changes from
    // unknown to synth with it.
    fx.isSynth();
    EXPECT_EQ(call(e, effGetPlugCategory), kPlugCategSynth);
}

// Pins what a host hears from a plug-in that overrides almost nothing. Most answers are 0; the
// exceptions include the identify code, the version 2300 and the total sample count, which comes
// back as the value sent. Opcodes outside the known range must also give 0.
TEST_F(AudioEffectTest, DefaultAnswers) {
    BareEffect fx(&recording_host);
    AEffect* e = fx.getAeffect();
    char text[64];
    VstPinProperties pin{};
    struct Case {
        const char* what;
        int32_t opcode;
        int32_t index;
        intptr_t value;
        void* ptr;
        intptr_t expected;
    } cases[] = {
        {"open", effOpen, 0, 0, nullptr, 0},
        {"get program", effGetProgram, 0, 0, nullptr, 0},
        {"identify", effIdentify, 0, 0, nullptr, vst_four_char("NvEf")},
        {"get chunk", effGetChunk, 0, 0, text, 0},
        {"set chunk", effSetChunk, 1, 4, text, 0},
        {"can be automated", effCanBeAutomated, 1, 0, nullptr, 1},
        {"string to parameter", effString2Parameter, 0, 0, text, 0},
        {"program categories", effGetNumProgramCategories, 0, 0, nullptr, 1},
        {"program name indexed", effGetProgramNameIndexed, 0, -1, text, 0},
        {"copy program", effCopyProgram, 1, 0, nullptr, 0},
        {"input properties", effGetInputProperties, 0, 0, &pin, 0},
        {"output properties", effGetOutputProperties, 0, 0, &pin, 0},
        {"bypass", effSetBypass, 0, 1, nullptr, 0},
        {"effect name", effGetEffectName, 0, 0, text, 0},
        {"vendor string", effGetVendorString, 0, 0, text, 0},
        {"product string", effGetProductString, 0, 0, text, 0},
        {"vendor version", effGetVendorVersion, 0, 0, nullptr, 0},
        {"vendor specific", effVendorSpecific, 1, 2, nullptr, 0},
        {"can do", effCanDo, 0, 0, const_cast<char*>("receiveVstMidiEvent"), 0},
        {"tail size", effGetTailSize, 0, 0, nullptr, 0},
        {"idle", effIdle, 0, 0, nullptr, 0},
        {"vst version", effGetVstVersion, 0, 0, nullptr, 2300},
        {"key down without editor", effEditKeyDown, 65, 0, nullptr, 0},
        {"begin set program", effBeginSetProgram, 0, 0, nullptr, 0},
        {"start process", effStartProcess, 0, 0, nullptr, 0},
        {"total samples", effSetTotalSampleToProcess, 0, 4096, nullptr, 4096},
        {"process precision", effSetProcessPrecision, 0, 1, nullptr, 0},
        {"midi input channels", effGetNumMidiInputChannels, 0, 0, nullptr, 0},
        {"edit rect without editor", effEditGetRect, 0, 0, text, 0},
        {"edit open without editor", effEditOpen, 0, 0, text, 0},
        {"edit close without editor", effEditClose, 0, 0, nullptr, 0},
        {"edit idle without editor", effEditIdle, 0, 0, nullptr, 0},
        {"retired opcode", effGetVu, 0, 0, nullptr, 0},
        {"unknown opcode", 200, 0, 0, nullptr, 0},
        {"negative opcode", -3, 0, 0, nullptr, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(call(e, c.opcode, c.index, c.value, c.ptr), c.expected) << c.what;

    // Texts of a plug-in that gives none are empty.
    for (int32_t opcode : {effGetProgramName, effGetParamLabel, effGetParamDisplay, effGetParamName}) {
        // Filled beforehand so that an operation which leaves the buffer alone cannot pass as one
        // that gave an empty text.
        std::strcpy(text, "untouched");
        EXPECT_EQ(call(e, opcode, 1, 0, text), 0);
        EXPECT_STREQ(text, "") << opcode;
    }
    EXPECT_TRUE(g_calls.empty());
}

TEST_F(AudioEffectTest, DispatcherReachesOperations) {
    BareEffect fx(&recording_host);
    AEffect* e = fx.getAeffect();

    call(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(fx.getSampleRate(), 48000.0f);
    call(e, effSetBlockSize, 0, 256);
    EXPECT_EQ(fx.getBlockSize(), 256);
    call(e, effSetBlockSizeAndSampleRate, 0, 128, nullptr, 96000.0f);
    EXPECT_EQ(fx.getBlockSize(), 128);
    EXPECT_EQ(fx.getSampleRate(), 96000.0f);

    // On, off, on: value 1 resumes and 0 suspends. The uneven counts of 2 and 1 would expose the
    // two being swapped.
    call(e, effMainsChanged, 0, 1);
    call(e, effMainsChanged, 0, 0);
    call(e, effMainsChanged, 0, 1);
    EXPECT_EQ(fx.resumes, 2);
    EXPECT_EQ(fx.suspends, 1);

    // Programs below the count reach setProgram; others do not.
    call(e, effSetProgram, 0, 2);
    EXPECT_EQ(call(e, effGetProgram), 2);
    call(e, effSetProgram, 0, 3);
    EXPECT_EQ(call(e, effGetProgram), 2);

    VstEvents events{};
    EXPECT_EQ(call(e, effProcessEvents, 0, 0, &events), 1);
    EXPECT_EQ(fx.last_events, &events);
}

TEST_F(AudioEffectTest, EntriesReachVirtuals) {
    BareEffect fx(&recording_host);
    AEffect* e = fx.getAeffect();
    float buffer[4] = {};
    float* channels[2] = {buffer, buffer};
    // The frame counts differ, 4 and 3, so that the replacing and the accumulating entry cannot be
    // mistaken for each other.
    e->processReplacing(e, channels, channels, 4);
    e->process(e, channels, channels, 3);
    EXPECT_EQ(fx.replacing_frames, 4);
    EXPECT_EQ(fx.accumulating_frames, 3);
    e->setParameter(e, 1, 0.75f);
    EXPECT_EQ(fx.set_index, 1);
    EXPECT_EQ(fx.set_value, 0.75f);
    // Index 3 lies beyond the 2 declared parameters and still reaches the plug-in: the entry does
    // not check the range.
    EXPECT_EQ(e->getParameter(e, 3), 0.75f);
}

// The entries are called by a host through C function pointers, so an exception must end inside
// them and not unwind into the caller.
TEST_F(AudioEffectTest, ExceptionsStopAtTheEntries) {
    BareEffect fx(&recording_host);
    AEffect* e = fx.getAeffect();
    EXPECT_NO_THROW(e->setParameter(e, -1, 0.5f));
    EXPECT_EQ(fx.set_index, -1);
    EXPECT_EQ(call(e, effCanDo, 0, 0, const_cast<char*>("throw")), 0);
    // A record without an object behind it answers nothing.
    AEffect empty{};
    empty.dispatcher = e->dispatcher;
    // The version query is used because a working plug-in answers 2300; a 0 therefore proves that
    // no object was reached, for an empty record and for a null one alike.
    EXPECT_EQ(empty.dispatcher(&empty, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(e->dispatcher(nullptr, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
}

TEST_F(AudioEffectTest, CloseDeletesTheObject) {
    BareEffect::live = 0;
    BareEffect::closes = 0;
    // Must come from new, since the close opcode deletes the object. The record belongs to it, so
    // after the call only the static counters may be read.
    auto* fx = new BareEffect(&recording_host);
    AEffect* e = fx->getAeffect();
    ASSERT_EQ(BareEffect::live, 1);
    EXPECT_EQ(call(e, effClose), 1);
    EXPECT_EQ(BareEffect::closes, 1);
    EXPECT_EQ(BareEffect::live, 0);
}

// Follows one editor from attaching to deletion. Plug-in and editor are both heap objects because
// the close at the end deletes them.
TEST_F(AudioEffectTest, EditorCallsAndOwnership) {
    auto* fx = new BareEffect(&recording_host);
    AEffect* e = fx->getAeffect();
    auto* editor = new RecordingEditor(fx);
    fx->setEditor(editor);
    EXPECT_EQ(e->flags & effFlagsHasEditor, effFlagsHasEditor);
    EXPECT_EQ(editor->getEffect(), fx);

    ERect* rect = nullptr;
    EXPECT_EQ(call(e, effEditGetRect, 0, 0, &rect), 1);
    ASSERT_EQ(rect, &editor->rect);
    // Only the address matters; it stands in for a window handle and is never read through.
    int parent = 0;
    EXPECT_EQ(call(e, effEditOpen, 0, 0, &parent), 1);
    EXPECT_EQ(editor->getSystemWindow(), &parent);
    call(e, effEditIdle);
    call(e, effEditIdle);
    EXPECT_EQ(editor->idles, 2);
    // The key is spread over three arguments: the index carries the character, the value the
    // virtual key and the float the modifier, so 4.0 arrives as 4.
    EXPECT_EQ(call(e, effEditKeyDown, 'a', 40, nullptr, 4.0f), 1);
    EXPECT_EQ(editor->last_key.character, 'a');
    EXPECT_EQ(editor->last_key.virt, 40);
    EXPECT_EQ(editor->last_key.modifier, 4);
    // 1e30 fits no integer type, and C++ leaves such a conversion undefined, so the dispatcher has
    // to deal with the range before it converts.
    EXPECT_EQ(call(e, effEditKeyUp, 'a', 40, nullptr, 1e30f), 0);  // the base's answer
    call(e, effEditClose);
    EXPECT_EQ(editor->getSystemWindow(), nullptr);

    // The base editor answers with no rectangle.
    AEffEditor plain(fx);
    // Starts out non-null to show that the base clears the pointer as well as answering false.
    ERect* none = &editor->rect;
    EXPECT_FALSE(plain.getRect(&none));
    EXPECT_EQ(none, nullptr);
    EXPECT_FALSE(plain.open(&parent));
    EXPECT_EQ(plain.getSystemWindow(), &parent);

    // Detaching clears the flag but does not delete the editor, which is why it can be attached
    // again. It has to be, or the close below would not free it.
    fx->setEditor(nullptr);
    EXPECT_EQ(e->flags & effFlagsHasEditor, 0);
    fx->setEditor(editor);
    call(e, effClose);  // deletes the plug-in, which deletes its editor
}

// Makes each host request once and compares the recorded calls with a table afterwards. The order
// of the calls here must match the order of the table rows.
TEST_F(AudioEffectTest, HostCalls) {
    BareEffect fx(&recording_host);
    AEffect* e = fx.getAeffect();
    VstEvents events{};
    char vendor[kVstMaxVendorStrLen];
    g_answer = 1;
    // Sets the plug-in's own parameter as well as telling the host, so one call shows up both in
    // set_index and as the first recorded entry.
    fx.setParameterAutomated(1, 0.5f);
    EXPECT_EQ(fx.set_index, 1);
    fx.wantEvents();
    EXPECT_TRUE(fx.sendVstEventsToHost(&events));
    EXPECT_TRUE(fx.needIdle());
    EXPECT_TRUE(fx.ioChanged());
    EXPECT_TRUE(fx.updateDisplay());
    EXPECT_TRUE(fx.beginEdit(3));
    EXPECT_TRUE(fx.endEdit(3));
    EXPECT_TRUE(fx.sizeWindow(300, 200));
    EXPECT_TRUE(fx.canHostDo("sendVstTimeInfo"));
    EXPECT_TRUE(fx.getHostVendorString(vendor));
    EXPECT_STREQ(vendor, "Host Co");
    fx.masterIdle();
    g_answer = 2400;
    EXPECT_EQ(fx.getMasterVersion(), 2400);
    // The host's integer answer is taken as a pointer. 2400 is no real address, so the result may
    // be compared but not dereferenced.
    EXPECT_EQ(fx.getTimeInfo(kVstTempoValid), reinterpret_cast<VstTimeInfo*>(intptr_t{2400}));
    g_answer = 22050;
    // The host's rate is both returned and stored, as the getter on the next line confirms.
    EXPECT_EQ(fx.updateSampleRate(), 22050.0);
    EXPECT_EQ(fx.getSampleRate(), 22050.0f);
    g_answer = 64;
    EXPECT_EQ(fx.updateBlockSize(), 64);
    EXPECT_EQ(fx.getCurrentProcessLevel(), 64);

    struct Expected {
        int32_t opcode;
        int32_t index;
        intptr_t value;
        void* ptr;
        float opt;
    } expected[] = {
        {audioMasterAutomate, 1, 0, nullptr, 0.5f},
        {audioMasterWantMidi, 0, 1, nullptr, 0.0f},
        {audioMasterProcessEvents, 0, 0, &events, 0.0f},
        {audioMasterNeedIdle, 0, 0, nullptr, 0.0f},
        {audioMasterIOChanged, 0, 0, nullptr, 0.0f},
        {audioMasterUpdateDisplay, 0, 0, nullptr, 0.0f},
        {audioMasterBeginEdit, 3, 0, nullptr, 0.0f},
        {audioMasterEndEdit, 3, 0, nullptr, 0.0f},
        {audioMasterSizeWindow, 300, 200, nullptr, 0.0f},
        {audioMasterCanDo, 0, 0, nullptr, 0.0f},
        {audioMasterGetVendorString, 0, 0, vendor, 0.0f},
        {audioMasterIdle, 0, 0, nullptr, 0.0f},
        {audioMasterVersion, 0, 0, nullptr, 0.0f},
        {audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f},
        {audioMasterGetSampleRate, 0, 0, nullptr, 0.0f},
        {audioMasterGetBlockSize, 0, 0, nullptr, 0.0f},
        {audioMasterGetCurrentProcessLevel, 0, 0, nullptr, 0.0f},
    };
    // An assertion that ends the test on a mismatch, because the loop below indexes the table by
    // the number of recorded calls.
    ASSERT_EQ(g_calls.size(), std::size(expected));
    for (size_t i = 0; i < g_calls.size(); ++i) {
        const HostCall& got = g_calls[i];
        EXPECT_EQ(got.opcode, expected[i].opcode) << i;
        EXPECT_EQ(got.index, expected[i].index) << i;
        EXPECT_EQ(got.value, expected[i].value) << i;
        // The capability text is passed by address, which the table cannot know; its content is
        // compared after the loop, at position 9 of the list.
        if (expected[i].opcode != audioMasterCanDo) {
            EXPECT_EQ(got.ptr, expected[i].ptr) << i;
        }
        EXPECT_EQ(got.opt, expected[i].opt) << i;
    }
    EXPECT_STREQ(static_cast<const char*>(g_calls[9].ptr), "sendVstTimeInfo");
    (void)e;
}

TEST_F(AudioEffectTest, HostAnswersOfNoAndNoHost) {
    BareEffect fx(&recording_host);
    g_answer = 0;
    EXPECT_EQ(fx.getMasterVersion(), 1);  // a host answering 0 counts as version 1
    EXPECT_FALSE(fx.needIdle());
    EXPECT_FALSE(fx.canHostDo("x"));
    // A host can refuse with -1 as well as 0, so a plain test for non-zero would take this for a
    // yes.
    g_answer = -1;
    EXPECT_FALSE(fx.canHostDo("x"));
    g_answer = 0;
    EXPECT_EQ(fx.updateSampleRate(), 44100.0);  // no rate given: the stored one

    // Without a callback each request must fall back by itself: version 1, a null time info,
    // false, or an emptied text buffer.
    BareEffect orphan(nullptr);
    char text[kVstMaxProductStrLen] = "old";
    VstEvents events{};
    EXPECT_EQ(orphan.getMasterVersion(), 1);
    EXPECT_EQ(orphan.getTimeInfo(0), nullptr);
    EXPECT_FALSE(orphan.sendVstEventsToHost(&events));
    EXPECT_FALSE(orphan.updateDisplay());
    EXPECT_FALSE(orphan.getHostProductString(text));
    EXPECT_STREQ(text, "");
    // The parameter still changes locally although there is no host to tell.
    orphan.setParameterAutomated(0, 0.1f);
    EXPECT_EQ(orphan.set_value, 0.1f);
    // These two return nothing to compare; the check is that they come back without calling
    // through the null callback.
    orphan.wantEvents();
    orphan.masterIdle();
}

}  // namespace audio_effect_test
