#include "modules/dsp/ug_envelope_ms.h"

#include <algorithm>

#include "document/pin_types.h"

namespace {
// Played while no table is attached: one end segment at level 0.
const envelope_segment kIdleTable[] = {{0.0f, 10.0f, envelope_segment::END}};
}  // namespace

ug_envelope_ms::ug_envelope_ms() { segments_ = kIdleTable; }

ug_envelope_ms::~ug_envelope_ms() { envelope_segment_tables::release(table_); }

void ug_envelope_ms::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Gate", DR_IN, DT_FSAMPLE, "1", "", IO_INPUT_MARK,
                                       "Triggers the Attack phase when greater then 0 V ", &gate_samples_));
    pin_list_add(list, InterfaceObject(nullptr, "Overall Level", DR_IN, DT_FSAMPLE, "10", "", IO_INPUT_MARK,
                                       "Controls the overall output level.  Handy for adding Velocity sensitivity",
                                       &overall_samples_));
    pin_list_add(list, InterfaceObject(nullptr, "Signal Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(&ignore_program_change_, "Ignore Program Change", DR_PARAMETER, DT_BOOL, "0",
                                       "", 0,
                                       "Prevents this control responding to patch changes from 'Patch Select' module"));
}

void ug_envelope_ms::open() {
    // A voice clone runs after its voice-0 unit, as note sources and wave
    // shapers do, and starts from its segments.
    if (auto* original = dynamic_cast<ug_envelope_ms*>(get_original()); original && original != this) {
        set_sort_order(original->sort_order() - 1);
        if (!tables_) tables_ = original->tables_;
        segments_ = original->segments_;
    }
    ug_envelope_base::open();
    increment_ = 0.0f;
    current_ = -1;
    load_segment_table();
    current_ = static_cast<int16_t>(end_segment_ + 1);  // idle beyond the end, level 0
    start_segment();
}

void ug_envelope_ms::load_segment_table() {
    ug_env_seg_pointer* held = table_;
    table_ = tables_ ? tables_->acquire_newest() : nullptr;
    envelope_segment_tables::release(held);
    size_t size = 0;
    if (table_ && !table_->segments.empty()) {
        segments_ = table_->segments.data();
        size = table_->segments.size();
    } else {
        segments_ = kIdleTable;
        size = 1;
    }
    const size_t last = std::min(size - 1, static_cast<size_t>(kMaxEndSegment));
    int sustain = -1;
    size_t end = last;
    for (size_t i = 0; i <= last; ++i) {
        if (segments_[i].kind == envelope_segment::END) {
            end = i;
            break;
        }
        if (segments_[i].kind == envelope_segment::SUSTAIN) sustain = static_cast<int>(i);
    }
    end_segment_ = static_cast<int16_t>(end);
    segment_count_ = static_cast<int16_t>(end + 1);
    sustain_segment_ = static_cast<int16_t>(sustain < 0 ? static_cast<int>(end) : sustain);
}

void ug_envelope_ms::reload_segment_table() {
    load_segment_table();
    if (current_ > end_segment_) current_ = end_segment_;
    if (current_ >= 0 && current_ == sustain_segment_ && target_ != segments_[current_].level) {
        increment_ = 1.0f;  // a ramp to the new level follows
        select_block_routine();
    }
    if (current_ < end_segment_ || level_ != 0.0f) start_segment();
}

void ug_envelope_ms::on_gui_message(int32_t code, int32_t value) {
    if (code != kReloadTable) {
        ug_control::on_gui_message(code, value);
        return;
    }
    // Before opening there is nothing to reload: opening takes the newest.
    if (!has_flag(UGF_OPEN)) return;
    wake();
    reload_segment_table();
}

void ug_envelope_ms::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    if (c->to == gate_plug()) {
        if (state == ST_RUN) {
            set_block_routine(&ug_envelope_base::envelope_gate_scan);
        } else {
            set_block_routine(&ug_envelope_base::process_gate_free);
            envelope_gate_edge(gate_value());
        }
    }
    start_segment();
}

void ug_envelope_ms::start_segment() {
    // The block routine follows the gate here too, so that a segment
    // started while the module sleeps is written.
    select_block_routine();
    int32_t state = ST_RUN;
    if (increment_ == 0.0f) {
        if (overall_streams()) {
            set_segment_routine(&ug_envelope_base::segment_hold_modulated);
        } else {
            overall_ = overall_value();
            set_segment_routine(&ug_envelope_base::segment_static_output);
            reset_static_countdown();
            // ST_ONE_OFF, not ST_STOP: an output that is already ST_STOP
            // announces a second ST_STOP to nobody, so a hold at a new value
            // (a new static "Overall Level", a reloaded table) would leave
            // the modules downstream with the old one. A one-off is always
            // announced and then reads as ST_STOP, as the pin-defined
            // envelopes' static holds do.
            state = ST_ONE_OFF;
        }
    } else {
        const int s = std::clamp(static_cast<int>(current_), 0, static_cast<int>(end_segment_));
        target_ = segments_[s].level;
        double increment = static_cast<double>(segments_[s].rate) / sample_rate_;
        if (fast_release_) {
            target_ = 0.0f;
            increment = static_cast<double>(level_) * static_cast<double>(kFastReleaseFactor);
        }
        if (overall_streams())
            set_segment_routine(&ug_envelope_base::segment_ramp_modulated);
        else
            set_segment_routine(&ug_envelope_base::segment_ramp);
        begin_ramp(increment);
    }
    out_plug()->set_pin_state(own_clock_, state);
}
