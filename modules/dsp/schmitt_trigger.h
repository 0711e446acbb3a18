#pragma once
// The logic level rule of every logic input: a high level falls when the
// input drops below 1.6666667 V, a low level rises when it climbs above
// 3.3333334 V, and in between the level stays. A comparison with NaN is
// false, so a NaN sample never changes a level. Logic outputs are 0 V and
// 5 V.
constexpr float kLogicFallBelow = 0.16666667f;
constexpr float kLogicRiseAbove = 0.33333334f;
constexpr float kLogicHigh = 0.5f;
constexpr float kLogicLow = 0.0f;

// Whether the rule would change `level` at this input value.
inline bool logic_level_would_change(float value, bool level) {
    return level ? value < kLogicFallBelow : value > kLogicRiseAbove;
}

// Applies the rule to `level`; true when it changed it.
inline bool schmitt_trigger(float value, bool& level) {
    if (!logic_level_would_change(value, level)) return false;
    level = !level;
    return true;
}

// Applies the rule; true only when it raised the level.
inline bool schmitt_trigger_rose(float value, bool& level) { return schmitt_trigger(value, level) && level; }
