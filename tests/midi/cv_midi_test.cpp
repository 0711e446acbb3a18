// "Trigger to MIDI": gate edges become notes at their own samples, the
// note number from "Pitch", the velocity from "Velocity", the note off
// always for the note and channel of its note on.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/midi_event.h"
#include "modules/midi/ug_cv_midi.h"
#include "tests/engine/test_bench.h"

namespace cv_midi_test {

using namespace bench;

namespace {

// Streams f(t) from its own clock.
class Stream : public ug_base {
public:
    explicit Stream(std::function<float(uint32_t)> f) : f_(std::move(f)) { set_block_routine(&Stream::render); }
    ug_base* create() override { return new Stream(f_); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    }
    void open() override {
        ug_base::open();
        get_plug(0)->set_pin_state(own_clock(), ST_RUN);
    }
    void render(int offset, int count) {
        for (int i = 0; i < count; ++i) out_[offset + i] = f_(own_clock() + static_cast<uint32_t>(i));
    }
    std::function<float(uint32_t)> f_;
    float* out_ = nullptr;
};

using M = ug_cv_midi;
using Words = std::vector<std::pair<uint32_t, uint32_t>>;  // stamp, word

struct CvRig {
    // The gate from `gate`; Pitch and Velocity as texts (volts) unless
    // `pitch` streams.
    CvRig(ug_base* gate, const std::vector<std::pair<int, std::string>>& settings, ug_base* pitch = nullptr)
        : rig(32) {
        src = rig.root->add(gate, 9);
        if (pitch) rig.root->add(pitch, 8);
        unit = rig.root->add(new ug_cv_midi(), 5);
        ug_base::connect_plugs(src->get_plug(0), unit->get_plug(M::PN_GATE));
        if (pitch) ug_base::connect_plugs(pitch->get_plug(0), unit->get_plug(M::PN_PITCH));
        const std::vector<std::pair<int, std::string>> defaults = {
            {M::PN_PITCH, "5"}, {M::PN_VELOCITY, "5"}, {M::PN_CHANNEL, "0"}, {M::PN_FREQ_SCALE, "0"}};
        for (const auto& [p, t] : defaults)
            if (!unit->get_plug(p)->is_connected()) unit->get_plug(p)->set_value_from_text(t);
        for (const auto& [p, t] : settings) unit->get_plug(p)->set_value_from_text(t);
        reader.set_source(static_cast<midi_output*>(unit->get_plug(M::PN_MIDI_DATA)->storage));
        rig.open();
    }
    Words run(int blocks) {
        for (int b = 0; b < blocks; ++b) rig.master.run_sub_blocks(32);
        Words got;
        while (!reader.is_empty()) {
            const MidiEvent e = reader.pop();
            got.emplace_back(e.time_stamp, e.word);
        }
        return got;
    }
    Rig rig;
    ug_base* src;
    ug_cv_midi* unit;
    midi_input reader;
};

// 0 V, then 10 V at sample 20, back to 0 V at sample 50.
ScriptedSource* gate_pulse() {
    return new ScriptedSource({{0, 0.0f, ST_ONE_OFF}, {20, 1.0f, ST_ONE_OFF}, {50, 0.0f, ST_ONE_OFF}});
}

}  // namespace

TEST(TriggerToMidi, NoteAndVelocityOfTheRisingGate) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> settings;
        int note;
        int velocity;
    } cases[] = {
        {"5 V: note 69, velocity 63 (5 V)", {}, 69, 63},
        {"5.04 V: 69.98 truncated", {{M::PN_PITCH, "5.04"}}, 69, 63},
        {"5.05 V: 70", {{M::PN_PITCH, "5.05"}}, 70, 63},
        {"6 V: an octave up", {{M::PN_PITCH, "6"}}, 81, 63},
        {"1 V/kHz: 0.44 V is 440 Hz, note 69", {{M::PN_PITCH, "0.44"}, {M::PN_FREQ_SCALE, "1"}}, 69, 63},
        {"1 V/kHz: 0.88 V an octave up", {{M::PN_PITCH, "0.88"}, {M::PN_FREQ_SCALE, "1"}}, 81, 63},
        {"1 V/kHz: 0 V is clamped to note 0", {{M::PN_PITCH, "0"}, {M::PN_FREQ_SCALE, "1"}}, 0, 63},
        {"1 V/kHz: a negative pitch too", {{M::PN_PITCH, "-3"}, {M::PN_FREQ_SCALE, "1"}}, 0, 63},
        {"1 V/kHz: 100 V is note 127", {{M::PN_PITCH, "100"}, {M::PN_FREQ_SCALE, "1"}}, 127, 63},
        {"-5 V: note 0", {{M::PN_PITCH, "-5"}}, 0, 63},
        {"20 V: note 127", {{M::PN_PITCH, "20"}}, 127, 63},
        {"10 V velocity: 127", {{M::PN_VELOCITY, "10"}}, 69, 127},
        {"0 V velocity still sends 1", {{M::PN_VELOCITY, "0"}}, 69, 1},
        {"above 10 V: 127", {{M::PN_VELOCITY, "30"}}, 69, 127},
        {"negative velocity: 1", {{M::PN_VELOCITY, "-2"}}, 69, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CvRig r(gate_pulse(), c.settings);
        const Words got = r.run(3);
        const uint32_t on = midi_word(0x90, static_cast<uint8_t>(c.note), static_cast<uint8_t>(c.velocity));
        EXPECT_EQ(got, (Words{{20, on}, {50, midi_word(0x80, static_cast<uint8_t>(c.note), 64)}}));
    }
}

// While the gate streams, each edge is a word at its own sample, with the
// pitch of that sample; several in one block.
TEST(TriggerToMidi, EdgesOfAStreamingGateAtTheirOwnSamples) {
    auto gate = [](uint32_t t) {
        if (t >= 5 && t < 10) return 0.8f;
        if (t >= 20 && t < 30) return 0.3f;
        if (t == 40) return 0.0f;  // exactly 0 V is low
        if (t >= 41 && t < 60) return 1.0f;
        return t == 12 ? -0.5f : 0.0f;
    };
    // The pitch climbs a semitone per sample from note 60 (5 - 0.75 V).
    auto pitch = [](uint32_t t) { return 0.425f + static_cast<float>(t) / 120.0f; };
    CvRig r(new Stream(gate), {}, new Stream(pitch));
    EXPECT_EQ(r.run(1), (Words{{5, midi_word(0x90, 65, 63)},
                               {10, midi_word(0x80, 65, 64)},
                               {20, midi_word(0x90, 80, 63)},
                               {30, midi_word(0x80, 80, 64)}}))
        << "four edges in the first block, each at its sample; each note off keeps its note";
    EXPECT_EQ(r.run(1), (Words{{41, midi_word(0x90, 101, 63)}, {60, midi_word(0x80, 101, 64)}}));
}

// The note off goes where its note on went, whatever "Channel" and "Pitch"
// became meanwhile; "All" sends on channel 1; a gate that stays high sends
// nothing more.
TEST(TriggerToMidi, TheNoteOffFollowsItsNoteOn) {
    CvRig r(new ScriptedSource({{0, 0.0f, ST_ONE_OFF}, {10, 1.0f, ST_ONE_OFF}, {200, 0.0f, ST_ONE_OFF},
                                {300, 1.0f, ST_ONE_OFF}, {320, 0.0f, ST_ONE_OFF}}),
            {{M::PN_CHANNEL, "2"}});
    Words got = r.run(2);
    EXPECT_EQ(got, (Words{{10, midi_word(0x92, 69, 63)}}));
    r.unit->get_plug(M::PN_CHANNEL)->post_value_text("5");
    r.unit->get_plug(M::PN_PITCH)->post_value_text("6");
    got = r.run(4);
    EXPECT_TRUE(got.empty()) << "a high gate sends nothing more";
    got = r.run(1);
    EXPECT_EQ(got, (Words{{200, midi_word(0x82, 69, 64)}}));
    r.unit->get_plug(M::PN_CHANNEL)->post_value_text("-1");
    got = r.run(4);
    EXPECT_EQ(got, (Words{{300, midi_word(0x90, 81, 63)}, {320, midi_word(0x80, 81, 64)}})) << "\"All\": channel 1";
}

}  // namespace cv_midi_test
