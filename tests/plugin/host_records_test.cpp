// Records the host owns: each answer writes only the fields the interface
// defines. Every record is followed by a guard pattern that must survive.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/vst2/vst2_opcodes.h"
#include "platform/vst2/vst2_records.h"
#include "plugin/host_records.h"
#include "tests/plugin/plugin_fixture.h"

namespace host_records_test {

namespace {

// Not zero, so a terminator or zero padding written past a field shows up as a change. Only a
// stray write of this same byte would go unnoticed.
constexpr unsigned char kGuard = 0xA5;

// A host buffer of `size` bytes and a guard after it.
struct GuardedBuffer {
    // The whole vector starts as guard, the record's own bytes included, so a check can begin at 0
    // for an untouched record or at the end of its fields for an overrun. An overrun is caught
    // only within the 64 bytes after the record.
    explicit GuardedBuffer(size_t size) : size(size), bytes(size + 64, kGuard) {}
    char* data() { return reinterpret_cast<char*>(bytes.data()); }
    // The first byte at or after `from` that is no longer the guard, or -1.
    long changed_from(size_t from) const {
        // The scan runs through the trailing guard, beyond `size`.
        for (size_t i = from; i < bytes.size(); ++i)
            if (bytes[i] != kGuard) return static_cast<long>(i);
        return -1;
    }
    size_t size;
    std::vector<unsigned char> bytes;
};

// The fields an 80-byte pin record holds: label, flags, arrangement type,
// short label.
constexpr size_t kShortPinRecord = offsetof(VstPinProperties, shortLabel) + 8;
// The short label therefore starts at byte 72. A change of packing or field order stops the build
// here, before the guard checks could test the wrong offset.
static_assert(kShortPinRecord == 80);

// A suite of its own for the tests that load the plug-in; the writer tests above the host need no
// fixture, and googletest does not let TEST and TEST_F share a suite name.
class HostRecords : public PluginTest {};

TEST(HostRecordWriters, PinPropertiesStopAfterTheShortLabel) {
    // Empty, fitting and overlong: the last has 68 characters, so the label keeps 63 and the short
    // label 7.
    for (const std::string name : {"", "Left", "A pin name far longer than the sixty-four bytes of the label field!!"}) {
        SCOPED_TRACE(name);
        // Smaller than the struct it is cast to, so a writer that cleared all of VstPinProperties
        // would run into the guard.
        GuardedBuffer record(kShortPinRecord);
        auto* pin = reinterpret_cast<VstPinProperties*>(record.data());
        write_pin_properties(pin, name, kVstPinIsActive | kVstPinIsStereo);
        EXPECT_EQ(record.changed_from(kShortPinRecord), -1);
        EXPECT_EQ(std::string(pin->label), name.substr(0, 63));
        EXPECT_EQ(std::string(pin->shortLabel), name.substr(0, 7));
        EXPECT_EQ(pin->flags, kVstPinIsActive | kVstPinIsStereo);
        EXPECT_EQ(pin->arrangementType, 0);
        // Each text field is filled to its end, so no stale host bytes stay.
        EXPECT_EQ(pin->label[63], '\0');
        // With "Left", a plain string copy would end at byte 4 and leave 0xA5 here.
        EXPECT_EQ(pin->shortLabel[7], '\0');
    }
}

TEST(HostRecordWriters, TextsEndWithinTheirLimit) {
    const std::string long_text(100, 'x');
    for (size_t limit : {1u, 8u, 24u, 32u, 64u}) {
        SCOPED_TRACE(limit);
        GuardedBuffer text(limit);
        // This limit counts characters without the terminator, while fill_host_text_field takes
        // the size of the whole field. With limit 1 both must leave an empty string.
        copy_host_text(text.data(), long_text, limit - 1);
        EXPECT_EQ(text.changed_from(limit), -1);
        EXPECT_EQ(std::strlen(text.data()), limit - 1);
        GuardedBuffer field(limit);
        fill_host_text_field(field.data(), limit, "ab");
        EXPECT_EQ(field.changed_from(limit), -1);
        EXPECT_EQ(std::string(field.data()), std::string("ab").substr(0, limit - 1));
    }
}

TEST_F(HostRecords, PinRecordsOfBothSizesKeepWhatFollowsTheirFields) {
    fake_config().output_names = {"A very long output pin name that fills the whole label field and more", "R"};
    fake_config().plugin_flags = 3;  // outputs in stereo pairs
    TestHost h;
    ASSERT_TRUE(load(h));
    for (size_t size : {kShortPinRecord, sizeof(VstPinProperties)}) {
        SCOPED_TRACE(size);
        for (int32_t index : {0, 1}) {
            GuardedBuffer record(size);
            EXPECT_EQ(h.dispatch(effGetOutputProperties, index, 0, record.data()), 1);
            // Checked from byte 80 for the full-size record too: its tail stays as the host left
            // it.
            EXPECT_EQ(record.changed_from(kShortPinRecord), -1);
            auto* pin = reinterpret_cast<VstPinProperties*>(record.data());
            EXPECT_EQ(pin->flags, kVstPinIsActive | kVstPinIsStereo);
        }
        // Index 2 is one past the two output names. The first element fixes the pair type for the
        // braced ones after it.
        for (const auto& [opcode, index] : {std::pair{effGetOutputProperties, 2}, {effGetOutputProperties, -1},
                                            {effGetInputProperties, 0}}) {
            GuardedBuffer record(size);
            EXPECT_EQ(h.dispatch(opcode, index, 0, record.data()), 0);
            EXPECT_EQ(record.changed_from(0), -1) << "a refused pin leaves the record untouched";
        }
    }
}

TEST_F(HostRecords, TextAnswersStayWithinTheirBuffers) {
    fake_config().name = "An effect name of far more than thirty-two characters";
    fake_config().vendor = std::string(90, 'v');
    fake_config().product = std::string(90, 'p');
    TestHost h;
    ASSERT_TRUE(load(h));
    h.set_program(1);  // its name is longer than 24 characters
    const struct {
        const char* what;
        int32_t opcode, index;
        intptr_t value;
        size_t buffer;
    } cases[] = {
        {"program name", effGetProgramName, 0, 0, static_cast<size_t>(kVstMaxProgNameLen)},
        {"program name by index", effGetProgramNameIndexed, 1, -1, static_cast<size_t>(kVstMaxProgNameLen)},
        {"effect name", effGetEffectName, 0, 0, static_cast<size_t>(kVstMaxEffectNameLen)},
        {"vendor", effGetVendorString, 0, 0, static_cast<size_t>(kVstMaxVendorStrLen)},
        {"product", effGetProductString, 0, 0, static_cast<size_t>(kVstMaxProductStrLen)},
        {"parameter name", effGetParamName, 2, 0, TestHost::kParamTextLimit},
        {"parameter label", effGetParamLabel, 2, 0, TestHost::kParamTextLimit},
        {"parameter display", effGetParamDisplay, 2, 0, TestHost::kParamTextLimit},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GuardedBuffer text(c.buffer);
        h.dispatch(c.opcode, c.index, c.value, text.data());
        // Bounded, because an answer without a terminator would let strlen run on into the guard.
        // An unanswered opcode gives the full buffer length and fails the next check.
        const size_t length = strnlen(text.data(), c.buffer);
        EXPECT_LT(length, c.buffer) << "ended inside the buffer";
        EXPECT_GT(length, 0u);
        // Stricter than the buffer's end: these answers do not pad, so a text of 5 characters may
        // change bytes 0 to 5 only.
        EXPECT_EQ(text.changed_from(length + 1), -1);
    }
}

TEST_F(HostRecords, RecordsThePlugInDoesNotAnswerAreLeftUntouched) {
    TestHost h;
    ASSERT_TRUE(load(h));
    // Parameter properties, MIDI programs and key names, speaker
    // arrangements: none is answered, none is written.
    for (int32_t opcode : {static_cast<int32_t>(effGetParameterProperties), static_cast<int32_t>(effGetMidiProgramName),
                           static_cast<int32_t>(effGetCurrentMidiProgram), static_cast<int32_t>(effGetMidiProgramCategory),
                           static_cast<int32_t>(effGetMidiKeyName), static_cast<int32_t>(effGetSpeakerArrangement),
                           static_cast<int32_t>(effSetSpeakerArrangement), static_cast<int32_t>(effGetErrorText)}) {
        SCOPED_TRACE(opcode);
        GuardedBuffer record(1024), in_record(1024);
        // The value argument carries a second record, since the speaker arrangement opcodes pass
        // one pointer there and one in the last argument. The result is ignored; only the memory
        // counts.
        h.dispatch(opcode, 0, reinterpret_cast<intptr_t>(in_record.data()), record.data());
        EXPECT_EQ(record.changed_from(0), -1);
        EXPECT_EQ(in_record.changed_from(0), -1);
    }
}

}  // namespace

}  // namespace host_records_test
