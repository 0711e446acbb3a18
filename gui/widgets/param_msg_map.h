#pragma once
// One aspect of another parameter (its name, its displayed value, its MIDI
// controller or its NRPN) as a parameter of its own, so that the ordinary
// widgets show and edit it. It is a visual only so that a panel group can
// own it: it draws nothing and takes no input.
#include <cstdint>
#include <string>

#include "document/generic_parameter.h"
#include "gui/visual_ob.h"

class ParamMsgMap : public CVisualOb, public generic_parameter {
public:
    // The kinds are the codes the target sends when that aspect changes.
    enum Kind : int32_t { kName = NC_PARAMETER_NAME, kValue = NC_VALUE, kController = NC_MIDI_CONTROLLER, kNrpn = NC_NRPN };

    ParamMsgMap(generic_parameter* target, int32_t kind);
    // Code 8 from this parameter first, so bound widgets forget it.
    ~ParamMsgMap() override;

    int32_t kind() const { return kind_; }
    generic_parameter* target() const { return target_; }

    // ---- visual
    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    bool HitTest(KvPoint&) override { return false; }

    // ---- parameter face
    int32_t GetDatatype() override;
    std::string GetValueText() override;
    void SetValueText(const std::string& text) override;
    bool IsValueEditable() override;
    std::string GetListText() override;
    std::string GetHelpText() override;
    std::string GetUnitText() override { return {}; }
    bool IsPerProgram() override { return false; }
    bool IsNameEditable() override { return false; }
    std::string GetName() override { return "err"; }
    void SetName(const std::string&) override {}
    std::string GetFileExtension() override { return "err"; }
    bool IsFileName() override { return false; }
    float get_normalised() override { return 0.0f; }
    void set_normalised(float) override {}

private:
    generic_parameter* target_;
    int32_t kind_;
};
