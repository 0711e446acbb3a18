#pragma once
// The parameters of a hosted plug-in as parameters of the patch: one
// parameter_vst per plug-in parameter (read and written in the plug-in
// itself), and two parameter_vst_xtra for the plug-in's current program
// ("Program") and its name ("Program Name").
//
// MIDI automation (ApplyMidiValue) runs on the audio thread and hands the
// change to the GUI thread through the changed byte only.
#include <atomic>
#include <cstdint>
#include <string>

#include "document/generic_parameter.h"

class Ctl_VST_Plugin;

class parameter_vst : public generic_parameter {
public:
    parameter_vst(Ctl_VST_Plugin* owner, int32_t index);

    bool IsAutomatable() override;
    // The engine's controller map reads the assignment on the audio thread.
    int GetMidiController() override { return controller_.load(std::memory_order_relaxed); }
    int GetNrpn() override { return nrpn_.load(std::memory_order_relaxed); }
    // Then the engine rebuilds its controller map.
    void SetMidiController(int controller) override;
    void SetNrpn(int nrpn) override { nrpn_.store(nrpn, std::memory_order_relaxed); }
    float get_normalised() override;
    // Clamped to 0..1.
    void set_normalised(float x) override;
    std::string GetUnitText() override;
    void RandomiseGenes(gp_array&) override {}
    gp_array* NewGeneArray(int) override { return nullptr; }
    bool IsPerProgram() override { return true; }
    bool IsNameEditable() override { return false; }
    bool IsValueEditable() override { return true; }
    std::string GetValueText() override;
    std::string GetDisplayText() override;
    void SetValueText(const std::string& text) override;
    std::string GetName() override;
    void SetName(const std::string&) override {}
    int32_t GetDatatype() override;
    std::string GetListText() override { return {}; }
    std::string GetHelpText() override { return GetName(); }
    std::string GetFileExtension() override { return {}; }
    bool IsFileName() override { return false; }

    // Audio thread: the 14-bit MIDI value to the plug-in (value / 16256,
    // at most 1), then the changed mark.
    virtual void ApplyMidiValue();
    int16_t& midi_value() { return midi_value_; }
    // GUI thread: true once per change made by MIDI.
    bool take_changed() { return changed_.exchange(0) != 0; }
    bool is_changed() const { return changed_.load() != 0; }
    // Any thread: the value changed inside the plug-in.
    void mark_changed() { changed_.store(1); }
    int32_t index() const { return index_; }

protected:
    Ctl_VST_Plugin* owner_;
    int32_t index_;

private:
    int16_t midi_value_ = 0;
    std::atomic<uint8_t> changed_{0};
    std::atomic<int32_t> controller_{-1};
    std::atomic<int32_t> nrpn_{0};
};

// Kind 0 "Program" (an enum of the program numbers; setting it selects the
// program), kind 1 "Program Name" (a text; setting it renames the current
// program). Neither is automated by the host or by MIDI.
class parameter_vst_xtra : public parameter_vst {
public:
    enum Kind : int32_t { kProgram = 0, kProgramName = 1 };
    parameter_vst_xtra(Ctl_VST_Plugin* owner, int32_t kind);

    bool IsAutomatable() override { return false; }
    float get_normalised() override;
    // "Program": the program nearest to x of 0..count-1; "Program Name":
    // nothing.
    void set_normalised(float x) override;
    std::string GetUnitText() override { return {}; }
    bool IsPerProgram() override { return false; }
    std::string GetValueText() override;
    std::string GetDisplayText() override { return GetValueText(); }
    void SetValueText(const std::string& text) override;
    std::string GetName() override;
    int32_t GetDatatype() override;
    // "Program Name": the program names as an enum list, commas and equals
    // signs inside a name replaced by spaces.
    std::string GetListText() override;
    int32_t get_maximum() override;
    void ApplyMidiValue() override {}
};

// The program names as an enum list ("name0=0,name1,...").
std::string vst_program_name_list(const Ctl_VST_Plugin& owner);
