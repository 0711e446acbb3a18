#pragma once
// "Patch Select": follows MIDI program changes on "MIDI In" and the panel's
// program selector. A new program is sent as a MIDI program change on "MIDI
// Out" and switches every module of its container to that program.
#include <atomic>
#include <cstdint>

#include "engine/midi_ring.h"
#include "engine/ug_midi_device.h"

class ug_patch_sel : public ug_midi_device {
public:
    enum pin : int {
        PN_CHANNEL = 0,
        PN_MIDI_IN = 1,
        PN_MIDI_OUT = 2,
    };
    // Message from the document: the container's new program, with the
    // number of such messages the document has sent (program_set_value);
    // send it. Only the latest reaches the unit, before the block's first
    // pass, so the container plays the program from the block's start.
    static constexpr int32_t kProgramSet = 5;
    static int32_t program_set_value(uint16_t program, uint16_t sent) {
        return static_cast<int32_t>(static_cast<uint32_t>(sent) << 16 | program);
    }

    ug_patch_sel();
    ug_base* create() override { return new ug_patch_sel(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void process_with_events(int n) override;
    void on_midi_data(uint32_t time, uint32_t word) override;
    void on_gui_message(int32_t code, int32_t value) override;
    bool gui_message_before_pass(int32_t code) const override { return code == kProgramSet; }

    // What the unit last took (from the document or from "MIDI In"), read
    // on any thread in one piece with the number of program messages the
    // document had sent up to the one it took last (counted from 0,
    // wrapping).
    struct taken_program {
        uint16_t program;
        uint16_t document_programs;
    };
    taken_program taken() const;
    uint16_t program() const { return taken().program; }
    // The starting program, given by the document when it creates the unit
    // (before the engine runs); later programs come in messages.
    void set_program(uint16_t program);

private:
    void take_program(uint16_t program);
    void send_program();

    // Audio thread.
    uint16_t program_ = 0;
    uint16_t document_programs_ = 0;
    // program_ in the low half, document_programs_ in the high half.
    std::atomic<uint32_t> taken_{0};
    midi_output midi_out_;
};
