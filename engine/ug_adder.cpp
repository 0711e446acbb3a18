#include "engine/ug_adder.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    out_is_stream_ = false;
    for (size_t i = n; i-- > 0;) {
        if (inputs_.states[i] == ST_RUN && inputs_.inputs[i].block) {
            const float* data = inputs_.inputs[i].block->data();
            streams_[static_cast<size_t>(++last_stream_)] = data;
            if (data == out_) out_is_stream_ = true;
        } else {
            constant_ += inputs_.inputs[i].value;
        }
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

namespace {
// out[i] = first[i] + s[last][i] + s[last - 1][i] + ... + s[1][i], the sum
// made in that order for every sample, with `first` = c + s[0][i] when
// `with_constant`. Streams are added to `out` four at a time, four samples
// a step; `out` is no stream.
template <bool with_constant>
void sum_streams(float* out, const float* const* s, int last, float c, int offset, int count) {
    const int end = offset + count;
    int k = last;
    // The first pass: the first term and up to three streams.
    {
        const float* a = s[0];
        const float* b = k >= 1 ? s[k] : nullptr;
        const float* d = k >= 2 ? s[k - 1] : nullptr;
        const float* e = k >= 3 ? s[k - 2] : nullptr;
        const int taken = k >= 3 ? 3 : k;
        int i = offset;
#ifdef __SSE2__
        const __m128 cv = _mm_set1_ps(c);
        for (; i + 4 <= end; i += 4) {
            __m128 v = _mm_loadu_ps(a + i);
            if (with_constant) v = _mm_add_ps(cv, v);
            if (b) v = _mm_add_ps(v, _mm_loadu_ps(b + i));
            if (d) v = _mm_add_ps(v, _mm_loadu_ps(d + i));
            if (e) v = _mm_add_ps(v, _mm_loadu_ps(e + i));
            _mm_storeu_ps(out + i, v);
        }
#endif
        for (; i < end; ++i) {
            float v = with_constant ? c + a[i] : a[i];
            if (b) v += b[i];
            if (d) v += d[i];
            if (e) v += e[i];
            out[i] = v;
        }
        k -= taken;
    }
    // The rest, up to four streams a pass.
    while (k >= 1) {
        const float* a = s[k];
        const float* b = k >= 2 ? s[k - 1] : nullptr;
        const float* d = k >= 3 ? s[k - 2] : nullptr;
        const float* e = k >= 4 ? s[k - 3] : nullptr;
        const int taken = k >= 4 ? 4 : k;
        int i = offset;
#ifdef __SSE2__
        for (; i + 4 <= end; i += 4) {
            __m128 v = _mm_add_ps(_mm_loadu_ps(out + i), _mm_loadu_ps(a + i));
            if (b) v = _mm_add_ps(v, _mm_loadu_ps(b + i));
            if (d) v = _mm_add_ps(v, _mm_loadu_ps(d + i));
            if (e) v = _mm_add_ps(v, _mm_loadu_ps(e + i));
            _mm_storeu_ps(out + i, v);
        }
#endif
        for (; i < end; ++i) {
            float v = out[i] + a[i];
            if (b) v += b[i];
            if (d) v += d[i];
            if (e) v += e[i];
            out[i] = v;
        }
        k -= taken;
    }
}

// The same sample by sample, for an output that is one of its streams.
template <bool with_constant>
void sum_streams_in_place(float* out, const float* const* s, int last, float c, int offset, int count) {
    for (int i = offset + count - 1; i >= offset; --i) {
        float v = with_constant ? c + s[0][i] : s[0][i];
        for (int k = last; k >= 1; --k) v += s[k][i];
        out[i] = v;
    }
}
}  // namespace

void ug_adder::sum_with_constant(int offset, int count) {
    if (out_is_stream_)
        sum_streams_in_place<true>(out_, streams_.data(), last_stream_, constant_, offset, count);
    else
        sum_streams<true>(out_, streams_.data(), last_stream_, constant_, offset, count);
}

void ug_adder::sum(int offset, int count) {
    if (out_is_stream_)
        sum_streams_in_place<false>(out_, streams_.data(), last_stream_, 0.0f, offset, count);
    else
        sum_streams<false>(out_, streams_.data(), last_stream_, 0.0f, offset, count);
}

ug_voice_combiner::ug_voice_combiner() { set_flag(UGF_VOICE_STOP); }
