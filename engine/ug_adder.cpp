#include "engine/ug_adder.h"

#include "document/pin_types.h"
#include "engine/cpu_features.h"
#include "engine/samp_block.h"
#include "engine/stream_state.h"
#include "engine/uplug.h"

ug_adder::ug_adder() { set_sleep_routine(); }

void ug_adder::declare_pins(InterfaceObjectArray& list) {
    pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, ""));
    pin_list_add(list, InterfaceObject(&inputs_, "In", DR_IN, DT_FSAMPLE, "0", "", 0x280, ""));
}

void ug_adder::count_audio_pins() {
    if (plug_count() < 2) return;
    UPlug* out = get_plug(0);
    out->allocate_storage();
    out_block_ = out->get_sample_block();
    out_ = out_block_ ? out_block_->data() : nullptr;
    get_plug(1)->storage = &inputs_;
}

void ug_adder::open() {
    streams_.reserve(inputs_.inputs.size());
    ug_base::open();
    sse_ = cpu_has_sse() ? 1 : 0;
}

void ug_adder::on_plug_state_change(uint32_t time, connector* c, int32_t state) {
    inputs_.set_state(c, state);
    if (state != ST_RUN) {
        const auto* block = static_cast<const USampBlock*>(c->from->storage);
        const int at = block_offset();
        for (adder_input_info& in : inputs_.inputs)
            if (in.block == block && block) in.value = block->get(at);
    }
    recompute(time);
}

void ug_adder::recompute(uint32_t time) {
    const size_t n = inputs_.inputs.size();
    if (streams_.size() < n) streams_.resize(n);
    last_stream_ = -1;
    constant_ = 0.0f;
    for (size_t i = n; i-- > 0;) {
        if (inputs_.states[i] == ST_RUN && inputs_.inputs[i].block)
            streams_[static_cast<size_t>(++last_stream_)] = inputs_.inputs[i].block->data();
        else
            constant_ += inputs_.inputs[i].value;
    }
    UPlug* out = get_plug(0);
    if (last_stream_ < 0) {
        reset_static_countdown();
        set_block_routine(&ug_adder::static_fill);
        out->set_pin_state(time, ST_ONE_OFF);
    } else {
        if (constant_ != 0.0f)
            set_block_routine(&ug_adder::sum_with_constant);
        else
            set_block_routine(&ug_adder::sum);
        out->set_pin_state(time, ST_RUN);
    }
}

void ug_adder::static_fill(int offset, int count) {
    for (int i = offset + count - 1; i >= offset; --i) out_[i] = constant_;
    static_countdown_ -= count;
    if (static_countdown_ <= 0) set_sleep_routine();
}

void ug_adder::sum_with_constant(int offset, int count) {
    const float* const* s = streams_.data();
    const int last = last_stream_;
    for (int i = offset + count - 1; i >= offset; --i) {
        float v = constant_ + s[0][i];
        for (int k = last; k >= 1; --k) v += s[k][i];
        out_[i] = v;
    }
}

void ug_adder::sum(int offset, int count) {
    const float* const* s = streams_.data();
    const int last = last_stream_;
    for (int i = offset + count - 1; i >= offset; --i) {
        float v = s[0][i];
        for (int k = last; k >= 1; --k) v += s[k][i];
        out_[i] = v;
    }
}

ug_voice_combiner::ug_voice_combiner() { set_flag(UGF_VOICE_STOP); }
