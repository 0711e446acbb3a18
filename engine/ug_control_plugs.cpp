#include "engine/ug_control_plugs.h"

#include <cmath>
#include <string>

#include "document/control_plugs.h"
#include "document/pin_types.h"

void ug_control_plugs::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "", DR_OUT, DT_FSAMPLE, "", "", IO_RENAME | IO_DYNAMIC | IO_HIDDEN, ""));
}

void ug_control_plugs::count_audio_pins() { allocate_all_storage(); }

void ug_control_plugs::open() {
    const int32_t p = static_cast<int32_t>(sample_rate()) / 10;
    period_ = p > 0 ? p : 1;
    ug_base::open();
    set_block_routine(&ug_control_plugs::average_routine);
    inputs_.clear();
    for (int i = 1; i < plug_count(); ++i) {
        UPlug* pin = get_plug(i);
        if (pin->direction != DR_IN || pin->datatype != DT_FSAMPLE) continue;
        auto rec = std::make_unique<averaged_input>();
        rec->pin = pin;
        rec->pin_index = i;
        inputs_.push_back(std::move(rec));
    }
    timer_.post(0, 0);
    timer_running_ = 1;
}

void ug_control_plugs::handle_event(ug_event* e) {
    if (unit_timer::is_timer_event(*e))
        check();
    else
        ug_base::handle_event(e);
}

void ug_control_plugs::average_routine(int offset, int count) {
    const float weight = static_cast<float>(count < 1000 ? count : 1000) * 0.001f;
    for (const auto& rec : inputs_) {
        const float* x = rec->pin->get_buffer();
        if (!x || count <= 0) continue;
        x += offset;
        float s = 0.0f;
        for (int i = 0; i < count; ++i) s += x[i];
        const float mean = s / static_cast<float>(count);
        const float a = rec->average.load(std::memory_order_relaxed);
        float next = a + (mean - a) * weight;
        if (next != next) next = 0.0f;  // a NaN would stay in the average for ever
        rec->average.store(next, std::memory_order_relaxed);
    }
}

void ug_control_plugs::check() {
    bool any = false;
    for (const auto& rec : inputs_) {
        const float a = rec->average.load(std::memory_order_relaxed);
        if (std::fabs(rec->reported - a) < 0.00001f) continue;
        rec->reported = a;
        rec->changed.store(1);
        any = true;
    }
    if (any) request_gui_update();
    if (stop_requested_) {
        timer_running_ = 0;
        set_sleep_routine();
    } else {
        set_block_routine(&ug_control_plugs::average_routine);
        timer_.post(own_clock_ + static_cast<uint32_t>(period_), 0);
    }
    if (idle_) stop_requested_ = 1;
}

void ug_control_plugs::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    UPlug* pin = c->to;
    if (pin->datatype != DT_FSAMPLE) {
        if (pin->datatype == DT_TEXT && texts_ && pin->storage)
            texts_->PostPinText(pin->get_index(), *static_cast<const std::string*>(pin->storage));
        request_gui_update();
    }
    idle_ = 1;
    for (int i = plug_count(); i-- > 0;) {
        const UPlug* p = get_plug(i);
        if (p->direction == DR_IN && p->datatype == DT_FSAMPLE && p->get_state() == ST_RUN) {
            idle_ = 0;
            break;
        }
    }
    set_block_routine(&ug_control_plugs::average_routine);
    if (!timer_running_) {
        timer_running_ = 1;
        timer_.post(own_clock_ + static_cast<uint32_t>(period_), 0);
    }
    stop_requested_ = 0;
}
