/*
 * Holds a counted reference to a sound bank, resolves a chosen zone into pointers into the bank's
 * samples, and renders it by sinc interpolation. soundfont_start_zone sets the position, loop and
 * stereo partner; sf_render then advances them in runs that stay short of the loop or sample end,
 * with single steps across it. The interpolation table must be set before rendering. A replaced
 * bank can wait in an atomic slot until a GUI refresh releases it.
 */
#include "modules/files/ug_soundfont_user.h"

#include "engine/engine_application.h"
#include "modules/files/sinc_interpolate.h"
#include "modules/files/soundfont_source.h"

#include <algorithm>
#include <cmath>

ug_soundfont_user::~ug_soundfont_user() {
    release_retired();
    SoundFontBank::release(bank_);
}

void ug_soundfont_user::hold_bank_of(soundfont_source* source, engine_application* app) {
    // Taken while the choice is read: the document may drop its own
    // reference at any time.
    if (source)
        read_soundfont_choice(source, [this, app](const soundfont_choice& c) { hold_bank(c.bank, app); });
    else
        hold_bank(nullptr, app);
    // Index 9 is MIDI channel 10 and 128 is the SoundFont percussion bank, so that channel starts
    // on drums with each bank taken.
    if (bank()) bank()->sf2_set_bank(9, 128);
}

void ug_soundfont_user::hold_bank(SoundFontBank* bank, engine_application* app) {
    // Counted up before the old bank is let go, so passing the bank already held cannot free it.
    if (bank) bank->add_ref();
    SoundFontBank* old = bank_;
    bank_ = bank;
    if (!old) return;
    if (app)
        for (std::atomic<SoundFontBank*>& slot : retired_) {
            SoundFontBank* empty = nullptr;
            if (!slot.compare_exchange_strong(empty, old)) continue;
            // One refresh empties every slot, so nothing is posted while one is still pending.
            if (!collector_.posted.exchange(true)) app->post_gui_refresh(&collector_);
            return;
        }
    // Without an application, or with every slot taken (banks changed
    // faster than the GUI thread releases them): at once.
    SoundFontBank::release(old);
}

int ug_soundfont_user::retired_banks() const {
    int n = 0;
    for (const std::atomic<SoundFontBank*>& slot : retired_) n += slot.load() ? 1 : 0;
    return n;
}

void ug_soundfont_user::release_retired() {
    for (std::atomic<SoundFontBank*>& slot : retired_) {
        SoundFontBank* b = slot.exchange(nullptr);
        SoundFontBank::release(b);
    }
}

void ug_soundfont_user::bank_collector::Refresh() {
    // Cleared before the slots are emptied, so a bank retired meanwhile posts a new refresh. In
    // the other order its post could be skipped and the bank left waiting.
    posted.store(false);
    owner_.release_retired();
}

void ug_soundfont_user::soundfont_start_zone(int channel, int key, int velocity) {
    has_zone_ = false;
    header_ = partner_ = nullptr;
    if (!bank_) return;
    const Jzone* z = bank_->sf2_find_zone(channel, key, velocity);
    if (!z) return;
    zone_ = *z;
    has_zone_ = true;
    const sf2_sample* main = bank_->sf2_sample_header(static_cast<uint16_t>(zone_.get_generator(SF2_SAMPLE)));
    if (!main) {
        has_zone_ = false;
        return;
    }
    header_ = main;
    // The zone and header are set but the sample pointers are not, so a caller must check for ROM
    // before rendering.
    if (main->sample_type & SF2_ROM_SAMPLE) return;

    const sf2_sample* other = nullptr;
    if (!(main->sample_type & SF2_MONO_SAMPLE)) other = bank_->sf2_sample_header(main->sample_link);
    // Whichever half the zone names, main becomes the right sample when both exist; span, loop and
    // pitch then come from it.
    if (other && (main->sample_type & SF2_LEFT_SAMPLE)) std::swap(main, other);
    header_ = main;

    // Frames, held to the sample's own span (which lies inside the data).
    auto g = [this](int n) { return static_cast<int64_t>(zone_.get_generator(n)); };
    const int64_t lo = main->start, hi = main->end;
    // Coarse offsets count 32768 frames: a sample at 1000 with offset 200 and coarse 1 starts at
    // 33968, if its end lies beyond that.
    const int64_t start = std::clamp<int64_t>(lo + g(SF2_START_OFFSET) + 32768 * g(SF2_START_COARSE), lo, hi);
    const int64_t end = std::clamp<int64_t>(hi + g(SF2_END_OFFSET) + 32768 * g(SF2_END_COARSE), start, hi);
    const int64_t ls = std::clamp<int64_t>(static_cast<int64_t>(main->loop_start) + g(SF2_LOOP_START_OFFSET) +
                                               32768 * g(SF2_LOOP_START_COARSE),
                                           start, end);
    const int64_t le = std::clamp<int64_t>(static_cast<int64_t>(main->loop_end) + g(SF2_LOOP_END_OFFSET) +
                                               32768 * g(SF2_LOOP_END_COARSE),
                                           start, end);
    const int16_t* s = bank_->sample_data();
    position_ = s + start;
    loop_start_ = s + ls;
    loop_end_ = s + le;
    end_ = s + end;
    loop_mode_ = static_cast<uint8_t>(zone_.get_generator(SF2_SAMPLE_MODES) & 3);
    // Modes 1 and 3 loop. An empty loop counts as none, because sf_wrap divides by its length.
    loops_ = (loop_mode_ & 1) != 0 && le > ls;
    if (!loops_) loop_end_ = end_;
    limit_ = std::min(loop_end_, end_);

    // The partner reads the same span moved by the distance of the two
    // samples; one that would leave the data plays as mono.
    partner_ = nullptr;
    partner_distance_ = 0;
    if (other && other != main) {
        const int64_t d = static_cast<int64_t>(other->start) - static_cast<int64_t>(main->start);
        if (start + d >= 0 && end + d <= static_cast<int64_t>(bank_->sample_count())) {
            partner_ = other;
            partner_distance_ = static_cast<std::ptrdiff_t>(d);
        }
    }
    partner_position_ = position_ + partner_distance_;
}

bool ug_soundfont_user::sf_wrap(bool held) {
    if (loops_ && (loop_mode_ == 1 || held)) {
        const std::ptrdiff_t length = loop_end_ - loop_start_;
        // The overshoot is kept so the pitch stays true: 3 frames past the end resume 3 into the
        // loop. The remainder covers steps longer than the loop: 250 past a loop of 100 resumes at
        // 50.
        position_ = loop_start_ + (position_ - loop_end_) % length;
        return true;
    }
    // A mode 3 loop that is no longer held plays on to the sample's end.
    limit_ = end_;
    if (position_ < end_) return true;
    position_ = end_;  // ended: every read stays inside the padding
    return false;
}

float ug_soundfont_user::sf_interpolate(const int16_t* p, uint32_t phase) const {
    return sinc_interpolate(*table_, p, phase);
}

int ug_soundfont_user::sf_render(bool held, const uint32_t* steps, int n, float& level, float increment, float* a,
                                 float* b) {
    // Returns the frames written; fewer than n means that the sample ended.
    sinc_run run;
    run.level = level;
    run.increment = increment;
    int i = 0;
    while (i < n) {
        // Straight after a start the phase is minus the step: its first
        // step goes the plain way.
        const int within =
            phase_ > 0xFFFFFFu ? 0 : sinc_steps_within(limit_ - position_, phase_, step_, steps ? steps + i : nullptr, n - i);
        int count = within;
        if (count == 0) {
            // The step that may reach the limit: the loop, the end.
            if (steps) step_ = steps[i];
            if (!sf_step(held)) break;
            count = 1;
        }
        run.phase = phase_;
        // After a plain step the position has already moved, so a step of 0 keeps it from
        // advancing twice.
        run.step = within ? step_ : 0;
        run.steps = within && steps ? steps + i : nullptr;
        if (partner_)
            position_ = sinc_play_pair(*table_, position_, partner_distance_, run, count, a + i, b + i);
        else
            position_ = sinc_play_mono(*table_, position_, run, count, a + i, b + i);
        phase_ = run.phase;
        partner_position_ = position_ + partner_distance_;
        i += count;
    }
    // The last streamed step stays in force for a later call without a step array.
    if (steps && i == n && n > 0) step_ = steps[n - 1];
    level = run.level;
    return i;
}
