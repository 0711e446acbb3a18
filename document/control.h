#pragma once
// The document base of every module whose value is stored per program and
// edited on the panel. The module is itself the parameter that panel
// widgets bind to, that the host automates and that program chunks store:
// it keeps one value per program of its container (a table of 128), turns
// values to and from text, adopts the name, range and file type of the pin
// it is first wired to, and tells its engine object when the value of the
// current program changes.
//
// Program numbers: a negative one means the current program (-1, or -999
// from the parameter side). A program outside the table is never an index:
// reads fall back to program 0, writes are ignored.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/cug.h"
#include "document/generic_parameter.h"
#include "document/pin_definition.h"

struct control_value_table;

// A class record of its own (never made by the reader), so that the stored
// control classes derive from the module document.
class CControl : public CUG, public generic_parameter {
    KV_DECLARE_SERIAL(CControl)
public:
    static constexpr int32_t kTableSize = 128;

    explicit CControl(Module_Info* type = nullptr);
    // Code 16 with itself to the parent, then the tables go.
    ~CControl() override;

    // ---- stored fields (load only)
    // The module part, then (version > 18) the parameter id (version > 83),
    // the value count and the values by datatype; the panel rectangle; the
    // hint (version > 60). Values beyond the table are read and dropped.
    void Serialize(CArchive& ar) override;
    // A file that stored one value gives it to every program.
    void AfterLoad() override;

    // ---- programs
    // The table size, but 1 when the module has no "Ignore Program Change"
    // pin or that pin holds "1" (0 for a table of size 0).
    int32_t GetPatchCount();
    // The parent's current program when the control keeps more than one
    // value and has a parent with programs, else 0.
    int32_t GetCurrentPatch();
    int32_t table_size() const { return table_size_; }

    // ---- values
    // Allocates the table of the datatype (0 int, 3 double, 1 text; other
    // codes none).
    void SetDatatype(int32_t datatype);
    virtual void NotifyParameters() {}
    virtual void OnValueChanged(bool by_user);
    virtual void SetIntValue(int32_t patch, int32_t value);
    virtual void SetDoubleValue(int32_t patch, double value);
    virtual void SetValueText(int32_t patch, const std::string& text);
    // The values a loaded state holds (a chunk, a program file), set by
    // `set` (SetValueText calls): the engine unit then takes one new table
    // and the current program's value as a recall, at once and without
    // sending it on, as it takes a program change.
    void LoadValues(const std::function<void()>& set);
    virtual double GetDoubleValue(int32_t patch);
    // The text of the stored value: a number reads back exactly (the
    // shortest text that does), a text is itself.
    virtual std::string GetValueText(int32_t patch);
    // The value as the panel shows it: a number with 3 decimals below 1, 2
    // below 100, else 1; other datatypes their value text.
    std::string ShownValueText(int32_t patch);
    virtual void SetRange(const pin_range& range) {}
    // The range stored values are held to: true with its bounds; false for
    // a control without one (texts, displays).
    virtual bool GetValueRange(double& lo, double& hi) { return false; }
    // A value as the control keeps it: within its range, and a value that
    // is not finite reads as the control's default (0, within the range).
    double HoldValue(double value);
    // The same for a control of integer values (saturated to 32 bits).
    int32_t HoldIntValue(double value);
    // A value text the control can take as it is: one that reads whole as
    // a number for a table of numbers, any text else.
    bool AcceptsValueText(const std::string& text);
    virtual void SetFileType(const std::string& extension) {}
    virtual void RefreshDisplay();
    // Posts (1, the current program) to the engine object and its clones.
    virtual void SendValueToEngine();
    // A value the engine unit is given by other means (a host parameter's):
    // set_normalised, with the listeners told and no value message to the
    // unit.
    void SetNormalisedBesideEngine(float x);
    // Posts (2, the current program): the unit and its clones take the
    // stored value without sending it on.
    virtual void RecallInEngine();
    // The values of every program as the engine unit reads them: what
    // GetDoubleValue or control_get_int gives, or the texts; null when the
    // unit takes no table.
    virtual std::unique_ptr<control_value_table> MakeValueTable();
    // GUI thread: a new table to the engine object (nothing without one
    // that takes tables). Every change of a value, of the current program
    // or of a pin sends one, before any message that makes the unit read
    // it.
    void SendValuesToEngine();
    // A stored value changed: SendValuesToEngine, or once when LoadValues
    // returns.
    void ValuesChanged();
    // The stored integer of a program (same program rule as GetDoubleValue).
    int32_t control_get_int(int32_t patch);
    // Stores by datatype with no notification and no modification mark.
    void StoreValueText(int32_t patch, const std::string& text);
    void SetAllPatchesText(const std::string& text);
    // Copies the source program's value into programs first to last.
    void control_fill_patches(int32_t source, int32_t first, int32_t last);
    void NotifyStructureChanged();

    std::string GetHint() { return hint_; }
    void SetHint(const std::string& hint) { hint_ = hint; }
    void SetParameterId(int32_t id) { parameter_id_ = id; }

    // ---- module and document operations
    KvRect GetRect(int32_t view_kind) override;
    void SetRect(int32_t view_kind, const KvRect& rect) override;
    std::string GetName() override { return CUG::GetName(); }
    void SetName(const std::string& name) override;
    ug_base* CreateEngineObject() override;
    void OnPlugValueChanged(CPlug2* pin) override;
    void OnWireAdded(CLine2* wire) override;
    void OnPlugDisconnected(CPlug2* pin) override;
    void SetProgram(int32_t program) override;
    void Refresh() override { RefreshFromEngine(); }
    // The engine object's value text becomes the current program's value.
    void RefreshFromEngine();

    // ---- parameter face
    bool IsAutomatable() override { return false; }
    bool IsOutput() override { return false; }
    int GetMidiController() override;
    int GetNrpn() override;
    void SetMidiController(int controller) override;
    void SetNrpn(int nrpn) override;
    std::string GetUnitText() override { return {}; }
    bool IsPerProgram() override { return GetPatchCount() > 1; }
    bool IsNameEditable() override { return true; }
    bool IsValueEditable() override { return true; }
    std::string GetValueText() override { return GetValueText(-999); }
    // Numbers as ShownValueText; other datatypes as every parameter shows
    // them.
    std::string GetDisplayText() override;
    // The host's display of the value: numbers as the panel shows them.
    std::string text_for_normalised(float x) override;
    void SetValueText(const std::string& text) override { SetValueText(-1, text); }
    int32_t GetDatatype() override { return datatype_; }
    std::string GetListText() override { return {}; }
    // The hint.
    std::string GetHelpText() override { return hint_; }
    std::string GetFileExtension() override { return {}; }
    bool IsFileName() override { return false; }
    int32_t GetParameterId() override { return parameter_id_; }

protected:
    // Derived constructors may change it before they set the datatype.
    void set_table_size(int32_t size) { table_size_ = size; }

private:
    bool in_table(int32_t patch) const { return patch >= 0 && patch < table_size_; }
    // A program the reads use: negative resolved, outside the table 0.
    int32_t read_patch(int32_t patch);
    int find_number_parameter(const std::string& name);
    void set_number_parameter(const std::string& name, int value, int32_t code);
    void read_values(CArchive& ar, int32_t count);
    // The number a value text gives an integer control: the whole text as
    // a number, else its leading integer.
    int32_t int_from_text(const std::string& text);

    int32_t table_size_ = kTableSize;
    std::string hint_;
    int32_t datatype_ = 3;
    std::vector<double> doubles_;
    std::vector<int32_t> ints_;
    std::vector<std::string> texts_;
    KvRect panel_rect_{0, 0, 10, 10};
    int32_t parameter_id_ = 0;
    uint8_t fill_after_load_ = 0;
    bool beside_engine_ = false;
    // Inside LoadValues: what the unit is given when it returns.
    bool loading_ = false;
    bool load_table_changed_ = false;
    bool load_recall_due_ = false;
    struct held_range {
        bool has = false;
        double lo = 0.0, hi = 0.0;
    };
    std::optional<held_range> load_range_;  // HoldValue's, inside LoadValues
};
