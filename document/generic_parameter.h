#pragma once
// A parameter: a value that the panel, the host and the properties window
// read and change by text, with a normalised 0..1 form for controls and host
// automation. Every pin, the extra parameters of modules and every control
// module answer this interface.
#include <cstdint>
#include <string>

#include "document/notifier.h"

class CVisualOb;
class gp_array;

class generic_parameter : public Notifier {
public:
    // Tells the listeners code 8 before they are dropped.
    ~generic_parameter() override;

    // The user's edits are reported to the host as automation.
    virtual bool IsAutomatable() { return false; }
    // Every change is reported to the host (meters, LEDs, level outputs).
    virtual bool IsOutput() { return false; }
    virtual int GetMidiController() { return -1; }
    virtual int GetNrpn() { return -1; }
    virtual void SetMidiController(int) {}
    virtual void SetNrpn(int) {}
    // The panel control the datatype asks for, bound to this parameter; made
    // by the panel layer (null without one, and for MIDI).
    virtual CVisualOb* create_default_control();
    virtual float get_normalised();
    virtual void set_normalised(float x);
    virtual std::string GetUnitText() = 0;
    virtual void RandomiseGenes(gp_array& genes);
    // A new population array of this parameter's datatype; the caller owns it.
    virtual gp_array* NewGeneArray(int member_count);
    virtual bool IsPerProgram() = 0;
    virtual bool IsNameEditable() = 0;
    virtual bool IsValueEditable() = 0;
    virtual std::string GetValueText() = 0;
    virtual std::string text_for_normalised(float x);
    virtual std::string GetDisplayText();
    virtual void SetValueText(const std::string& text) = 0;
    virtual std::string GetName() = 0;
    virtual void SetName(const std::string& name) = 0;
    // Pin datatype (DT_*), or DT_KNOB for a parameter shown as a knob.
    virtual int32_t GetDatatype() = 0;
    // Enum-list or range text, or the file extension of a file name.
    virtual std::string GetListText() = 0;
    virtual int32_t get_minimum();
    virtual int32_t get_maximum();
    virtual std::string GetHelpText() = 0;
    virtual std::string GetFileExtension() = 0;
    virtual bool IsFileName() = 0;
    virtual int32_t GetParameterId() { return 0; }

    void notify_value_changed() { Notify(NC_VALUE, 0); }
    // The change came from host automation or the engine: not reported back.
    void notify_value_changed_quiet() { Notify(NC_VALUE, 1); }
    void notify_choices_changed() { Notify(NC_CHOICES, 0); }
    void notify_name_changed() { Notify(NC_PARAMETER_NAME, 0); }
    void notify_editable_changed() { Notify(NC_EDITABLE, 0); }

private:
    // The enum value a normalised position selects (single precision).
    int32_t enum_value_for(float x);
};
