#pragma once
// What a control module's document asks of its engine object: the engine
// base of controllable modules implements it. A document whose engine
// object does not answer it posts no value messages and reads no value back.
//
// Values travel as whole tables: the document makes one on the GUI thread
// whenever a value, the current program or a setting that shapes the values
// changes, hands it over, and then posts (1, program) or (2, program); the
// unit reads that program's entry and never the document.
#include <memory>
#include <string>

struct control_value_table;

class control_unit_face {
public:
    virtual ~control_unit_face() = default;
    // The engine object's current value as text ("%.3f" of volts for a
    // slider, "%d" for a list entry).
    virtual std::string value_text() = 0;
    // GUI thread: the values of every program replace the ones in force.
    virtual void take_values(std::unique_ptr<const control_value_table> table) {}
};
