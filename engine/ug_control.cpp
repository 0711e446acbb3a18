#include "engine/ug_control.h"

#include <cstring>

#include "document/pin_types.h"
#include "engine/container_services.h"
#include "engine/controller_lists.h"
#include "engine/controller_names.h"
#include "engine/kv_audio_master.h"

ug_control::ug_control() { set_sleep_routine(); }

ug_control::~ug_control() {
    if (lists_) lists_->remove(this);
}

void ug_control::declare_pins(InterfaceObjectArray& list) {
    // The three MIDI automation pins are never read here (controllers reach
    // the control through its container's lists). The two MIDI pins get no
    // engine storage, so a wire into "MIDI In" never holds back the ring
    // that feeds it.
    pin_list_add(list, InterfaceObject(&midi_channel_, "MIDI Channel", DR_IN, DT_ENUM, "-1",
                                       "All=-1,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16",
                                       IO_HIDDEN | IO_ONE_VALUE_ALL_PROGRAMS | IO_INPUT_MARK, "Channel"));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI In", DR_IN, DT_MIDI, "0", "", IO_HIDDEN,
                                       "Use this to automate the control from a MIDI sequence"));
    pin_list_add(list, InterfaceObject(nullptr, "MIDI Out", DR_OUT, DT_MIDI, "", "", IO_HIDDEN,
                                       "Sends MIDI controller messages when control is changed"));
    pin_list_add(list, InterfaceObject(&controller_id_, "MIDI Controller ID", DR_PARAMETER, DT_ENUM, "-1",
                                       kControllerEnumList, IO_INPUT_MARK,
                                       "Sets which MIDI controller this sends/responds to"));
    pin_list_add(list, InterfaceObject(&ignore_program_change_, "Ignore Program Change", DR_PARAMETER, DT_BOOL, "0",
                                       "", 0,
                                       "Prevents this control responding to patch changes from 'Patch Select' module"));
    pin_list_add(list, InterfaceObject(&nrpn_, "MIDI NRPN", DR_PARAMETER, DT_ENUM, "0", "range 0,16255", 0,
                                       "Used with Controller 99 and 101 to provide user definable controllers"));
}

ug_container_services* ug_control::owner_services() const {
    return dynamic_cast<ug_container_services*>(program_owner());
}

void ug_control::register_controller() {
    ug_container_services* owner = owner_services();
    controller_lists* lists = owner ? owner->get_controller_lists() : nullptr;
    if (lists)
        lists->register_controller(this);
    else if (lists_)
        lists_->remove(this);
}

void ug_control::transmit_controller() {
    if (ug_container_services* owner = owner_services()) owner->transmit_controller(own_clock_, this);
}

void ug_control::open() {
    ug_base::open();
    register_controller();
}

void ug_control::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    if (c->to->storage == &controller_id_) register_controller();
}

void ug_control::handle_event(ug_event* e) {
    switch (e->event_type) {
        case UET_PROG_CHANGE: program_change(0, e->parm1); break;
        case UET_MIDI_CONTROLLER: {
            float value = 0.0f;
            std::memcpy(&value, &e->parm2, sizeof value);
            set_normalised(value);
            break;
        }
        case UET_HOST_VALUE: {
            float value = 0.0f;
            std::memcpy(&value, &e->parm2, sizeof value);
            taking_host_value_ = true;
            set_normalised(value);
            taking_host_value_ = false;
            break;
        }
        default: ug_base::handle_event(e); break;
    }
}

void ug_control::queue_host_value(float value) {
    KvAudioMaster* m = master();
    if (!m) return;
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    queue_event(make_event(m->master_clock(), UET_HOST_VALUE, 0, bits), true);
}

void ug_control::request_value_refresh() {
    if (!taking_host_value_) request_gui_update();
}

void ug_control::on_gui_message(int32_t code, int32_t value) {
    wake();
    switch (code) {
        case 1:
            recall_value(value, true);
            transmit_controller();
            break;
        case 2: recall_value(value, false); break;
        default: ug_base::on_gui_message(code, value); break;
    }
}

void ug_control::take_values(std::unique_ptr<const control_value_table> table) { values_.publish(std::move(table)); }

const control_values& ug_control::values() const {
    // A clone's original is a unit of its own class.
    return static_cast<const ug_control*>(get_original())->values_;
}

void ug_control::program_change(int32_t, int32_t program) {
    if (ignore_program_change_) return;
    recall_value(program, false);
    transmit_controller();
}

float clamp_normalised(float x) {
    if (!(x > 0.0f)) return 0.0f;  // NaN too
    return x < 1.0f ? x : 1.0f;
}

double value_in_range(double lo, double hi, float x) { return lo + (hi - lo) * clamp_normalised(x); }

float normalised_in_range(float v, float lo, float hi) {
    const float span = hi - lo;
    if (span == 0.0f) return 0.0f;
    return clamp_normalised((v - lo) / span);
}
