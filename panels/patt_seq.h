#pragma once
// The document base of the pattern sequencers ("Step Sequencer", "Drum
// Sequencer"): the tempo, 32 patterns with a step count each, the selected
// pattern, a song of up to 100 bars (a pattern number a bar, a negative
// entry ends it), the song-mode switch and the beat indicator, exposed as
// named field parameters. Derived classes keep the step data and render a
// pattern into a bar. The engine unit never reads the document: after each
// change that affects playback the document renders every pattern and hands
// the unit an image of them with the tempo, the song and the current
// pattern (step_seq_image.h); after a change of the song position it hands
// over a new image with the same renderings.
//
// Values are kept in range wherever they enter: song entries -1..31,
// the current pattern -1..31, step counts 1..32.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "document/control.h"
#include "modules/midi/step_seq_document.h"
#include "modules/midi/step_seq_image.h"
#include "panels/parameter_sequencer.h"

class ug_step_sequencer;

class CPattSeq : public CControl, public step_seq_document {
    KV_DECLARE_SERIAL(CPattSeq)
public:
    static constexpr int32_t kPatternCount = 32;
    static constexpr int32_t kMaxSteps = 32;
    static constexpr int32_t kSongLength = 100;

    explicit CPattSeq(Module_Info* type = nullptr, bool drum_layout = false);

    // ---- stored fields (load only)
    void Serialize(CArchive& ar) override;

    // ---- operations
    void SetBPM(float bpm);
    void SetPattern(int32_t n);
    void SelectBar(int32_t bar);
    void SetSongMode(bool on);
    virtual void RefreshStepCount(bool notify);
    virtual void CopyPattern(int32_t source, int32_t first, int32_t last);
    // Renders the patterns anew and hands them to the engine unit with
    // the tempo (its bar goes stale).
    virtual void UpdateEngine(int32_t pattern);
    void BuildPatternEvents(int32_t pattern, MidiBar& bar) override {}
    virtual void SelectRow(int32_t row) {}
    virtual void SetStepCount(int32_t n);
    virtual void ClearPattern(bool notify);
    // Runs the "Pattern Copy" dialog on the current pattern (through the
    // dialog seam; nothing without one).
    void CopyPatternDialog();

    // ---- field parameters (parameter_sequencer asks these)
    virtual std::string FieldText(int32_t field);
    virtual bool FieldEditable(int32_t field);
    virtual float FieldNormalised(int32_t field);
    // v: the text read as a number; text: the text itself.
    virtual void SetFieldText(int32_t field, double v, const std::string& text);
    virtual void SetFieldNormalised(int32_t field, float x);
    // Drum grid cells; none here.
    virtual bool IsStepBitSet(int32_t step) { return false; }
    virtual void SetStepBit(int32_t step, bool on) {}
    virtual int32_t current_row() const { return -1; }
    virtual std::string row_name(int32_t row) const { return {}; }
    // The parameter of a field (null when this document has none).
    parameter_sequencer* field(int32_t f) const;
    void notify_field(int32_t f);
    void notify_field_editable(int32_t f);

    // ---- module operations
    // The panel shows the sequencer's grid, with no title.
    CVisualOb* CreateView(int32_t view_kind) override;
    void DecorateView(CVisualOb& box) override;
    ug_base* CreateEngineObject() override;
    void Refresh() override;
    bool IsNameEditable() override { return true; }

    // ---- what a unit plays when no image was handed to it
    int32_t seq_current_pattern() override { return current_pattern_; }
    bool seq_song_mode() override { return song_mode_; }
    int32_t seq_song_entry(int32_t bar) override;

    // ---- state
    float bpm() const { return bpm_; }
    bool song_mode() const { return song_mode_; }
    int32_t current_bar() const { return current_bar_; }
    int32_t current_pattern() const { return current_pattern_; }
    int32_t step_count(int32_t pattern) const;
    int32_t song_entry(int32_t bar) const { return bar >= 0 && bar < kSongLength ? song_[bar] : -1; }
    bool drum_layout() const { return drum_layout_; }
    float beat() const { return beat_; }

    static int32_t clamp_pattern(int32_t n) { return n < 0 ? -1 : (n > 31 ? 31 : n); }
    static int32_t clamp_step_count(int32_t n) { return n < 1 ? 1 : (n > kMaxSteps ? kMaxSteps : n); }
    // A value typed as text, truncated toward zero and kept inside int32.
    static int32_t truncated(double v);

protected:
    ug_step_sequencer* sequencer_unit() const;
    void add_field(int32_t f);
    void add_parameter(std::unique_ptr<parameter_sequencer> p);
    bool has_pattern() const { return current_pattern_ >= 0 && current_pattern_ < kPatternCount; }
    void set_step_count_raw(int32_t pattern, int32_t n) { step_count_[pattern] = clamp_step_count(n); }

private:
    // With an engine unit: a new image for it, with the patterns rendered
    // anew when `render` is set (or none was rendered yet).
    void hand_over_sequence(bool render);

    int32_t current_bar_ = 0;
    bool song_mode_ = false;
    float bpm_ = 120.0f;
    std::array<int32_t, kSongLength> song_{};
    std::array<int32_t, kPatternCount> step_count_{};
    int32_t current_pattern_ = 0;
    bool drum_layout_ = false;
    float beat_ = 0.0f;
    std::array<parameter_sequencer*, parameter_sequencer::kFieldCount> fields_{};
    std::shared_ptr<const step_seq_bars> rendered_;  // the renderings handed over last
    uint64_t image_serial_ = 0;
    uint64_t bars_serial_ = 0;
};
