/*
 * Formats incoming MIDI words as text and posts the lines to the console, if one is set. The input
 * is drained before the base class runs the block; MIDI events then reach handle_event, which
 * formats into a stack buffer and drops the word if the line comes back empty.
 */
#include "modules/midi/ug_midi_monitor.h"

#include <cstdio>

#include "document/pin_types.h"
#include "engine/text_console.h"
#include "engine/controller_names.h"

void midi_monitor_format(uint32_t word, int16_t channel, char* line, int size) {
    line[0] = '\0';
    const uint32_t status = word & 0xF0u;
    const int c = static_cast<int>(word & 0x0Fu);
    const int d1 = static_cast<int>((word >> 8) & 0xFFu);
    const int d2 = static_cast<int>((word >> 16) & 0xFFu);
    // The line was emptied above, so returning here tells the caller to skip the word. System
    // messages pass because their low nibble is part of the message type, not a channel.
    if (channel != -1 && channel != c && status != 0xF0u) return;
    char prefix[8] = "";
    if (status < 0xF0u) std::snprintf(prefix, sizeof prefix, "C%2d ", c + 1);
    const size_t n = static_cast<size_t>(size);
    // A note on with velocity 0 is a note off in MIDI: the word 0x003C90 prints as "C 1 Note Off (
    // 60,  0)".
    switch (status == 0x90u && d2 == 0 ? 0x80u : status) {
        case 0x00u: std::snprintf(line, n, "%sZeros bytes!\n", prefix); break;
        case 0x80u: std::snprintf(line, n, "%sNote Off (%3d,%3d)\n", prefix, d1, d2); break;
        case 0x90u: std::snprintf(line, n, "%sNote On  (%3d,%3d)\n", prefix, d1, d2); break;
        case 0xA0u: std::snprintf(line, n, "%sPattern (%d)\n", prefix, d1); break;
        case 0xB0u:
            if (d1 >= 128)
                std::snprintf(line, n, "%sCntlr: ILEGAL CNTRLR\n", prefix);
            else
                std::snprintf(line, n, "%sCntlr: %s (%d)\n", prefix, controller_name(d1).c_str(), d2);
            break;
        case 0xC0u: std::snprintf(line, n, "%sPrg change (%3d)\n", prefix, d1 + 1); break;
        case 0xD0u: std::snprintf(line, n, "%sChannel Pressure (%3d)\n", prefix, d1); break;
        // Shows just the high data byte, centred on 64: 64 prints as 0 and 127 as 63.
        case 0xE0u: std::snprintf(line, n, "%sBender (%3d)\n", prefix, d2 - 64); break;
        case 0xF0u:
            // The whole word is compared, so a clock status with data bytes that are not zero ends
            // in the default line.
            switch (word) {
                case 0xF8u: std::snprintf(line, n, "CLOCK\n"); break;
                case 0xFAu: std::snprintf(line, n, "CLOCK - Start\n"); break;
                case 0xFBu: std::snprintf(line, n, "CLOCK - Continue\n"); break;
                case 0xFCu: std::snprintf(line, n, "CLOCK - Stop\n"); break;
                default: std::snprintf(line, n, "SYSTEM (%x)\n", static_cast<unsigned>(word)); break;
            }
            break;
        default: std::snprintf(line, n, "%sByte = %02x %02x %02x\n", prefix, static_cast<unsigned>(status), d1, d2); break;
    }
}

void ug_midi_monitor::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "", "", 0, "MIDI Input Plug"));
    pin_list_add(list, InterfaceObject(&channel_, "Channel", DR_IN, DT_ENUM, "-1",
                                       "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16", 0x3, "MIDI Channel"));
}

void ug_midi_monitor::open() {
    ug_base::open();
    build_controller_names();
    if (console_) {
        console_->tty_post_line("Sound ON");
        request_gui_update();
    }
    // The block routine has nothing to render, as the work is done in handle_event.
    set_sleep_routine();
}

void ug_midi_monitor::process_with_events(int n) {
    drain_midi_input(midi_in_, channel_, 0);
    ug_base::process_with_events(n);
}

void ug_midi_monitor::handle_event(ug_event* e) {
    if (e->event_type != UET_MIDI) {
        ug_base::handle_event(e);
        return;
    }
    char line[kLineSize];
    midi_monitor_format(static_cast<uint32_t>(e->parm1), channel_, line, kLineSize);
    if (line[0] == '\0' || !console_) return;
    console_->tty_post_line(line);
    request_gui_update();
}
