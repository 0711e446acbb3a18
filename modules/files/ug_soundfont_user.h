#pragma once
// The voice core the two SoundFont engine objects share: a counted
// reference to the document's bank, the zone being played (the voice's own
// copy, so a rebuild of the channel's zones never reaches it), pointers
// into the bank's sample data with an 8.24 fixed-point read position and
// step, and the 8-tap interpolation through the shared "Sine-C
// Interpolation" table.
//
// Every pointer stays inside the bank's padded sample block: the start,
// end and loop points of a zone are held to its sample's own span, and the
// 3 frames before and 4 after any of them are padding or data.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "document/refreshable.h"
#include "modules/files/sinc_interpolate.h"
#include "modules/files/soundfont_bank.h"

class engine_application;
class soundfont_source;

class ug_soundfont_user {
public:
    // The largest step: 255 frames a sample, so that phase plus step never
    // leaves 32 bits.
    static constexpr uint32_t kMaxStep = kMaxInterpolationStep;

    ug_soundfont_user() = default;
    virtual ~ug_soundfont_user();
    ug_soundfont_user(const ug_soundfont_user&) = delete;
    ug_soundfont_user& operator=(const ug_soundfont_user&) = delete;

    // Finds the zone of a note and prepares its positions. Afterwards zone()
    // is null when none matched; a ROM sample is found (its header set) but
    // not prepared: the owner checks is_rom() and stays silent.
    void soundfont_start_zone(int channel, int key, int velocity);
    bool is_rom() const { return header_ && (header_->sample_type & SF2_ROM_SAMPLE); }
    bool is_stereo() const { return partner_ != nullptr; }
    const Jzone* zone() const { return has_zone_ ? &zone_ : nullptr; }
    void clear_zone() { has_zone_ = false; }

    // One output value from the 8 frames around `position` (3 before, 4
    // after) at the phase's fraction; full scale 32767 gives 0.25.
    float sf_interpolate(const int16_t* position, uint32_t phase) const;

    // Advances the read position by one output sample. False when the
    // sample's end was reached: the voice ends. `held` is the owner's
    // notion of a held note (loop mode 3 loops only while held).
    bool sf_step(bool held) {
        const uint32_t p = phase_ + step_;
        if (p <= 0xFFFFFFu) {
            phase_ = p;
            return true;
        }
        phase_ = p & 0xFFFFFFu;
        position_ += p >> 24;
        if (position_ >= limit_ && !sf_wrap(held)) return false;
        partner_position_ = position_ + partner_distance_;
        return true;
    }

    // Steps and interpolates up to n samples, each step first, the value
    // times a level raised by `increment` before each sample: a mono voice
    // writes `a` and `b` alike, a stereo voice the main (right) sample to
    // `a` and the partner (left) to `b`. `steps` holds one step a sample
    // (the last one stays the step), or is null for the fixed step. The
    // bounds are checked once for each stretch that cannot reach them; the
    // step that may, goes through sf_step. Returns the samples written:
    // fewer than n when the sample's end was reached (the voice ends).
    int sf_render(bool held, const uint32_t* steps, int n, float& level, float increment, float* a, float* b);

    // A step for a playback ratio (frames per output sample), in double,
    // held to 0 .. kMaxStep.
    static uint32_t step_for_ratio(double ratio) { return interpolation_step(ratio); }

    // The bank held: the new reference is taken, the old one let go. With
    // an application (the audio thread) the old one is let go on the GUI
    // thread, through a refresh the application runs there (it may be the
    // bank's last reference: a bank is never freed on the audio thread);
    // without one at once.
    void hold_bank(SoundFontBank* bank, engine_application* app = nullptr);
    SoundFontBank* bank() const { return bank_; }
    // Holds the bank the document handed over last (none without a
    // document), with channel 10 on the drum bank 128.
    void hold_bank_of(soundfont_source* source, engine_application* app = nullptr);
    // Banks let go and not yet released (GUI thread).
    int retired_banks() const;

    uint32_t step() const { return step_; }
    void set_step(uint32_t s) { step_ = s; }
    uint32_t phase() const { return phase_; }
    void set_phase(uint32_t p) { phase_ = p; }
    const int16_t* position() const { return position_; }
    const int16_t* partner_position() const { return partner_position_; }
    const int16_t* loop_start() const { return loop_start_; }
    const int16_t* loop_end() const { return loop_end_; }
    const int16_t* end() const { return end_; }
    bool loops() const { return loops_; }
    uint8_t loop_mode() const { return loop_mode_; }
    const sf2_sample* sample_header() const { return header_; }
    const sf2_sample* partner_header() const { return partner_; }
    void set_interpolation_table(const sinc_pair_table* t) { table_ = t; }
    // Written on the audio thread, read by the document's refresh.
    int32_t rom_flag() const { return rom_flag_.load(std::memory_order_relaxed); }
    void set_rom_flag(int32_t f) { rom_flag_.store(f, std::memory_order_relaxed); }

protected:
    // Past the limit: back into the loop keeping the overshoot, or on
    // towards the end; false at the end.
    bool sf_wrap(bool held);

    Jzone zone_{};
    bool has_zone_ = false;
    const sf2_sample* header_ = nullptr;
    const sf2_sample* partner_ = nullptr;
    uint8_t loop_mode_ = 0;
    bool loops_ = false;  // a looping mode with a loop of at least one frame
    uint32_t step_ = 0;
    uint32_t phase_ = 0;
    const int16_t* position_ = nullptr;
    const int16_t* partner_position_ = nullptr;
    const int16_t* loop_start_ = nullptr;
    const int16_t* loop_end_ = nullptr;
    const int16_t* end_ = nullptr;
    const int16_t* limit_ = nullptr;
    std::ptrdiff_t partner_distance_ = 0;  // frames
    SoundFontBank* bank_ = nullptr;
    const sinc_pair_table* table_ = nullptr;
    std::atomic<int32_t> rom_flag_{0};

private:
    // Releases, on the GUI thread, the banks the audio thread let go.
    class bank_collector : public Refreshable {
    public:
        explicit bank_collector(ug_soundfont_user& owner) : owner_(owner) {}
        void Refresh() override;
        std::atomic<bool> posted{false};

    private:
        ug_soundfont_user& owner_;
    };
    void release_retired();

    static constexpr int kRetiredSlots = 4;
    std::atomic<SoundFontBank*> retired_[kRetiredSlots] = {};
    bank_collector collector_{*this};
};
