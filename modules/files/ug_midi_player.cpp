#include "modules/files/ug_midi_player.h"

#include <cmath>
#include <new>
#include <vector>

#include "common/cfile.h"
#include "document/file_services.h"
#include "document/pin_types.h"
#include "engine/engine_application.h"
#include "engine/kv_audio_master.h"

namespace {
constexpr int32_t kStepCall = 1;
}

ug_midi_player::ug_midi_player() { set_sleep_routine(); }

void ug_midi_player::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(&file_name_, "File Name", DR_IN, DT_TEXT, "popcorn", "mid", IO_FILENAME,
                                       "A MIDI filename(*.mid)"));
    pin_list_add(list, InterfaceObject(nullptr, "Tempo", DR_IN, DT_FSAMPLE, "12", "16,5,16,5", IO_VOICE_NEUTRAL,
                                       "10V = 100 bpm"));
    pin_list_add(list, InterfaceObject(&midi_out_, "MIDI Out", DR_OUT, DT_MIDI, "", "", 0, ""));
    pin_list_add(list, InterfaceObject(&ignore_tempo_, "Ignore MIDI tempo Changes", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "Tempo is usually set by the MIDI file, this setting overrides it."));
    pin_list_add(list, InterfaceObject(&loop_mode_, "Loop Mode", DR_PARAMETER, DT_BOOL, "0", "", 0,
                                       "Entire sequence loops from end, back to beginning"));
}

double ug_midi_player::tempo_pin_bpm() const {
    // Volts x 10 bpm; the volts to a tenth of a millivolt, so that a value
    // stored as 1.2f is 12 V (120 bpm) and not 11.9999995 V.
    const double volts = std::round(static_cast<double>(get_plug(PN_TEMPO)->get_value()) * 1e5) * 1e-4;
    return volts * 10.0;
}

void ug_midi_player::open() {
    ug_base::open();
    playing_ = false;
    if (!smf_load()) {
        // A file that cannot play stops whatever follows the player.
        smf_push(0xFC);
        get_plug(PN_MIDI_OUT)->wake_downstream();
        return;
    }
    sequence_.set_ignore_tempo(ignore_tempo_ != 0);
    sequence_.set_loop(loop_mode_ != 0);
    sequence_.smf_set_tempo(tempo_pin_bpm());
    playing_ = true;
    smf_play_step();
    smf_push(0xFA);
    get_plug(PN_MIDI_OUT)->wake_downstream();
}

bool ug_midi_player::smf_load() {
    engine_application* app = master_ ? master_->application() : nullptr;
    FileServices* files = app ? app->files() : nullptr;
    std::unique_ptr<CFile> file =
        files ? files->OpenEmbeddedOrDiskFile(file_name_, "mid", CFile::modeRead | CFile::typeBinary) : nullptr;
    std::vector<uint8_t> bytes;
    bool read = false;
    if (file) {
        try {
            bytes.resize(static_cast<size_t>(file->GetLength()));
            read = file->Read(bytes.data(), bytes.size()) == bytes.size();
        } catch (const std::bad_alloc&) {
            read = false;
        }
        file->Close();
    }
    if (!read) {
        report_error("Cannot Find/Load this file.  Check your Audio Preferences MIDI path setting: " + file_name_);
        return false;
    }
    switch (sequence_.smf_load(std::move(bytes), sample_rate())) {
        case smf_sequence::SMF_NOT_SMF: report_error("This is NOT a Standard MIDI File"); return false;
        case smf_sequence::SMF_NO_DIVISION:
            report_error("This MIDI file gives no time division (0 ticks per quarter note); it cannot be played");
            return false;
        default: break;
    }
    report_problems();
    return true;
}

void ug_midi_player::report_problems() {
    const uint32_t p = sequence_.problems();
    if (p & smf_sequence::SMF_UNKNOWN_CHUNK) report_error("We've hit (and skipped over) an UNKNOWN CHUNK\n");
    if (p & smf_sequence::SMF_TOO_MANY_TRACKS)
        report_error("This MIDI file has more than 50 tracks; only the first 50 are played");
    if (p & smf_sequence::SMF_MISSING_TRACKS)
        report_error("This MIDI file holds fewer tracks than its header announces");
    if (p & smf_sequence::SMF_DAMAGED_TRACK)
        report_error("This MIDI file is damaged or cut short; its damaged tracks end early");
}

void ug_midi_player::smf_push(uint32_t word) {
    midi_out_.push(MidiEvent{own_clock_, 0, word});
    pushed_ = true;
}

void ug_midi_player::smf_play_step() {
    pushed_ = false;
    const smf_sequence::step_result r = sequence_.smf_play_step(*this);
    if (r.ended)
        playing_ = false;
    else
        timer_.post(own_clock_ + r.delay, kStepCall);
    if (pushed_) get_plug(PN_MIDI_OUT)->wake_downstream();
}

void ug_midi_player::handle_event(ug_event* e) {
    if (unit_timer::is_timer_event(*e)) {
        if (playing_) smf_play_step();
        return;
    }
    ug_base::handle_event(e);
}

void ug_midi_player::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    const UPlug* to = c ? c->to : nullptr;
    if (to == get_plug(PN_TEMPO)) {
        if (time > 10) sequence_.smf_set_tempo(tempo_pin_bpm());
    } else if (to == get_plug(PN_FILE_NAME)) {
        if (time >= 11) report_error("Filename change will take effect next time you push 'Play'");
    } else if (to == get_plug(PN_IGNORE_TEMPO)) {
        sequence_.set_ignore_tempo(ignore_tempo_ != 0);
    } else if (to == get_plug(PN_LOOP)) {
        sequence_.set_loop(loop_mode_ != 0);
    }
    ug_base::on_plug_state_change(time, c, state);
}
