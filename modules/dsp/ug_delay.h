#pragma once
// "Delay" and "Delay2": a circular delay line with feedback and a read
// position moved by "Modulation" ("Delay": longest delay at +5 V, none at
// -5 V; "Delay2": longest at 10 V, none at 0 V), optionally read between
// two neighbouring samples. When the input stops streaming the echoes play
// out and the module sleeps after one line length of silent output.
//
// The unit opens with a line of the delay time's samples and no more. A new
// time that fits the line keeps it (cleared as it is written again); for a
// longer time the GUI thread makes each engine object of the module (voice
// clones too) a line of the new size, which the unit takes at its next
// time change on the audio thread (see delay_line.h). A line that cannot
// be made is reported once; the unit then plays from the longest line it
// has. The audio thread neither allocates nor frees a line.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "document/refreshable.h"
#include "engine/ug_base.h"
#include "modules/dsp/delay_line.h"

class ug_delay : public ug_base {
public:
    enum pin : int {
        PN_SIGNAL_IN = 0,
        PN_MODULATION = 1,
        PN_SIGNAL_OUT = 2,
        PN_DELAY_TIME = 3,
        PN_INTERPOLATE = 4,
        PN_FEEDBACK = 5,
    };
    static constexpr float kMaxSeconds = 10.0f;

    ug_delay();
    ug_base* create() override { return new ug_delay(); }
    void declare_pins(InterfaceObjectArray& list) override;
    // Makes the line when there is none: of the delay time's length, or of
    // the largest length when a wire feeds the time (it may then change on
    // the audio thread).
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    // GUI thread, a new "Delay Time (secs)" text: every engine object of
    // the module whose lines are shorter than the new length is offered a
    // line of that length (nothing before the unit opened).
    void prepare_value_text(const UPlug& pin, const std::string& text) override;

    // The line length of a delay time (clamped to 0 .. 10 s, NaN as 0):
    // 1 .. 10 x fs samples.
    int32_t line_length(float seconds) const;
    // The line length from the delay time; the line is cleared. A line
    // offered replaces the one in use; the delay is as long as the line.
    void allocate_buffer();
    // Read offset and fraction from a modulation value (engine units).
    void set_read_offset(float m);

    // The eight block routines.
    template <bool Interpolate, bool ModulationStreams, bool FeedbackStreams>
    void process(int offset, int count);
    // One routine's samples; `Filling` while the line is written again
    // after a clear.
    template <bool Interpolate, bool ModulationStreams, bool FeedbackStreams, bool Filling>
    void run_line(int offset, int count);
    // Runs the chosen routine; after one line length of silent output the
    // module sleeps.
    void process_silence_countdown(int offset, int count);

    int32_t length() const { return length_; }
    int32_t read_offset() const { return read_offset_; }
    float fraction() const { return fraction_; }
    // Samples of the line in use (0 before the unit opened).
    int32_t capacity() const { return line_ ? line_->size() : 0; }
    const delay_line_handover& handover() const { return handover_; }

protected:
    // The pins of both types; they differ in the modulation range and the
    // default delay time.
    void declare_delay_pins(InterfaceObjectArray& list, const char* mod_default, const char* mod_range,
                            const char* mod_help, const char* time_default);

    float delay_time_ = 0.0f;
    float base_offset_ = 0.5f;

private:
    // Frees, on the GUI thread, the lines that the module's engine objects
    // gave back; the audio thread asks for it through the application.
    class line_collector : public Refreshable {
    public:
        explicit line_collector(ug_delay& owner) : owner_(owner) {}
        void Refresh() override;
        std::atomic<bool> posted{false};

    private:
        ug_delay& owner_;
    };
    block_routine chosen_routine() const;
    // Audio thread: a line no longer played goes back to the GUI thread.
    void give_back(delay_line* line);

    uint8_t interpolate_ = 0;
    float fraction_ = 0.0f;
    int32_t write_index_ = 0;
    int32_t length_ = 1;
    // The line was cleared and the write index has not yet gone round it:
    // samples beyond the write index read as 0.
    bool filling_ = false;
    std::unique_ptr<delay_line> line_;  // played by the audio thread
    delay_line_handover handover_;
    line_collector collector_{*this};
    // GUI thread: the size of the longest line made for this unit (0 before
    // opening).
    int32_t made_size_ = 0;
    // GUI thread, in the unit of voice 0: a line could not be made and the
    // user was told.
    bool told_short_ = false;
    float* in_ = nullptr;
    float* out_ = nullptr;
    float* modulation_ = nullptr;
    float* feedback_samples_ = nullptr;
    int32_t read_offset_ = 1;
    float feedback_ = 0.0f;
    block_routine inner_ = nullptr;
    float last_output_ = 0.0f;
};

class ug_delay2 : public ug_delay {
public:
    ug_delay2();
    ug_base* create() override { return new ug_delay2(); }
    void declare_pins(InterfaceObjectArray& list) override;
};
