#pragma once
// What the patch-parameter documents ask of their engine objects: the
// engine units of "Patch Parameter - Voltage" and "Patch Parameter - Level
// Out" implement them. A document whose engine object answers neither
// sends no range and reads no level.
class range_unit_face {
public:
    virtual ~range_unit_face() = default;
    // GUI thread, at the engine build and whenever the document's range
    // changes (the unit keeps the numbers in atomics or takes them at its
    // next block): the values the control's 0..1 spans, in volts.
    virtual void set_value_range(double lo, double hi) = 0;
};

class level_unit_face {
public:
    virtual ~level_unit_face() = default;
    // GUI thread, at the document's refresh: the level the unit measured,
    // in signal units (1.0 = 10 V).
    virtual float level_reading() = 0;
};
