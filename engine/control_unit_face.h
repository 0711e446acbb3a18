#pragma once
// What a control module's document asks of its engine object: the engine
// base of controllable modules implements it. A document whose engine
// object does not answer it posts no value messages and reads no value back.
#include <string>

class control_unit_face {
public:
    virtual ~control_unit_face() = default;
    // The engine object's current value as text ("%.3f" of volts for a
    // slider, "%d" for a list entry).
    virtual std::string value_text() = 0;
};
