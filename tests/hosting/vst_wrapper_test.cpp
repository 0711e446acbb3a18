// The hosted VST 2 wrapper and the "VST Plugin" document on our own test
// plug-ins: loading and its failures, names and their cuts, the parameter
// table, pin shaping, the replacing self-test, programs, chunks, stored
// state and fxp/fxb files, hostile forms included.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/file_contents.h"
#include "common/paths.h"
#include "document/archive/archive.h"
#include "document/archive/byte_source.h"
#include "document/load_version.h"
#include "document/module_registry.h"
#include "document/plug.h"
#include "hosting/ctl_vst_plugin.h"
#include "hosting/parameter_vst.h"
#include "hosting/vst_fx_file.h"
#include "hosting/vst_stored_state.h"
#include "hosting/vst_wrapper.h"
#include "hosting/vst_wrapper_list.h"
#include "platform/vst2/vst2_opcodes.h"
#include "tests/hosting/hosting_fixtures.h"
#include "tools/writers/archive_builder.h"
#include "tests/support/failing_file_seam.h"
#include "tests/support/temp_folder.h"
#include "tests/support/vst_patch.h"

namespace vst_wrapper_test {

namespace {

// Holds one "VST Plugin" document module, made straight from the registry with no document around
// it. Nothing here calls SetupPins or ApplyVstWorkarounds, so a test that looks at pins after a
// load has to call them itself.
class Plugin {
public:
    // An empty file name leaves the module without a plug-in and loaded() false. A failed load
    // gives the same false, so tests that pass a name assert loaded() before they touch the
    // wrapper.
    explicit Plugin(const std::string& file = {})
        : doc_(std::make_unique<Ctl_VST_Plugin>(GetModuleRegistry().FindModule("VST Plugin"))) {
        if (!file.empty()) loaded_ = doc_->LoadPlugin(test_vst_path(file));
    }
    Ctl_VST_Plugin& operator*() { return *doc_; }
    Ctl_VST_Plugin* operator->() { return doc_.get(); }
    bool loaded() const { return loaded_; }
    // Counts the pins whose name matches exactly. Audio pins share one name per direction, so the
    // count stands for the number of channels.
    int pins_named(const std::string& name) {
        int n = 0;
        for (CPlug2* p : doc_->pins()) n += p->GetName() == name ? 1 : 0;
        return n;
    }

private:
    std::unique_ptr<Ctl_VST_Plugin> doc_;
    bool loaded_ = false;
};

// A file that is absent or cannot be opened gives an empty vector: the stream buffer is at its end
// from the start, so both iterators compare equal. The stale copy test relies on this for its rows
// without a copy.
std::vector<uint8_t> file_bytes(const std::string& path) {
    std::ifstream in(host_path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for output cuts an existing file to nothing first, so no tail of longer old contents
// stays behind. The stream is a temporary and closes at the end of the statement, so the bytes are
// in the file when the function returns.
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(host_path(path), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(VstWrapper, LoadsOpensAndNamesOurGainPlugin) {
    RecordedBoxes boxes;
    Plugin p("test_vst_gain.dll");
    ASSERT_TRUE(p.loaded());
    VST_Wrapper& w = p->wrapper();
    // The wrapper reports the path it was asked to load, and the record inside the plug-in leads
    // back to this wrapper through fromEffect below.
    EXPECT_EQ(w.path(), test_vst_path("test_vst_gain.dll"));
    EXPECT_EQ(w.getEffectName(), "Test VST 1");
    EXPECT_EQ(w.programNames(), (std::vector<std::string>{"Program 0", "Program 1", "Program 2", "Program 3"}));
    EXPECT_EQ(w.getParameterName(0), "Gain");
    EXPECT_EQ(w.getParameterLabel(0), "x");
    EXPECT_FALSE(w.VstCanDo("sendVstMidiEvent"));
    EXPECT_TRUE(w.VstCanDo("receiveVstMidiEvent"));
    EXPECT_TRUE(vst_wrapper_list().contains(&w));
    EXPECT_EQ(VST_Wrapper::fromEffect(w.effect()), &w);
    EXPECT_EQ(w.audioMasterDispatch(1, 0, 0, nullptr, 0.0f), 2200);
    // The buffer is zeroed first, so a host call that wrote nothing would compare as an empty
    // string and not as leftover stack bytes.
    char vendor[64] = {};
    w.audioMasterDispatch(32, 0, 0, vendor, 0.0f);
    EXPECT_STREQ(vendor, "Tolmaren");
    // These host calls are answered with 0 even though they arrive with a null pointer, and
    // without a message box, which the check on boxes below confirms.
    for (int32_t opcode : {2, 5, 13, 15, 43, 49, 50, 120}) EXPECT_EQ(w.audioMasterDispatch(opcode, 0, 0, nullptr, 0.0f), 0);
    // The file selector without its record answers 0 (vst_file_selector_test
    // answers records).
    EXPECT_EQ(w.audioMasterDispatch(45, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(w.audioMasterDispatch(46, 0, 0, nullptr, 0.0f), 0);
    EXPECT_TRUE(boxes.texts.empty());
    // The wrapper object outlives its plug-in. After unload it is off the list, so host calls no
    // longer find it, yet it can still be asked for its state and answers an editor rectangle
    // without a plug-in behind it.
    w.unload();
    EXPECT_FALSE(vst_wrapper_list().contains(&w));
    EXPECT_FALSE(w.isLoaded());
    EXPECT_EQ(w.getEditorRect().right, 20);
}

// The test plug-ins answer this vendor call by asking their host for its
// block size: the answer names the wrapper the call was routed to.
intptr_t routed_block_size(VST_Wrapper& w) { return w.dispatch(effVendorSpecific, 0x4b765072); }

TEST(VstWrapper, HostCallsFindTheirWrapperWhateverThePluginWritesIntoItsRecord) {
    // Both wrappers load the same library, and this plug-in overwrites the host's field of its
    // record. Routing that trusted that field would fail here, so the wrapper has to be found some
    // other way.
    Plugin a("test_vst_foreign_field.dll"), b("test_vst_foreign_field.dll");
    ASSERT_TRUE(a.loaded() && b.loaded());
    // The two block sizes differ so that the answer tells which wrapper was reached: 64 is a, 128
    // is b.
    a->wrapper().setBlockSize(64);
    b->wrapper().setBlockSize(128);
    EXPECT_EQ(routed_block_size(a->wrapper()), 64);
    EXPECT_EQ(routed_block_size(b->wrapper()), 128);
    // The host's field is the plug-in's business: left as it wrote it.
    EXPECT_EQ(a->wrapper().effect()->resvd1, 8);
}

TEST(VstWrapper, ARecordSharedByTwoLoadsIsAnsweredByTheFirstWrapperStillListed) {
    // Both unload orders are run, because the two wrappers share one effect record and the
    // survivor must be found whether it was listed first or second.
    for (bool first_goes_first : {true, false}) {
        SCOPED_TRACE(first_goes_first ? "first unloaded first" : "second unloaded first");
        // Held by pointer so that either load can be ended at a chosen moment while the other goes
        // on.
        auto first = std::make_unique<Plugin>("test_vst_one_record.dll");
        auto second = std::make_unique<Plugin>("test_vst_one_record.dll");
        ASSERT_TRUE(first->loaded() && second->loaded());
        VST_Wrapper& w1 = (*first)->wrapper();
        VST_Wrapper& w2 = (*second)->wrapper();
        ASSERT_EQ(w1.effect(), w2.effect());
        w1.setBlockSize(64);
        w2.setBlockSize(128);
        // The call is made through w2, but the plug-in calls back with the one shared record, and
        // the first listed wrapper with that record is w1. Hence 64 and not 128.
        EXPECT_EQ(routed_block_size(w2), 64);
        if (first_goes_first) {
            // This destroys the document and the wrapper behind w1, so from here only w2 may be
            // used. With w1 off the list, the same record now leads to w2 and its 128.
            first.reset();
            EXPECT_EQ(routed_block_size(w2), 128);
        } else {
            second.reset();
            EXPECT_EQ(routed_block_size(w1), 64);
        }
    }
}

// Calls routed on another thread (as the audio thread routes its plug-ins'
// calls) while this thread loads and unloads other plug-ins: every call
// reaches its own wrapper.
TEST(VstWrapper, CallsAreRoutedWhileOtherPluginsLoadAndUnload) {
    Plugin a("test_vst_gain.dll");
    ASSERT_TRUE(a.loaded());
    a->wrapper().setBlockSize(64);
    // The flag and both counters are shared between the threads, hence atomics. The audio thread
    // only counts wrong answers; the verdict is given on the test's own thread after the join.
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0}, wrong{0};
    std::thread audio([&] {
        while (!stop) {
            if (routed_block_size(a->wrapper()) != 64) ++wrong;
            ++calls;
        }
    });
    // Each round loads and unloads one more plug-in, since b is destroyed at the end of the loop
    // body. The wrapper list therefore grows and shrinks 40 times while the other thread searches
    // it. The size 128 makes a call that strays to b count as wrong.
    for (int i = 0; i < 40; ++i) {
        Plugin b("test_vst_shaped_small.dll");
        ASSERT_TRUE(b.loaded());
        b->wrapper().setBlockSize(128);
        EXPECT_EQ(routed_block_size(b->wrapper()), 128);
    }
    while (calls < 100) std::this_thread::yield();
    // The wait above has made sure that at least 100 calls were routed, even if all the loads were
    // over before the audio thread got going. The flag must be set before the join, or the thread
    // would never end.
    stop = true;
    audio.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(VstWrapper, AFailedLoadShowsOneMessageAndLeavesOtherWrappersListed) {
    RecordedBoxes boxes;
    Plugin other("test_vst_gain.dll");
    ASSERT_TRUE(other.loaded());
    // Counted after the good load, so the comparison below shows that the failed load neither left
    // an entry of its own nor took one away.
    const int listed = vst_wrapper_list().count();
    // Made without a file, so the failing LoadPlugin is called by the test itself and its result
    // can be checked directly.
    Plugin missing;
    EXPECT_FALSE(missing->LoadPlugin(test_vst_path("no_such_plugin.dll")));
    ASSERT_EQ(boxes.texts.size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the phrase.
    EXPECT_EQ(boxes.texts[0].rfind("Can't load VST Plugin(", 0), 0u) << boxes.texts[0];
    EXPECT_NE(boxes.texts[0].find("no_such_plugin.dll"), std::string::npos);
    EXPECT_EQ(vst_wrapper_list().count(), listed);
    EXPECT_TRUE(vst_wrapper_list().contains(&other->wrapper()));
    EXPECT_TRUE(missing->parameter_table().empty());
}

TEST(VstWrapper, ATemporaryCopyChangesOnlyTheFileName) {
    // The extension is what follows the last dot of the file name itself. In the second path the
    // only dot belongs to the folder, so nothing is cut and ".tmp" is added to "synth".
    EXPECT_EQ(vst_temporary_copy_path("C:\\plugins\\a.dll"), "C:\\plugins\\a.tmp");
    EXPECT_EQ(vst_temporary_copy_path("C:\\my.plugins\\synth"), "C:\\my.plugins\\synth.tmp");
}

namespace {

// A wrapper owner that loads a temporary copy of the library.
class CopyingHost : public VST_HostApp {
public:
    void wantIdle() override {}
    void stopIdle() override {}
    void processEvents(VstEvents*) override {}
    VstTimeInfo* getTime(int32_t) override { return nullptr; }
    int32_t getSampleRate() override { return 44100; }
    int32_t getBlockSize() override { return 64; }
    int32_t openFileSelector(int32_t, std::string&, std::string&) override { return 0; }
    bool copyDllBeforeLoading() override { return true; }
    bool onGuiThread() override { return true; }
};

// A gain plug-in's first output for a block of ones on both inputs.
float gain_output(VST_Wrapper& w) {
    float ones[8], zeros[8], out0[8], out1[8];
    std::fill(ones, ones + 8, 1.0f);
    std::fill(zeros, zeros + 8, 0.0f);
    // The first input carries ones and the second silence, so the last sample of output 0 is
    // simply the gain that was set on the plug-in.
    float* ins[2] = {ones, zeros};
    float* outs[2] = {out0, out1};
    // Calls the plug-in through its record and not through the wrapper, so the caller has to
    // resume the plug-in before and suspend it after, as the test below does.
    w.effect()->processReplacing(w.effect(), ins, outs, 8);
    return out0[7];
}

}  // namespace

// Two "VST Plugin" modules of one library, and the same two of a second
// instance of their patch, with copying before loading: each loads the one
// copy (the first makes it, the others find it loaded here, the second
// instance's even with the library rebuilt meanwhile), and each plays as
// its own instance.
TEST(VstWrapper, ModulesOfOneLibraryAllLoadItsCopyAndPlay) {
    TempFolder folder;
    const std::string library = folder.file("plug.dll");
    const std::vector<uint8_t> gain = file_bytes(test_vst_path("test_vst_gain.dll"));
    write_bytes(library, gain);
    // Declared before the wrappers that are given its address, so it is destroyed after them. The
    // same order keeps the folder in place until the wrappers are gone.
    CopyingHost host;
    RecordedBoxes boxes;
    std::vector<std::unique_ptr<VST_Wrapper>> modules;
    for (int i = 0; i < 4; ++i) {
        // From the third module on, the library on disk is the synth. The effect name checked
        // below must still be the gain's, which shows that the load took the copy already in use
        // and not the new file.
        if (i == 2) write_bytes(library, file_bytes(test_vst_path("test_vst_synth.dll")));
        modules.push_back(std::make_unique<VST_Wrapper>(&host));
        ASSERT_EQ(modules.back()->VstWrapperLoad(library), 0) << "module " << i;
        EXPECT_EQ(modules.back()->path(), library);
        EXPECT_EQ(modules.back()->getEffectName(), "Test VST 1");
        // The four gains are 0.125, 0.25, 0.375 and 0.5. All are exact in binary, so the outputs
        // can be compared for equality.
        modules.back()->setParameter(0, 0.125f * static_cast<float>(i + 1));
    }
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    // Though the library now holds the synth, the copy beside it still has the gain plug-in's
    // bytes: no later load wrote over it.
    EXPECT_TRUE(file_holds_bytes(vst_temporary_copy_path(library), gain));
    // Played only after all four gains are set. If the modules shared one instance's state, every
    // output would be 0.5, the last value written.
    for (size_t i = 0; i < modules.size(); ++i) {
        modules[i]->resume();
        EXPECT_EQ(gain_output(*modules[i]), 0.125f * static_cast<float>(i + 1)) << i;
        EXPECT_EQ(VST_Wrapper::fromEffect(modules[i]->effect()), modules[i].get());
        modules[i]->suspend();
    }
}

// The copy a load finds: only one that is not the library's and cannot be
// replaced stops the load, with its message naming the copy; a copy that
// holds the library's bytes is loaded as it is.
TEST(VstWrapper, OnlyAStaleCopyThatCannotBeReplacedStopsTheLoad) {
    using Fault = FailingFileSeam::Fault;
    // One row per state of the copy before the load. The library itself is the gain plug-in in
    // each row, so a copy with the gain's bytes is up to date and one with the synth's is stale.
    struct Case {
        const char* what;
        const char* copy;  // the test plug-in the copy holds; null: no copy
        Fault fault;
        bool loads;
    } cases[] = {
        {"no copy", nullptr, Fault::none, true},
        {"the library's copy, held", "test_vst_gain.dll", Fault::target_held, true},
        {"a stale copy, replaced", "test_vst_synth.dll", Fault::none, true},
        {"a stale copy, held", "test_vst_synth.dll", Fault::target_held, false},
        {"no copy, and none can be made", nullptr, Fault::read_only_folder, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        const std::string library = folder.file("plug.dll");
        const std::string copy = vst_temporary_copy_path(library);
        std::filesystem::copy_file(host_path(test_vst_path("test_vst_gain.dll")), host_path(library));
        if (c.copy) std::filesystem::copy_file(host_path(test_vst_path(c.copy)), host_path(copy));
        // Empty when there is no copy. The last check of the loop therefore also covers the row
        // where none can be made: reading the copy must still give nothing.
        const std::vector<uint8_t> before = file_bytes(copy);
        CopyingHost host;
        VST_Wrapper w(&host);
        RecordedBoxes boxes;
        {
            // Held as another process holds a loaded copy.
            FailingFileSeam seam(c.fault);
            seam.held = host_path(copy);
            // The load answers 0 for success and 1 for failure. The seam lives only in this block,
            // so its fault is gone before the checks and the unload below.
            EXPECT_EQ(w.VstWrapperLoad(library), c.loads ? 0 : 1);
        }
        EXPECT_EQ(w.isLoaded(), c.loads);
        EXPECT_EQ(vst_wrapper_list().contains(&w), c.loads);
        if (c.loads) {
            EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
            EXPECT_EQ(w.getEffectName(), "Test VST 1");
            // Holds for the three rows that load, by different ways: the copy was newly made, kept
            // because its bytes already matched, or replaced.
            EXPECT_EQ(file_bytes(copy), file_bytes(library));
            w.unload();
            continue;
        }
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(boxes.texts[0], "Can't load VST Plugin(the library could not be copied to its temporary file). (" +
                                      copy + ").");
        EXPECT_EQ(file_bytes(copy), before) << "the copy is left as it was";
    }
}

TEST(VstWrapper, NamesAreCutAndTheTableLeavesOutUnnamedAndInvalidParameters) {
    Plugin p("test_vst_shaped.dll");
    ASSERT_TRUE(p.loaded());
    VST_Wrapper& w = p->wrapper();
    // The name comes back as A to T, 20 characters. Index 5 gives a short name whole.
    EXPECT_EQ(w.getParameterName(4), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(w.getParameterName(5), "Vol");
    const std::vector<parameter_vst*>& t = p->parameter_table();
    // 42 slots: 40 for the plug-in's own parameters and two for the program entries after them.
    ASSERT_EQ(t.size(), 42u);
    for (size_t i = 0; i < 40; ++i) {
        // The table is addressed by the plug-in's parameter index, so a parameter that is left out
        // keeps its slot as a null pointer and does not shift the others. Index 3 and 33 to 39 are
        // null, which leaves 40 - 8 = 32 entries; code that walks the table has to test for null.
        const bool expected = i <= 32 && i != 3;
        EXPECT_EQ(t[i] != nullptr, expected) << i;
    }
    ASSERT_TRUE(t[40] && t[41]);
    EXPECT_EQ(t[40]->GetName(), "Program Name");
    EXPECT_EQ(t[41]->GetName(), "Program");
    std::unique_ptr<ParameterIterator> it(p->IterateParameters());
    int plugin_parameters = 0;
    // The iterator may also yield parameters of other kinds, so the cast picks out those of the
    // plug-in. Unlike the table, it must not count the null slots: 32 named parameters and the two
    // program entries.
    for (it->First(); !it->IsDone(); it->Next())
        if (dynamic_cast<parameter_vst*>(it->Current())) ++plugin_parameters;
    EXPECT_EQ(plugin_parameters, 32 + 2);
}

TEST(VstPluginDocument, AudioPinsFollowThePluginsChannelCounts) {
    Plugin p("test_vst_shaped.dll");
    ASSERT_TRUE(p.loaded());
    p->SetupPins();
    EXPECT_EQ(p.pins_named("Signal in"), 2);
    EXPECT_EQ(p.pins_named("Signal Out"), 6);
    EXPECT_TRUE(p->FindPlug("MIDI Out")->hidden());
    // The same module loads a second plug-in with fewer channels, so SetupPins has to remove pins
    // as well as add them: inputs go from 2 to 1 and outputs from 6 to 2.
    ASSERT_TRUE(p->LoadPlugin(test_vst_path("test_vst_shaped_small.dll")));
    p->SetupPins();
    EXPECT_EQ(p.pins_named("Signal in"), 1);
    EXPECT_EQ(p.pins_named("Signal Out"), 2);
    // The parameter pins stay the last three.
    const std::vector<CPlug2*>& pins = p->pins();
    EXPECT_EQ(pins[pins.size() - 3]->GetName(), "ProcessReplacing Fix");
    EXPECT_EQ(pins.back()->GetName(), "MIDI Automation");
}

TEST(VstPluginDocument, TheSelfTestSetsTheReplacingFixOnlyForAnAddingPlugin) {
    struct Case {
        const char* file;
        const char* fix;
    };
    // The second plug-in adds to its output buffers where it should replace them, which is what
    // the self-test has to notice. The gain plug-in is the control and must leave the pin at 0.
    for (const Case& c : {Case{"test_vst_gain.dll", "0"}, Case{"test_vst_adding.dll", "1"}}) {
        SCOPED_TRACE(c.file);
        Plugin p(c.file);
        ASSERT_TRUE(p.loaded());
        p->ApplyVstWorkarounds();
        EXPECT_EQ(p->FindPlug("ProcessReplacing Fix")->GetValueText(), c.fix);
        EXPECT_EQ(p->FindPlug("Data Alignment Fix")->GetValueText(), "0");
        // The module takes its name from the effect, "Test VST 1" or "Test VST 2"; the expected
        // fix value doubles as the way to pick the right one.
        EXPECT_EQ(p->GetName(), std::string("Test VST ") + (c.fix[0] == '1' ? "2" : "1"));
    }
}

TEST(VstPluginDocument, ParametersAndProgramEntries) {
    Plugin p("test_vst_gain.dll");
    ASSERT_TRUE(p.loaded());
    parameter_vst* gain = p->parameter_table()[0];
    // The text goes through the plug-in and back. The value text has six decimals, while the
    // display text is "0.25".
    gain->SetValueText("0.25");
    EXPECT_EQ(gain->GetValueText(), "0.250000");
    EXPECT_EQ(gain->GetDisplayText(), "0.25");
    // Values above the range are clamped: 7 arrives at the plug-in as 1.
    gain->set_normalised(7.0f);
    EXPECT_EQ(p->wrapper().getParameter(0), 1.0f);
    // This plug-in has two parameters, at 0 and 1, so the program name entry is at 2 and the
    // program entry at 3.
    parameter_vst* program = p->parameter_table()[3];
    parameter_vst* name = p->parameter_table()[2];
    // The program entry runs over program indices, so four programs give a maximum of 3.
    // Normalised 0 selects program 0 and normalised 1 selects program 3.
    EXPECT_EQ(program->get_maximum(), 3);
    EXPECT_FALSE(program->IsAutomatable());
    program->SetValueText("3");
    EXPECT_EQ(p->GetProgram(), 3);
    program->set_normalised(0.0f);
    EXPECT_EQ(p->GetProgram(), 0);
    // Parameter 0 and 1 are not touched by the program entries.
    p->wrapper().setParameter(0, 0.125f);
    program->set_normalised(1.0f);
    name->set_normalised(1.0f);
    EXPECT_EQ(p->GetProgram(), 3);
    // Each program keeps its own parameter values, so the test returns to program 0 before it
    // looks for the 0.125 it stored there.
    p->SetProgram(0);
    EXPECT_EQ(p->wrapper().getParameter(0), 0.125f);
    name->SetValueText("My, Own=Sound");
    EXPECT_EQ(name->GetValueText(), "My, Own=Sound");
    // In a list text the comma separates entries and the equals sign precedes a value, so both are
    // turned into spaces in a program name. "My, Own=Sound" gets two spaces after "My": one for
    // the comma and the one already there. The name text itself stays as typed.
    EXPECT_EQ(name->GetListText(), "My  Own Sound=0,Program 1,Program 2,Program 3");
}

// Neither test plug-in copies programs itself: the copies take the source's
// parameters, or a chunk plug-in's whole program chunk (the callback
// plug-in's ends with a word that is no parameter).
TEST(VstPluginDocument, CopyProgramsNamesTheCopiesAndKeepsAChunkPluginsWholeProgram) {
    for (const char* file : {"test_vst_gain.dll", "test_vst_callback.dll"}) {
        SCOPED_TRACE(file);
        Plugin p(file);
        ASSERT_TRUE(p.loaded());
        const bool chunks = p->UsesFxFiles();
        // Copies the current program's chunk out of the pointer it is given, so later calls to the
        // plug-in cannot change what is compared. No chunk, or a null pointer, gives an empty
        // vector.
        auto program_chunk = [&] {
            void* data = nullptr;
            const int32_t n = p->GetChunk(&data, true);
            const auto* bytes = static_cast<const uint8_t*>(data);
            return n > 0 && bytes ? std::vector<uint8_t>(bytes, bytes + n) : std::vector<uint8_t>();
        };
        p->wrapper().setParameter(0, 0.3f);
        std::vector<uint8_t> source;
        if (chunks) {
            source = program_chunk();
            ASSERT_GE(source.size(), 4u);
            // Marks the last byte, which belongs to no parameter, and puts the chunk back. A copy
            // made parameter by parameter would lose this mark.
            source.back() = 0x5A;
            ASSERT_EQ(p->SetChunk(source.data(), static_cast<int32_t>(source.size()), true), 1);
        }
        // Programs 1 to 3 are filled from the current program, 0. The copying must end with
        // program 0 still selected and its name without a prefix.
        p->CopyPrograms(1, 3);
        EXPECT_EQ(p->GetProgram(), 0);
        EXPECT_EQ(p->GetProgramNameAt(0), "Program 0");
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(p->GetProgramNameAt(i), "(Copy " + std::to_string(i) + ") Program 0");
            p->wrapper().setProgram(i);
            EXPECT_EQ(p->wrapper().getParameter(0), 0.3f);
            if (chunks) {
                const std::vector<uint8_t> copy = program_chunk();
                ASSERT_EQ(copy.size(), source.size());
                EXPECT_EQ(copy.back(), 0x5A) << "the part that is no parameter, program " << i;
            }
        }
        p->wrapper().setProgram(0);
        // The chunk is that of the current program, so program 0 has to be selected again before
        // the comparison.
        if (chunks) EXPECT_EQ(program_chunk(), source) << "the source is unchanged";
    }
}

TEST(VstPluginDocument, ChunksComeBackByteIdentical) {
    Plugin p("test_vst_callback.dll");
    ASSERT_TRUE(p.loaded());
    EXPECT_TRUE(p->UsesFxFiles());
    p->wrapper().setParameter(0, 0.625f);
    p->SetCurrentProgramName("Kept");
    void* data = nullptr;
    const int32_t n = p->GetChunk(&data, false);
    ASSERT_GT(n, 0);
    // Taken as a copy before the second plug-in is loaded, so the comparison at the end does not
    // depend on memory behind the pointer.
    const std::vector<uint8_t> first(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
    Plugin q("test_vst_callback.dll");
    ASSERT_TRUE(q.loaded());
    EXPECT_EQ(q->SetChunk(first.data(), n, false), 1);
    void* again = nullptr;
    const int32_t m = q->GetChunk(&again, false);
    ASSERT_EQ(m, n);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(again), static_cast<uint8_t*>(again) + m), first);
}

TEST(VstFxFiles, ABankOfFourProgramsAndItsRoundTrip) {
    TempFolder folder;
    Plugin p("test_vst_gain.dll");
    ASSERT_TRUE(p.loaded());
    for (int i = 0; i < 4; ++i) {
        p->wrapper().setProgram(i);
        p->wrapper().setParameter(0, 0.1f * static_cast<float>(i + 1));
    }
    // A program in the middle is current during the save. Saving has to go through all four
    // programs and then return to this one.
    p->wrapper().setProgram(2);
    const std::string bank = folder.file("bank.fxb");
    ASSERT_TRUE(p->SaveProgramFile(false, bank));
    // A bank header of 156 bytes, then per program a 56-byte header and two 4-byte values: 156 + 4
    // * 64 = 412.
    EXPECT_EQ(file_bytes(bank).size(), 156u + 4u * (56u + 2u * 4u));
    EXPECT_EQ(p->GetProgram(), 2);
    Plugin q("test_vst_gain.dll");
    ASSERT_TRUE(q.loaded());
    ASSERT_TRUE(q->LoadProgramFile(false, bank));
    for (int i = 0; i < 4; ++i) {
        q->wrapper().setProgram(i);
        // Equality is exact because the values are stored as 32-bit floats and not converted on
        // the way.
        EXPECT_EQ(q->wrapper().getParameter(0), 0.1f * static_cast<float>(i + 1));
    }
    const std::string one = folder.file("one.fxp");
    ASSERT_TRUE(p->SaveProgramFile(true, one));
    EXPECT_EQ(file_bytes(one).size(), 56u + 8u);
}

TEST(VstFxFiles, HostileFilesGiveOneMessageAndChangeNothing) {
    TempFolder folder;
    Plugin p("test_vst_gain.dll");
    ASSERT_TRUE(p.loaded());
    const std::string good = folder.file("good.fxb");
    ASSERT_TRUE(p->SaveProgramFile(false, good));
    const std::vector<uint8_t> bytes = file_bytes(good);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    std::vector<uint8_t> magic = bytes;
    magic[8] = 'X';
    cases.push_back({"wrong bank magic", magic});
    std::vector<uint8_t> record_magic = bytes;
    // The first program record follows the 156-byte bank header, and its magic lies at the same
    // offset 8 as the bank's. A loader that checks only the bank's header would accept this file.
    record_magic[156 + 8] = 'X';
    cases.push_back({"wrong program magic", record_magic});
    std::vector<uint8_t> count = bytes;
    // The field is big-endian, so changing its first byte turns a count of 2 into 0x7F000002, far
    // more values than the file holds.
    count[156 + 24] = 0x7F;  // numParams of the first program
    cases.push_back({"count too big", count});
    // Five bytes less removes the last value and one byte of the value before it. The headers stay
    // intact, so the end is noticed only in the last program.
    cases.push_back({"truncated", std::vector<uint8_t>(bytes.begin(), bytes.end() - 5)});
    std::vector<uint8_t> other = bytes;
    other[19] ^= 1;  // fxID
    cases.push_back({"another plug-in's", other});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordedBoxes boxes;
        // Every program is given a known value and name, so a load that applied some programs
        // before it found the bad one would show. The current program is 1 so that a silent return
        // to 0 would show too.
        for (int i = 0; i < 4; ++i) {
            p->wrapper().setProgram(i);
            p->wrapper().setParameter(0, 0.9f);
            p->wrapper().setProgramName("Before");
        }
        p->wrapper().setProgram(1);
        const std::string path = folder.file("bad.fxb");
        write_bytes(path, c.bytes);
        EXPECT_FALSE(p->LoadProgramFile(false, path));
        EXPECT_EQ(boxes.texts.size(), 1u);
        EXPECT_EQ(p->GetProgram(), 1);
        for (int i = 0; i < 4; ++i) {
            p->wrapper().setProgram(i);
            EXPECT_EQ(p->wrapper().getParameter(0), 0.9f);
            EXPECT_EQ(p->wrapper().getProgramName(), "Before");
        }
        p->wrapper().setProgram(1);
    }
}

// Saving over a file that cannot be replaced (a folder that cannot be
// written, a full disk) keeps the old file byte for byte, with one message.
TEST(VstFxFiles, AFailedSaveKeepsTheOldFile) {
    TempFolder folder;
    Plugin p("test_vst_gain.dll");
    ASSERT_TRUE(p.loaded());
    for (const bool one : {false, true}) {
        const std::string path = folder.file(one ? "keep.fxp" : "keep.fxb");
        ASSERT_TRUE(p->SaveProgramFile(one, path));
        const std::vector<uint8_t> old = file_bytes(path);
        p->wrapper().setParameter(0, 0.25f);
        using Fault = FailingFileSeam::Fault;
        // The full disk comes twice: with no room at all, and with room for all but the last byte,
        // so that the write fails only at its very end.
        for (const auto& [fault, room] : std::vector<std::pair<Fault, uint64_t>>{
                 {Fault::read_only_folder, 0}, {Fault::disk_full, 0}, {Fault::disk_full, old.size() - 1},
                 {Fault::close_fails, 0}, {Fault::replace_fails, 0}}) {
            SCOPED_TRACE(static_cast<int>(fault));
            FailingFileSeam seam(fault, room);
            RecordedBoxes boxes;
            EXPECT_FALSE(p->SaveProgramFile(one, path));
            EXPECT_EQ(boxes.texts, std::vector<std::string>{"Couldn't open file.\n"});
            EXPECT_EQ(file_bytes(path), old);
            // A failed save must also leave no partial file beside the old one.
            EXPECT_FALSE(std::filesystem::exists(host_path(path + ".part")));
        }
    }
}

namespace {

VstStoredState read_state(const VstStateFields& f, int32_t version = kCurrentFileVersion) {
    ArchiveBuilder b;
    // write_vst_state is given no version, so the builder has to be told it first; the reader is
    // then handed the same number.
    b.set_file_version(version);
    write_vst_state(b, f);
    // The bytes are kept in a named vector because the source is given only a pointer and a size,
    // and they must outlive the read.
    const std::vector<uint8_t> bytes = b.bytes();
    MemorySource source(bytes.data(), bytes.size());
    CArchive ar(source);
    return read_vst_stored_state(ar, version);
}

}  // namespace

TEST(VstStoredStateReader, FieldsByVersion) {
    VstStateFields f = gain_plugin_state("test_vst_gain.dll", 0.5f);
    // Two numbers packed into one word, 7 in the upper half and 300 in the lower, to show that the
    // whole word survives.
    f.midi_words[0] = (7 << 16) | 300;
    const VstStoredState s = read_state(f);
    EXPECT_EQ(s.name, "test_vst_gain.dll");
    ASSERT_EQ(s.programs.size(), 4u);
    EXPECT_EQ(s.programs[3].values, (std::vector<float>{0.5f, 0.5f}));
    EXPECT_TRUE(s.apply_midi_words);
    EXPECT_EQ(s.midi_words[0], (7 << 16) | 300);
    // Version 50 reads the words and drops them; version 40 with chunks
    // carries one bank chunk.
    EXPECT_FALSE(read_state(f, 50).apply_midi_words);
    VstStateFields c;
    c.name = "x.dll";
    c.chunk_flag = 1;
    c.program_count = 2;
    c.program_names = {"a", "b"};
    c.bank_chunk = {1, 2, 3};
    const VstStoredState s40 = read_state(c, 40);
    EXPECT_TRUE(s40.has_bank_chunk);
    EXPECT_EQ(s40.bank_chunk, (std::vector<uint8_t>{1, 2, 3}));
    // With one chunk for the whole bank, the programs carry none of their own, though both are
    // listed.
    EXPECT_FALSE(s40.programs[0].has_chunk);
}

TEST(VstStoredStateReader, CountsAndSizesBeyondTheDataEndTheRead) {
    struct Case {
        const char* what;
        VstStateFields fields;
    };
    std::vector<Case> cases;
    VstStateFields programs = gain_plugin_state("test_vst_gain.dll", 0.5f);
    // Claims over two thousand million programs where the data holds four. The read has to stop at
    // the end of the data.
    programs.program_count = 0x7FFFFFFF;
    cases.push_back({"program count", programs});
    VstStateFields params = gain_plugin_state("test_vst_gain.dll", 0.5f);
    // 0x40000000 values of four bytes are 2^32 bytes, which is 0 in 32-bit arithmetic, so a size
    // check done in 32 bits would let this count through.
    params.parameter_count = 0x40000000;
    cases.push_back({"parameter count", params});
    VstStateFields chunk;
    chunk.chunk_flag = 1;
    chunk.bank_chunk = {1, 2, 3};
    // Claims 2^30 bytes of chunk with three present.
    chunk.bank_chunk_size = 1 << 30;
    cases.push_back({"chunk size", chunk});
    VstStateFields words = gain_plugin_state("test_vst_gain.dll", 0.5f);
    words.midi_word_count = 1 << 28;
    cases.push_back({"controller list", words});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The archive's own exception is expected. Trying to allocate the claimed size first could
        // end in a different exception and fail here.
        EXPECT_THROW(read_state(c.fields), CArchiveException);
    }
}

}  // namespace vst_wrapper_test
