#include "engine/controller_lists.h"

#include <cstring>

#include "engine/ug_control.h"
#include "engine/ug_event.h"

controller_lists::~controller_lists() {
    for (int i = 0; i < kLists; ++i) {
        while (ug_control* c = head_[i]) remove(c);
    }
}

int controller_lists::list_for(int32_t controller) {
    if (controller == kNrpn || controller == kRpn) return kDataEntry;
    if (controller < 0 || controller >= kLists) return -1;
    return controller;
}

void controller_lists::remove(ug_control* c) {
    if (c->lists_ != this) return;
    const int l = c->list_;
    if (c->prev_listed_)
        c->prev_listed_->next_listed_ = c->next_listed_;
    else
        head_[l] = c->next_listed_;
    if (c->next_listed_)
        c->next_listed_->prev_listed_ = c->prev_listed_;
    else
        tail_[l] = c->prev_listed_;
    c->prev_listed_ = c->next_listed_ = nullptr;
    c->lists_ = nullptr;
    c->list_ = -1;
}

void controller_lists::add_midi_control(ug_control* c) {
    if (c->lists_) c->lists_->remove(c);
    const int l = list_for(c->get_controller_id());
    if (l < 0) return;
    c->lists_ = this;
    c->list_ = l;
    c->prev_listed_ = tail_[l];
    c->next_listed_ = nullptr;
    if (tail_[l])
        tail_[l]->next_listed_ = c;
    else
        head_[l] = c;
    tail_[l] = c;
}

void controller_lists::register_controller(ug_control* c) {
    remove(c);
    add_midi_control(c);
}

void controller_lists::dispatch(uint32_t time, int32_t controller, uint16_t rpn, uint16_t nrpn, float value) const {
    if (controller < 0 || controller >= kLists) return;
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (ug_control* c = head_[controller]; c;) {
        ug_control* next = c->next_listed_;
        const int16_t bound = c->get_controller_id();
        const uint16_t own = static_cast<uint16_t>(c->get_nrpn());
        bool passes = true;
        if (bound == kNrpn) passes = nrpn != kNoneSelected && own == nrpn;
        if (bound == kRpn) passes = rpn != kNoneSelected && own == rpn;
        if (passes) c->queue_event(c->make_event(time, UET_MIDI_CONTROLLER, controller, bits), true);
        c = next;
    }
}

ug_control* controller_lists::first(int list) const { return list >= 0 && list < kLists ? head_[list] : nullptr; }

int controller_lists::count(int list) const {
    int n = 0;
    for (ug_control* c = first(list); c; c = c->next_listed_) ++n;
    return n;
}
