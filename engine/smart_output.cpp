#include "engine/smart_output.h"

#include "engine/kv_audio_master.h"
#include "engine/samp_block.h"
#include "engine/ug_base.h"
#include "engine/uplug.h"

void smart_output::init(int32_t mode, int32_t default_ramp_length) {
    mode_ = mode;
    default_ramp_length_ = default_ramp_length;
    value_ = 0.0f;
    ramp_ = nullptr;
    pin_ = nullptr;
    countdown_ = 0;
}

void smart_output::attach(UPlug* pin) {
    pin_ = pin;
    countdown_ = sub_block_size();
}

int smart_output::sub_block_size() const { return pin_->owner->sub_block_size(); }

void smart_output::set_value_over(uint32_t time, float v, int32_t n) {
    if (v == value_) return;
    const int32_t kind = n > 0 ? mode_ : MODE_STEP;
    if (kind == MODE_LINEAR || kind == MODE_S_CURVE) {
        start_glide(time, v, n, kind == MODE_S_CURVE);
    } else {
        // A step ends a running glide: the stepped value holds.
        ramp_ = nullptr;
        value_ = v;
        pin_->set_pin_state(time, ST_ONE_OFF);
    }
    countdown_ = sub_block_size();
}

void smart_output::start_glide(uint32_t time, float v, int32_t n, bool s_curve) {
    const float c = value_;
    if (c == v) return;
    if (!ramp_) {
        ramp_ = &ramp_storage_;
        pin_->set_pin_state(time, ST_RUN);
    }
    ramp_record& r = *ramp_;
    if (s_curve) {
        const float d = static_cast<float>(n);
        const float e = 1.0f / (d * d * d);
        r.step = (v - c) * e * (3.0f * d - 2.0f);
        r.first_difference = (v - c) * e * (d - 2.0f) * 6.0f;
        r.second_difference = (v - c) * e * -12.0f;
    } else {
        r.step = (v - c) / static_cast<float>(n);
        r.first_difference = 0.0f;
        r.second_difference = 0.0f;
    }
    r.current = c;
    r.remaining = n - 1;
    r.value_address = &value_;
    r.target = v;
    r.pin = pin_;
}

bool smart_output::render_ramp(float* out, int offset, int count) {
    ramp_record& r = *ramp_;
    while (count > 0) {
        r.current += r.step;
        r.step += r.first_difference;
        r.first_difference += r.second_difference;
        out[offset] = r.current;
        ++offset;
        --count;
        if (--r.remaining < 0) {
            r.current = r.target;
            *r.value_address = r.target;
            out[offset - 1] = r.target;
            const uint32_t t = r.pin->owner->master()->grid_start() + static_cast<uint32_t>(offset - 1);
            r.pin->set_pin_state(t, ST_STOP);
            for (int i = 0; i < count; ++i) out[offset + i] = r.target;
            return true;
        }
    }
    *r.value_address = r.current;
    return false;
}

void smart_output::render(int offset, int count, bool& done) {
    if (ramp_) {
        done = false;
        if (render_ramp(pin_->get_buffer(), offset, count)) {
            ramp_ = nullptr;
            countdown_ = sub_block_size();
        }
        return;
    }
    if (countdown_ > 0) {
        pin_->get_sample_block()->fill(offset, count, value_);
        countdown_ -= count;
        done = false;
    }
}

void smart_output::restart_countdown() {
    if (countdown_ > 0) countdown_ = sub_block_size();
}
