/*
 * Carries a signal between two engine objects outside the wiring, so that a feedback loop can be
 * put in a running order. The input half copies each block straight into the buffer behind the
 * output half's "Audio Out" and sends stream state changes after it as events dated one sub-block
 * later. The output half itself writes only the delay time and then sleeps. Each half holds a
 * plain pointer to the other, set by link_feedback_delay, and the copying, the state events and
 * the voice walks do nothing across the pair while it is null.
 */
#include "modules/dsp/ug_feedback_delay.h"

#include <algorithm>

#include "document/pin_types.h"
#include "engine/ug_lookup_list.h"

namespace {
constexpr const char* kDelayTimeHelp = "The delay in milliseconds that this module adds to the signal (OUTPUT ONLY).";

// The clone of `partner` in the voice being cloned, when it is a clone of
// its own (a shared partner is not a pair for a voice clone).
template <class T>
T* partner_clone(const ug_base* self, T* partner) {
    const CUGLookupList* clones = voice_clones_in_progress(self);
    if (!partner || !clones) return nullptr;
    ug_base* found = clones->FindClone(partner);
    // A partner found as its own clone is shared between voices; linking to it would take it away
    // from the half it already belongs to.
    return found && found != partner ? static_cast<T*>(found) : nullptr;
}
}  // namespace

void link_feedback_delay(ug_feedback_delay* in, ug_feedback_delay_out* out) {
    in->set_partner(out);
    out->set_partner(in);
    for (const char* name : {"Audio Out", "Delay Time Out"}) {
        UPlug* a = in->find_plug_by_name(name);
        UPlug* b = out->find_plug_by_name(name);
        if (a && b) a->redirect = b;
    }
}

// ---- input half ---------------------------------------------------------------

void ug_feedback_delay::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Audio In", DR_IN, DT_FSAMPLE, "0", "", IO_VOICE_NEUTRAL, "", &in_));
    pin_list_add(list, InterfaceObject(nullptr, "Audio Out", DR_OUT, DT_FSAMPLE, "5", "", 0, "", &out_));
    pin_list_add(list,
                 InterfaceObject(nullptr, "Delay Time Out", DR_OUT, DT_FSAMPLE, "5", "", 0, kDelayTimeHelp, &delay_time_out_));
}

// Whichever half is cloned second finds the clone of the first and links both directions. For the
// half cloned first, partner_clone gives null and the link waits for the other.
ug_base* ug_feedback_delay::clone() {
    auto* c = static_cast<ug_feedback_delay*>(ug_base::clone());
    if (ug_feedback_delay_out* p = partner_clone(this, partner_)) link_feedback_delay(c, p);
    return c;
}

void ug_feedback_delay::open() {
    set_block_routine(&ug_feedback_delay::copy_block);
    sort_order_ = kInputHalfOrder;
    ug_base::open();
}

void ug_feedback_delay::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    if (c->to != get_plug(PN_AUDIO_IN)) return;
    // Samples copied now are read one sub-block later, so their state has to arrive then too: with
    // a sub-block of 96, a change at time 1000 is dated 1096.
    if (partner_)
        partner_->queue_event(
            partner_->make_event(time + static_cast<uint32_t>(sub_block_size()), UET_FEEDBACK_STATE, state, 0), true);
    if (state == ST_RUN) {
        set_block_routine(&ug_feedback_delay::copy_block);
    } else {
        // A static input is still copied until the countdown runs out, so that the partner's
        // buffer holds the final value before this half sleeps.
        reset_static_countdown();
        set_block_routine(&ug_feedback_delay::process_static);
    }
}

void ug_feedback_delay::copy_block(int offset, int count) {
    if (!partner_) return;
    float* to = partner_->audio_out_samples();
    // The offset is kept, so each sample lands at its own position within the partner's block.
    if (to) std::copy(in_ + offset, in_ + offset + count, to + offset);
}

void ug_feedback_delay::process_static(int offset, int count) {
    copy_block(offset, count);
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}

// No wire joins the halves, so the base walk ends here and is continued from the partner.
void ug_feedback_delay::mark_voice_downstream() {
    ug_base::mark_voice_downstream();
    if (partner_) partner_->mark_voice_downstream();
}

void ug_feedback_delay::propagate_voice_down(int32_t voice) {
    ug_base::propagate_voice_down(voice);
    if (partner_) partner_->propagate_voice_down(voice);
}

// ---- output half -------------------------------------------------------------------

ug_feedback_delay_out::ug_feedback_delay_out() { set_block_routine(&ug_feedback_delay_out::process); }

void ug_feedback_delay_out::declare_pins(InterfaceObjectArray& list) {
    // Takes index 0, which leaves indexes 1 and 2 to the outputs, as in enum pin.
    pin_list_add(list, InterfaceObject(&placeholder_, "", DR_IN, DT_ENUM, "0", "", 0, ""));
    pin_list_add(list, InterfaceObject(nullptr, "Audio Out", DR_OUT, DT_FSAMPLE, "5", "", 0, "", &out_));
    pin_list_add(list, InterfaceObject(nullptr, "Delay Time Out", DR_OUT, DT_FSAMPLE, "5", "", 0, "", &delay_time_out_));
}

ug_base* ug_feedback_delay_out::clone() {
    auto* c = static_cast<ug_feedback_delay_out*>(ug_base::clone());
    if (ug_feedback_delay* p = partner_clone(this, partner_)) link_feedback_delay(p, c);
    return c;
}

void ug_feedback_delay_out::open() {
    ug_base::open();
    get_plug(PN_DELAY_TIME_OUT)->set_pin_state(own_clock_, ST_ONE_OFF);
}

void ug_feedback_delay_out::handle_event(ug_event* e) {
    if (e->event_type == UET_FEEDBACK_STATE) {
        get_plug(PN_AUDIO_OUT)->set_pin_state(e->time_stamp, e->parm1);
        return;
    }
    ug_base::handle_event(e);
}

// The value is constant, for example 96 / 48000 * 100 = 0.2, so the unit may sleep once it is
// written, even while audio streams: the input half fills "Audio Out".
void ug_feedback_delay_out::process(int offset, int count) {
    const float ms = static_cast<float>(sub_block_size()) / sample_rate() * 100.0f;
    std::fill(delay_time_out_ + offset, delay_time_out_ + offset + count, ms);
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}

// Upstream walks cross the pair the other way, from the output half to the input half.
void ug_feedback_delay_out::mark_voice_upstream() {
    ug_base::mark_voice_upstream();
    if (partner_) partner_->mark_voice_upstream();
}

void ug_feedback_delay_out::propagate_voice_up(int32_t voice) {
    ug_base::propagate_voice_up(voice);
    if (partner_) partner_->propagate_voice_up(voice);
}
