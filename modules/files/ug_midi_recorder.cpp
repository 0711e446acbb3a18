#include "modules/files/ug_midi_recorder.h"

#include <vector>

#include "document/pin_types.h"
#include "engine/kv_audio_master.h"
#include "modules/files/take_message.h"

ug_midi_recorder::ug_midi_recorder() { set_sleep_routine(); }

namespace {
constexpr const char* kWriteError = "Error writing file";
}  // namespace

ug_midi_recorder::~ug_midi_recorder() {
    keeper_.keep();
    smf_finish();
}

void ug_midi_recorder::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&file_name_, "File Name", DR_IN, DT_TEXT, "kelvort", "mid", IO_FILENAME,
                                       "A MIDI (*.mid) file."));
    pin_list_add(list, InterfaceObject(&midi_in_, "MIDI In", DR_IN, DT_MIDI, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(&channel_, "Channel", DR_IN, DT_ENUM, "-1",
                                       "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16",
                                       IO_INPUT_MARK | IO_ONE_VALUE_ALL_PROGRAMS, "MIDI Channel"));
}

uint32_t ug_midi_recorder::samples_to_ms(uint32_t samples, uint32_t rate) {
    if (rate == 0) return 0;
    return static_cast<uint32_t>(static_cast<uint64_t>(samples / rate) * 1000u +
                                 static_cast<uint64_t>(samples % rate) * 1000u / rate);
}

void ug_midi_recorder::open() {
    ug_base::open();
    smf_open_for_write();
}

void ug_midi_recorder::close() {
    keeper_.keep();
    smf_finish();
    timer_.cancel();
    ug_base::close();
}

void ug_midi_recorder::smf_open_for_write() {
    flush_due_ = false;
    std::string path;
    std::vector<std::string> kept;
    const auto finish = [](CFile& left) { return smf_writer::finish_leftover(left); };
    const bool opened = master_ && master_->open_take(file_, file_name_, "mid", finish, &kept, &path);
    for (const std::string& name : kept) report_error("An unfinished take was kept as " + name);
    if (!opened) {
        report_error("File open error : " + path);
        return;
    }
    if (!writer_.start(&file_)) take_failed(false);
}

void ug_midi_recorder::take_failed(bool audio_thread) {
    writer_.discard();
    if (audio_thread)
        keeper_.hand_over(take_keeper::ending::unfinished, kWriteError);
    else
        keeper_.keep_now(take_keeper::ending::unfinished, kWriteError);
}

void ug_midi_recorder::process_with_events(int n) {
    drain_midi_input(midi_in_, channel_, 0);
    ug_base::process_with_events(n);
}

void ug_midi_recorder::handle_event(ug_event* e) {
    if (e->event_type == UET_MIDI) {
        smf_write_event(e->time_stamp, static_cast<uint32_t>(e->parm1));
        return;
    }
    if (unit_timer::is_timer_event(*e)) {
        flush();
        return;
    }
    ug_base::handle_event(e);
}

void ug_midi_recorder::smf_write_event(uint32_t time, uint32_t word) {
    const uint32_t rate = static_cast<uint32_t>(sample_rate());
    if (!writer_.started()) return;
    if (!writer_.smf_write_event(samples_to_ms(time, rate), word)) {
        take_failed(true);
        return;
    }
    // Waiting events are written within a second.
    if (writer_.buffered() > 0 && !flush_due_) {
        flush_due_ = true;
        timer_.post(time + (rate > 0 ? rate : 1), 0);
    }
}

void ug_midi_recorder::flush() {
    flush_due_ = false;
    if (!writer_.flush()) take_failed(true);
}

void ug_midi_recorder::smf_finish() {
    if (!writer_.started()) return;
    if (writer_.events() == 0) {
        // No event: the file of the last take stays.
        writer_.discard();
        file_.Abandon();
        return;
    }
    if (!writer_.smf_finish())
        take_failed(false);
    else if (!file_.Commit())
        report_error(take_missed_message(file_, kWriteError));
}
