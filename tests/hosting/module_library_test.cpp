// The registry entry of a module library: describing it through its
// dispatcher, binding descriptors, the failures a library can have, and
// the registry's loader of "kvp" files.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/paths.h"
#include "document/module_registry.h"
#include "document/pin_types.h"
#include "engine/event_processor.h"
#include "hosting/module_info_plugin.h"
#include "hosting/module_library_loader.h"
#include "hosting/plugin_wrapper_list.h"
#include "hosting/ug_plugin.h"
#include "tests/hosting/hosting_fixtures.h"
#include "tests/hosting/probe_library.h"
#include "tests/support/test_libraries.h"

namespace module_library_test {

namespace {

// Describing happens while the entry is constructed, so a test calls probe.set() before this. The
// entry loads the same path as the probe, and both share one library in the process, so those
// settings reach it.
std::unique_ptr<Module_Info_Plugin> describe(const ProbeLibrary& probe) {
    return std::make_unique<Module_Info_Plugin>(probe.path(), "test_probe", "Tools", 0x100, "", 129);
}

// Tells a close that was missed (0) from one that was sent twice (2), which a plain search for the
// opcode could not.
int count_opcode(const std::vector<int32_t>& ops, int32_t op) {
    int n = 0;
    for (int32_t o : ops) n += o == op ? 1 : 0;
    return n;
}

}  // namespace

// The probe is declared before the entry in these tests, so the entry is destroyed first and has
// let go of its descriptors when ~ProbeLibrary frees them.
TEST(ModuleLibrary, DescribesItsModuleTypeAndFreesTheLibraryAgain) {
    ProbeLibrary probe;
    RecordedBoxes boxes;
    auto entry = describe(probe);
    ASSERT_TRUE(entry->described());
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(entry->GetName(), "Test Probe") << "the registry and patches name it by its id";
    EXPECT_EQ(entry->GetDisplayName(), "Test Probe");
    EXPECT_EQ(entry->GetCategory(), "Tools");
    EXPECT_EQ(entry->description(), "Records what it is told.");
    EXPECT_EQ(entry->GetFlags(), 0x100u);
    EXPECT_EQ(entry->GetLegacyId(), 129);
    EXPECT_FALSE(entry->is_loaded()) << "freed after describing";
    // Masked to two bits, so other flags of the probe do not matter here. An engine object made
    // from the entry keeps only UGF_NEVER_SUSPEND of the two; the narrowing is not done in the
    // entry.
    EXPECT_EQ(entry->engine_flags() & (UGF_NEVER_SUSPEND | UGF_CONTAINER_IO), UGF_NEVER_SUSPEND | UGF_CONTAINER_IO)
        << "the library's flags are kept as it gave them";

    // Rows stand in the order of the library's pin indexes, since the loop below pairs them with
    // the definitions by position.
    struct Pin {
        const char* name;
        int32_t direction, datatype;
        uint32_t flags;
        const char* default_text;
        const char* list;
    } want[] = {
        {"Audio In", DR_IN, DT_FSAMPLE, IO_VOICE_NEUTRAL, "0", ""},  // 0x200: no 0x1
        {"Audio Out", DR_OUT, DT_FSAMPLE, IO_INPUT_MARK, "", ""},
        {"MIDI A", DR_IN, DT_MIDI, 0, "", ""},
        {"MIDI B", DR_IN, DT_MIDI, 0, "", ""},
        {"Label", DR_PARAMETER, DT_TEXT, 0, "hello", ""},
        {"MIDI Out", DR_OUT, DT_MIDI, 0, "", ""},
        {"Choice", DR_PARAMETER, DT_ENUM, 0, "1", "a,b,c"},
    };
    const InterfaceObjectArray& defs = entry->pin_definitions();
    // An ASSERT, because the loop runs to defs.size() and would read past the end of want if the
    // library reported more than seven pins.
    ASSERT_EQ(defs.size(), std::size(want));
    for (size_t i = 0; i < defs.size(); ++i) {
        SCOPED_TRACE(want[i].name);
        EXPECT_EQ(defs[i].get_name(), want[i].name);
        EXPECT_EQ(defs[i].get_direction(), want[i].direction);
        EXPECT_EQ(defs[i].get_datatype(), want[i].datatype);
        EXPECT_EQ(defs[i].get_flags(), want[i].flags);
        EXPECT_EQ(defs[i].get_default(), want[i].default_text);
        EXPECT_EQ(defs[i].get_list(), want[i].list);
        EXPECT_EQ(defs[i].get_value_ptr(), nullptr) << "the registry keeps no address of the library";
        EXPECT_EQ(defs[i].get_buffer_ptr(), nullptr);
    }

    // The describing object: information, pins 0 to 7 (7 answers 0), then
    // closed before it went; never opened.
    ASSERT_EQ(probe.descriptors(), 1);
    // Serial 0 is the first descriptor made after the probe object. Its log can still be read
    // although the entry has freed the library, because the probe holds a load of its own.
    std::vector<int32_t> ops = probe.opcodes(0);
    // Ten calls in all: one for information, eight for pins and one close. The eighth pin call is
    // the one that finds the end of the list.
    const std::vector<int32_t> expected = {kvm_get_info, kvm_pin_info, kvm_pin_info, kvm_pin_info, kvm_pin_info,
                                           kvm_pin_info, kvm_pin_info, kvm_pin_info, kvm_pin_info, kvm_close};
    EXPECT_EQ(ops, expected);
    const std::vector<ProbeRecord> pins = probe.log(0, kvm_pin_info);
    // The index must rise by one from 0 without gaps: pins 0 to 6 answer 1, and the 0 for index 7
    // stops the asking.
    for (size_t i = 0; i < pins.size(); ++i) {
        EXPECT_EQ(pins[i].index, static_cast<int32_t>(i));
        EXPECT_EQ(pins[i].value, i < 7 ? 1 : 0) << "the answer to pin " << i;
    }
    // A host call with the closed descriptor reaches nothing.
    ModuleDllDescriptor* out = probe.descriptor(0);
    // The descriptor's memory is still there after the close, as the probe keeps it until its own
    // destructor. What cuts the calls off is the host pointer, which is null by now.
    EXPECT_EQ(probe.call_host(0, kvh_pin_count), 0);
    EXPECT_EQ(probe.call_host(0, kvh_voice0_descriptor, 0, 0, &out), 0);
    EXPECT_EQ(probe.descriptor(0)->host, nullptr);
    EXPECT_EQ(plugin_wrapper_list().count_bound_to(entry.get()), 0);
}

// While main runs, the host has not yet received the descriptor that main will return, so it
// cannot find the calling object by descriptor. The probe stores the answer it got there, and
// main_answer reads it back.
TEST(ModuleLibrary, AHostCallFromInsideMainIsAnsweredByTheBindingObject) {
    ProbeLibrary probe;
    auto entry = describe(probe);
    ASSERT_TRUE(entry->described());
    EXPECT_EQ(probe.main_answer(0), 1) << "answered while no descriptor was bound";
    // With no object binding, the same call answers 0.
    ModuleDllDescriptor* d = nullptr;
    // A zeroed descriptor that no library made and no object owns; the second call passes no
    // descriptor at all. Both must come back with 0 instead of being followed.
    ModuleDllDescriptor lone{};
    EXPECT_EQ(ModuleDllHostCallback(&lone, kvh_voice0_descriptor, 0, 0, &d, 0.0f), 0);
    EXPECT_EQ(ModuleDllHostCallback(nullptr, kvh_pin_count, 0, 0, nullptr, 0.0f), 0);
}

// Either byte order of the magic binds; another value or no descriptor
// does not, and says nothing.
TEST(ModuleLibrary, MagicInEitherByteOrderBindsAnythingElseDoesNot) {
    // Modes 0 and 1 are the two byte orders, 2 is a wrong value and 3 makes no descriptor.
    const struct {
        int32_t mode;
        bool binds;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new probe for each case resets the settings and restarts the serials at 0, so neither
        // the mode nor the descriptors of one case carry over to the next.
        ProbeLibrary probe;
        RecordedBoxes boxes;
        probe.set(PROBE_MAGIC, c.mode);
        auto entry = describe(probe);
        EXPECT_EQ(entry->described(), c.binds);
        EXPECT_EQ(entry->pin_definitions().size(), c.binds ? 7u : 0u);
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        EXPECT_FALSE(entry->failure_shown());
        // Every descriptor that was bound got its close.
        for (int32_t s = 0; s < probe.descriptors(); ++s)
            EXPECT_EQ(count_opcode(probe.opcodes(s), kvm_close), c.binds ? 1 : 0);
    }
    // Through the registry's loader a library that makes no module is not
    // registered, with one message.
    ProbeLibrary probe;
    RecordedBoxes boxes;
    probe.set(PROBE_MAGIC, 2);
    // No built-in rows, so EntryCount() counts only what AddModuleFile registers.
    ModuleRegistry r(std::span<const BuiltInModuleRow>{});
    r.SetModuleLibraryLoader(&module_library_loader());
    // Unlike the entries built directly above, which fail silently, the same failure shows a box
    // when it comes through the registry.
    r.AddModuleFile("", kProbeLibrary, probe.path());
    EXPECT_EQ(r.EntryCount(), 0);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Can't load KV Plugin. ('main()' gave no module). (" + probe.path() + ").");
}

TEST(ModuleLibrary, ALibraryWithoutAnIdIsNamedByOpcode5AndIdentifiedByOpcode4) {
    ProbeLibrary probe;
    probe.set(PROBE_OLD_INFO, 1);
    auto entry = describe(probe);
    ASSERT_TRUE(entry->described());
    // The id serves as both the name and the description here, while the display name comes from
    // the separate name call.
    EXPECT_EQ(entry->GetName(), "Old Probe Id");
    EXPECT_EQ(entry->GetDisplayName(), "Old Probe");
    EXPECT_EQ(entry->description(), "Old Probe Id");
    const std::vector<int32_t> ops = probe.opcodes(0);
    // Guards the three indexed reads. The calls after them are left unchecked.
    ASSERT_GE(ops.size(), 3u);
    EXPECT_EQ(ops[0], kvm_get_info);
    EXPECT_EQ(ops[1], kvm_get_name);
    EXPECT_EQ(ops[2], kvm_get_id);
}

// The pin list ends at the first 0, at a record of no known kind, or after
// the most pins a module may have; flags the host cannot bind are dropped.
TEST(ModuleLibrary, PinListEndsAndUnbindableFlagsAreDropped) {
    // The last column is the number of pins kept. A bad record at pin 2 keeps pins 0 and 1, hence
    // 2; an endless list is cut at kMaxPins.
    const struct {
        const char* what;
        int32_t setting, value;
        size_t pins;
    } cases[] = {
        {"three pins", PROBE_PIN_COUNT, 3, 3},
        {"no pins", PROBE_PIN_COUNT, 0, 0},
        {"a record with direction 9 at pin 2", PROBE_BAD_DIRECTION_AT, 2, 2},
        {"a library that never ends its list", PROBE_ENDLESS_PINS, 1, static_cast<size_t>(ug_plugin::kMaxPins)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProbeLibrary probe;
        probe.set(c.setting, c.value);
        auto entry = describe(probe);
        // Even an empty pin list counts as described; only the number of definitions changes.
        ASSERT_TRUE(entry->described());
        EXPECT_EQ(entry->pin_definitions().size(), c.pins);
    }
    ProbeLibrary probe;
    // Five flags go in on the Choice pin, index 6, and only IO_RENAME comes out.
    probe.set(PROBE_CHOICE_FLAGS, IO_AUTODUPLICATE | IO_DYNAMIC | IO_INPUT_ARRAY | IO_DOC_ONLY | IO_RENAME);
    auto entry = describe(probe);
    ASSERT_EQ(entry->pin_definitions().size(), 7u);
    EXPECT_EQ(entry->pin_definitions()[6].get_flags(), static_cast<uint32_t>(IO_RENAME));
}

TEST(ModuleLibrary, LoadFailuresAreShownOnceAndRegisterNothing) {
    const std::string missing = test_library_path("no_such_library.kvp");
    const std::string no_main = test_library_path(kNoMainLibrary);
    // For the missing file only the start and end are compared, since the loader's error text
    // stands between them. The other message is fixed, so it is all in message_start and its end
    // is empty.
    const struct {
        const char* what;
        std::string path;
        std::string message_start, message_end;
    } cases[] = {
        {"a file that is not there", missing, "Can't load KV Plugin(", "). (" + missing + ")."},
        {"no main", no_main, "Can't load KV Plugin. (dosn't export 'main()' function). (" + no_main + ").", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case, so the count of one below belongs to this load alone.
        RecordedBoxes boxes;
        ModuleRegistry r(std::span<const BuiltInModuleRow>{});
        r.SetModuleLibraryLoader(&module_library_loader());
        r.AddModuleFile("", path_file_name(c.path), c.path);
        EXPECT_EQ(r.EntryCount(), 0);
        ASSERT_EQ(boxes.texts.size(), 1u);
        const std::string& text = boxes.texts[0];
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(text.rfind(c.message_start, 0), 0u) << text;
        // Keeps the start and end from being matched by the same characters of a text that is too
        // short.
        EXPECT_GE(text.size(), c.message_start.size() + c.message_end.size());
        EXPECT_EQ(text.substr(text.size() - c.message_end.size()), c.message_end) << text;
    }
}

TEST(ModuleLibrary, RegistryEntriesAreKeyedByTheModuleIdWithTheNextLegacyNumber) {
    RecordedBoxes boxes;
    ModuleRegistry r(std::span<const BuiltInModuleRow>{});
    r.SetModuleLibraryLoader(&module_library_loader());
    r.AddModuleFile("Fx", kGainLibrary, test_library_path(kGainLibrary));
    r.AddModuleFile("", kGateLibrary, test_library_path(kGateLibrary));
    EXPECT_TRUE(boxes.texts.empty());
    ASSERT_EQ(r.EntryCount(), 2);
    // Looked up by the id the library reports, not by its file name. The cast gives null for a
    // missing entry as well as for one of another type, so the ASSERT covers both.
    auto* gain = dynamic_cast<Module_Info_Plugin*>(r.FindModule("Test Gain"));
    auto* gate = dynamic_cast<Module_Info_Plugin*>(r.FindModule("Test MIDI Gate"));
    ASSERT_TRUE(gain && gate);
    // Legacy numbers follow the order of the AddModuleFile calls: gain was added first and gets 0,
    // gate gets 1.
    EXPECT_EQ(gain->GetLegacyId(), 0);
    EXPECT_EQ(gate->GetLegacyId(), 1);
    EXPECT_EQ(gain->GetCategory(), "Fx");
    EXPECT_EQ(gain->path(), test_library_path(kGainLibrary));
    EXPECT_EQ(gain->pin_definitions().size(), 4u);
    EXPECT_EQ(gate->pin_definitions().size(), 3u);
    // The same module id from another file is refused with one message.
    r.AddModuleFile("", kGainSecondBuild, test_library_path(kGainSecondBuild));
    EXPECT_EQ(r.EntryCount(), 2);
    EXPECT_EQ(boxes.texts.size(), 1u);
    // The same pointer as before shows that the first entry stayed in place and was not replaced
    // by an equal one.
    EXPECT_EQ(r.FindModule("Test Gain"), gain);
}

// Objects of a running engine (another plug-in instance's) keep the
// library loaded: a reload then says so and changes nothing.
TEST(ModuleLibrary, AReloadWhileAnEngineHoldsTheLibraryKeepsItAndSaysSo) {
    ProbeLibrary probe;
    RecordedBoxes boxes;
    auto entry = describe(probe);
    // Owned here so that it can be destroyed before the entry; while it lives, FreeDll() refuses
    // and the library stays loaded.
    std::unique_ptr<ug_base> live(entry->CreateEngineObject());
    ASSERT_TRUE(live);
    EXPECT_FALSE(entry->FreeDll());
    EXPECT_TRUE(entry->is_loaded());
    // Taken after the live object got its descriptor, so any increase later could come only from
    // describing again.
    const int32_t made = probe.descriptors();
    EXPECT_FALSE(entry->Reload());
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(boxes.texts[0], "Can't reload KV Plugin(" + probe.path() + "): a running engine uses it.");
    EXPECT_EQ(entry->pin_definitions().size(), 7u) << "the definitions stay";
    EXPECT_EQ(probe.descriptors(), made) << "not described again";
    // With the last object gone nothing holds the library, and the same call now succeeds without
    // adding a second message.
    live.reset();
    EXPECT_TRUE(entry->Reload());
    EXPECT_EQ(entry->pin_definitions().size(), 7u);
    EXPECT_EQ(boxes.texts.size(), 1u);
}

}  // namespace module_library_test
