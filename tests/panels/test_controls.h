#pragma once
// Control module types and a patch with programs for the control and
// program-chunk tests. The types are registered into the test registry:
//   "Test Slider"  Signal Out (out, audio), MIDI Controller ID, Ignore
//                  Program Change, MIDI NRPN, Appearance; doubles
//   "Test Choice"  Choice Out (out, enum), Ignore Program Change; integers
//   "Test Entry"   Text Out (out, text), Ignore Program Change; texts
//   "Test Meter"   Signal In (in, float); doubles, no Ignore Program Change
//   "Test Flat"    Signal Out, Ignore Program Change; table size 0
// Their engine objects (but the meter's) answer a value text that the test
// sets, and record the messages that reach them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/control.h"
#include "document/programs/fx_file.h"
#include "document/programs/patch_programs.h"
#include "engine/control_unit_face.h"
#include "engine/ug_base.h"
#include "tests/document/test_modules.h"

namespace ctl_test {

class TestControlUnit : public ug_base, public control_unit_face {
public:
    explicit TestControlUnit(int kind) : kind_(kind) {}
    ug_base* create() override { return new TestControlUnit(kind_); }
    void declare_pins(InterfaceObjectArray& list) override;
    std::string value_text() override { return engine_value; }
    void on_gui_message(int32_t code, int32_t value) override {
        gui_messages.emplace_back(code, value);
        ug_base::on_gui_message(code, value);
    }
    static std::string engine_value;
    std::vector<std::pair<int32_t, int32_t>> gui_messages;

private:
    int kind_;
};

// The engine object of "Test Meter": no control unit.
class TestPlainUnit : public ug_base {
public:
    ug_base* create() override { return new TestPlainUnit(); }
    void declare_pins(InterfaceObjectArray& list) override;
    void on_gui_message(int32_t code, int32_t value) override {
        gui_messages.emplace_back(code, value);
        ug_base::on_gui_message(code, value);
    }
    std::vector<std::pair<int32_t, int32_t>> gui_messages;
};

// A control of a datatype that records what reaches its hooks.
class TestControl : public CControl {
public:
    TestControl(Module_Info* type, int32_t datatype, int32_t table_size = kTableSize);
    void SetRange(const pin_range& range) override { ranges.push_back(range); }
    void SetFileType(const std::string& extension) override { file_types.push_back(extension); }
    void SendValueToEngine() override {
        ++engine_posts;
        CControl::SendValueToEngine();
    }
    bool IsOutput() override { return output; }
    bool GetValueRange(double& lo_out, double& hi_out) override {
        lo_out = lo;
        hi_out = hi;
        return ranged;
    }
    // Values are held to lo..hi when set.
    void hold_to(double from, double to) {
        ranged = true;
        lo = from;
        hi = to;
    }

    std::vector<pin_range> ranges;
    std::vector<std::string> file_types;
    int engine_posts = 0;
    bool output = false;
    bool ranged = false;
    double lo = 0.0, hi = 0.0;
};

// Registers the control types for the lifetime of the test types.
void register_control_types(doc_test::TestTypes& types);

// A parameter child that keeps one text for all programs.
class TestPlainParameter : public CUG, public generic_parameter {
public:
    explicit TestPlainParameter(const std::string& name) : name_(name) {}
    std::string GetUnitText() override { return {}; }
    bool IsPerProgram() override { return false; }
    bool IsNameEditable() override { return false; }
    bool IsValueEditable() override { return true; }
    std::string GetValueText() override { return value; }
    void SetValueText(const std::string& text) override {
        value = text;
        sets.push_back(text);
    }
    std::string GetName() override { return name_; }
    void SetName(const std::string& name) override { name_ = name; }
    int32_t GetDatatype() override { return 1; }
    std::string GetListText() override { return {}; }
    std::string GetHelpText() override { return {}; }
    std::string GetFileExtension() override { return {}; }
    bool IsFileName() override { return false; }
    int32_t GetParameterId() override { return id; }
    std::string value;
    std::vector<std::string> sets;
    int32_t id = 0;

private:
    std::string name_;
};

// A container with a current program and 128 names ("Patch %d"); its chunk
// and file operations go through the program units.
class TestPatch : public doc_test::TestContainerDoc, public PatchPrograms, public ProgramFileOwner {
public:
    TestPatch();
    // A new child of that type (the container owns it).
    TestControl* add_control(doc_test::TestTypes& types, const std::string& type, const std::string& title,
                             int32_t id);
    TestPlainParameter* add_plain(const std::string& name, int32_t id);
    void SetCurrentProgram(int32_t program) override;
    int32_t SelectableProgramCount() override { return selectable; }

    int32_t GetCurrentProgram() override { return current; }
    std::string GetProgramName(int32_t index) override { return names.at(static_cast<size_t>(index)); }
    void SetProgramName(int32_t index, const std::string& name) override {
        names.at(static_cast<size_t>(index)) = name;
    }
    std::vector<generic_parameter*> GetProgramParameters() override;

    int32_t GetUniqueId() override { return unique_id; }
    std::string GetCurrentProgramName() override { return names.at(static_cast<size_t>(current)); }
    void SetCurrentProgramName(const std::string& name) override { names.at(static_cast<size_t>(current)) = name; }
    int32_t GetChunk(void** block, bool one_program) override;
    int32_t SetChunk(const void* block, int32_t size, bool one_program) override;
    bool AcceptsChunk(const void* block, int32_t size, bool one_program) override;
    void OnProgramsLoaded() override { ++loaded_hooks; }

    int32_t current = 0;
    int32_t selectable = kProgramCount;
    std::vector<std::string> names;
    int32_t unique_id = 0x4B767431;  // "Kvt1"
    std::vector<uint8_t> chunk;
    bool refuse_chunk = false;
    int loaded_hooks = 0;
};

}  // namespace ctl_test
