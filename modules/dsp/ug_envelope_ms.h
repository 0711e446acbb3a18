#pragma once
// "Multistage Env": the envelope whose segments are drawn in its document's
// editor. It runs on the segment engine of the pin-defined envelopes; each
// segment's target and rate come from the document's newest segment table,
// which every engine object of the module (voice clones too) takes a
// counted reference to at opening and at panel message 7.
#include <cstdint>
#include <memory>

#include "modules/dsp/envelope_segments.h"
#include "modules/dsp/ug_envelope_base.h"

class ug_envelope_ms : public ug_envelope_base {
public:
    enum pin : int { PN_GATE = 0, PN_OVERALL_LEVEL = 1, PN_SIGNAL_OUT = 2, PN_IGNORE_PROGRAM_CHANGE = 3 };
    static constexpr int32_t kReloadTable = 7;
    // Segment indexes are 16-bit: longer tables end here.
    static constexpr int kMaxEndSegment = 32766;

    ug_envelope_ms();
    ~ug_envelope_ms() override;
    ug_base* create() override { return new ug_envelope_ms(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void open() override;
    void on_plug_state_change(uint32_t time, connector* c, int32_t state) override;
    // Code 7: the newest table replaces the one in use; every other code
    // goes to the controllable base.
    void on_gui_message(int32_t code, int32_t value) override;
    void start_segment() override;

    // The document's tables; a voice clone takes its voice-0 unit's.
    void attach_segment_tables(std::shared_ptr<envelope_segment_tables> tables) { tables_ = std::move(tables); }
    // Takes a reference to the newest table, drops the one held, and reads
    // its sustain and end segments.
    void load_segment_table();
    void reload_segment_table();

    const ug_env_seg_pointer* table() const { return table_; }
    const envelope_segment* segments() const { return segments_; }
    int sustain_segment() const { return sustain_segment_; }
    int segment_count() const { return segment_count_; }

private:
    std::shared_ptr<envelope_segment_tables> tables_;
    ug_env_seg_pointer* table_ = nullptr;
    const envelope_segment* segments_ = nullptr;
};
