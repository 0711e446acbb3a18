/*
 * Keeps one value per program in a table of integers, doubles or texts and carries changes to the
 * listeners, the document's modified mark and the engine unit. A setter writes the table, hands
 * the unit a fresh copy through ValuesChanged and, if the program is the current one, calls
 * OnValueChanged, which notifies and posts the value message. The copy has to go first, since the
 * message makes the unit read it. LoadValues holds both back until a batch is set. Stored files
 * come in through Serialize, then AfterLoad brings the values into range.
 */
#include "document/control.h"

#include <algorithm>
#include <cmath>

#include "common/conversions.h"
#include "common/value_range.h"
#include "document/archive/collections.h"
#include "document/line.h"
#include "document/load_version.h"
#include "document/parameter_cug_xtra2.h"
#include "document/pin_types.h"
#include "document/plug.h"
#include "document/programs/patch_programs.h"
#include "engine/control_unit_face.h"
#include "engine/control_values.h"
#include "engine/ug_base.h"

KV_IMPLEMENT_SERIAL_ABSTRACT(CControl, CUG, 1)

namespace {
constexpr const char* kIgnoreProgramChange = "Ignore Program Change";
constexpr const char* kMidiControllerId = "MIDI Controller ID";
constexpr const char* kMidiNrpn = "MIDI NRPN";

// The number as the panel shows it: rounded to single precision, 3
// decimals below 1 (negative values too), 2 below 100, else 1.
std::string shown_number(double value) {
    // The decimals are chosen after rounding to single precision: 0.9999999999 becomes 1 and shows
    // 2 decimals, not 3. They are chosen before the rounding to text, so 99.999 still takes 2 and
    // shows as 100.00.
    const double v = static_cast<float>(value);
    return double_to_fixed_text(v, v < 1.0 ? 3 : v < 100.0 ? 2 : 1);
}
}  // namespace

CControl::CControl(Module_Info* type) : CUG(type) {
    add_extra_parameter(std::make_unique<parameter_cug_xtra2>(this, "Hint", &CControl::SetHint, &CControl::GetHint,
                                                              false, std::string()));
}

CControl::~CControl() {
    // The class has two bases, so the cast fixes which of its addresses the parent is given: the
    // module's, as in the other notices to the parent.
    if (CDocOb* parent = GetParent()) parent->Notify(NC_CHILD_GONE, notify_arg(static_cast<CUG*>(this)));
}

// ---- programs -------------------------------------------------------------------

int32_t CControl::GetPatchCount() {
    if (table_size_ <= 0) return table_size_;
    CPlug2* pin = FindPlug(kIgnoreProgramChange);
    if (!pin || pin->GetValueText() == "1") return 1;
    return table_size_;
}

int32_t CControl::GetCurrentPatch() {
    // A control with a single value uses entry 0 whatever program the parent is on, though its
    // table may still have 128 entries.
    if (GetPatchCount() <= 1) return 0;
    auto* programs = dynamic_cast<PatchPrograms*>(GetParent());
    return programs ? current_program_of(*programs) : 0;
}

int32_t CControl::read_patch(int32_t patch) {
    if (patch < 0) patch = GetCurrentPatch();
    // The second test also covers a parent whose current program lies beyond the table: with 128
    // entries, program 200 reads entry 0.
    return in_table(patch) ? patch : 0;
}

// ---- values ------------------------------------------------------------------------

void CControl::SetDatatype(int32_t datatype) {
    datatype_ = datatype;
    if (table_size_ <= 0) return;
    const auto n = static_cast<size_t>(table_size_);
    switch (datatype) {
        case DT_ENUM: ints_.assign(n, 0); break;
        case DT_DOUBLE: doubles_.assign(n, 0.0); break;
        case DT_TEXT:
            // Sized before the call below, as SetValueText ignores a program that texts_ has no
            // entry for; datatype_ is already set because that call switches on it.
            texts_.resize(n);
            SetAllPatchesText("");
            break;
        default: break;
    }
}

void CControl::OnValueChanged(bool by_user) {
    if (GetPatchCount() <= 0) return;
    if (by_user) {
        notify_value_changed();
        // Inside LoadValues the value is not posted but noted as a recall, sent once at the end.
        // Under SetNormalisedBesideEngine the listeners have been told and the unit gets no value
        // message.
        if (loading_) {
            load_recall_due_ = true;
        } else if (!beside_engine_) {
            SendValueToEngine();
        }
    } else {
        notify_value_changed_quiet();
    }
}

void CControl::SetIntValue(int32_t patch, int32_t value) {
    if (patch < 0) patch = GetCurrentPatch();
    // An equal value ends here, with no table, notice or modified mark. The empty test covers a
    // control of another datatype, whose ints_ was never filled.
    if (!in_table(patch) || ints_.empty() || ints_[static_cast<size_t>(patch)] == value) return;
    ints_[static_cast<size_t>(patch)] = value;
    ValuesChanged();
    // Example: with program 2 current, a new value for program 5 sends a table and marks the
    // document, but tells no listener.
    if (patch == GetCurrentPatch()) OnValueChanged(true);
    SetDocumentModified();
}

// Stores the number as given, without holding it to the range; SetValueText does that before it
// calls here.
void CControl::SetDoubleValue(int32_t patch, double value) {
    if (patch < 0) patch = GetCurrentPatch();
    if (!in_table(patch) || doubles_.empty() || doubles_[static_cast<size_t>(patch)] == value) return;
    doubles_[static_cast<size_t>(patch)] = value;
    ValuesChanged();
    if (patch == GetCurrentPatch()) OnValueChanged(true);
    SetDocumentModified();
}

void CControl::SetValueText(int32_t patch, const std::string& text) {
    if (patch < 0) {
        auto* programs = dynamic_cast<PatchPrograms*>(GetParent());
        if (GetPatchCount() > 1 && programs) {
            patch = current_program_of(*programs);
            // A negative program from the parent must not go on to SetIntValue or SetDoubleValue,
            // which would take it as a request for the current one.
            if (patch < 0) return;
        } else {
            patch = 0;
        }
    }
    if (!in_table(patch)) return;
    switch (datatype_) {
        case DT_ENUM: SetIntValue(patch, int_from_text(text)); break;
        case DT_DOUBLE:
        case DT_FLOAT: SetDoubleValue(patch, HoldValue(text_to_double(text))); break;
        case DT_TEXT: {
            if (texts_.size() <= static_cast<size_t>(patch) || texts_[static_cast<size_t>(patch)] == text) return;
            texts_[static_cast<size_t>(patch)] = text;
            ValuesChanged();
            if (patch == GetCurrentPatch()) OnValueChanged(true);
            SetDocumentModified();
            break;
        }
        default: break;
    }
}

void CControl::LoadValues(const std::function<void()>& set) {
    // A nested call joins the running batch, so only the outermost one sends. Loading 128 changed
    // values thus costs one table and at most one recall instead of 128 tables.
    if (loading_) {
        set();
        return;
    }
    loading_ = true;
    load_table_changed_ = load_recall_due_ = false;
    load_range_.reset();
    try {
        set();
    } catch (...) {
        // After a failure nothing is sent, though the values set before it stay in the table. The
        // flag must be cleared, or later changes would wait for a batch that never ends.
        loading_ = false;
        load_range_.reset();
        throw;
    }
    loading_ = false;
    load_range_.reset();
    // The table first: the recall reads it.
    if (load_table_changed_) SendValuesToEngine();
    if (load_recall_due_) RecallInEngine();
}

double CControl::HoldValue(double value) {
    // A load sets only values: the range read for its first one stands.
    held_range r;
    if (loading_ && load_range_) {
        r = *load_range_;
    } else {
        r.has = GetValueRange(r.lo, r.hi);
        if (loading_) load_range_ = r;
    }
    // Without a range a finite value passes unchanged, while an infinity or NaN becomes 0.
    if (!r.has) return std::isfinite(value) ? value : 0.0;
    return hold_to_range(value, r.lo, r.hi, 0.0);
}

int32_t CControl::HoldIntValue(double value) {
    // Cut toward zero after the range is applied: with a range of 0 to 3.7, 9 is held to 3.7 and
    // kept as 3. The limits are tested while the number is still a double, because converting one
    // that does not fit an int32_t is undefined.
    const double v = std::trunc(HoldValue(value));
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int32_t>(v);
}

int32_t CControl::int_from_text(const std::string& text) {
    double number = 0.0;
    // The fallback for text that is not a number as a whole: "12 dB" gives 12, whereas "7.9" is
    // read whole and then cut to 7, both before any range applies.
    if (!read_number_text(text, number)) number = text_to_int(text, 10);
    return HoldIntValue(number);
}

bool CControl::AcceptsValueText(const std::string& text) {
    // Only a table of numbers reads the text as one.
    const bool numbers = (datatype_ == DT_ENUM && !ints_.empty()) ||
                         ((datatype_ == DT_DOUBLE || datatype_ == DT_FLOAT) && !doubles_.empty());
    double number = 0.0;
    return !numbers || read_number_text(text, number);
}

double CControl::GetDoubleValue(int32_t patch) {
    const auto p = static_cast<size_t>(read_patch(patch));
    // The size test is needed besides read_patch: asked for a double, a control of integers or
    // texts has an empty doubles_ and answers 0.
    return p < doubles_.size() ? doubles_[p] : 0.0;
}

int32_t CControl::control_get_int(int32_t patch) {
    const auto p = static_cast<size_t>(read_patch(patch));
    return p < ints_.size() ? ints_[p] : 0;
}

std::string CControl::GetValueText(int32_t patch) {
    if (patch < 0) {
        auto* programs = dynamic_cast<PatchPrograms*>(GetParent());
        patch = GetPatchCount() > 1 && programs ? current_program_of(*programs) : 0;
    }
    if (!in_table(patch)) patch = 0;
    const auto p = static_cast<size_t>(patch);
    switch (datatype_) {
        case DT_ENUM: return p < ints_.size() ? int_to_text(ints_[p]) : std::string();
        case DT_DOUBLE:
        case DT_FLOAT: return p < doubles_.size() ? double_to_exact_text(doubles_[p]) : std::string();
        case DT_TEXT: return p < texts_.size() ? texts_[p] : std::string();
        default: return "UnSupported Datatype";
    }
}

std::string CControl::ShownValueText(int32_t patch) {
    const std::string text = GetValueText(patch);
    if (datatype_ != DT_DOUBLE && datatype_ != DT_FLOAT) return text;
    // Goes through the text and not the table, so that a derived class's own GetValueText also
    // decides what the panel shows.
    return text.empty() ? text : shown_number(text_to_double(text));
}

std::string CControl::GetDisplayText() {
    if (datatype_ == DT_DOUBLE || datatype_ == DT_FLOAT) return ShownValueText(-999);
    return generic_parameter::GetDisplayText();
}

std::string CControl::text_for_normalised(float x) {
    if (datatype_ == DT_DOUBLE || datatype_ == DT_FLOAT) return ShownValueText(-999);
    return generic_parameter::text_for_normalised(x);
}

// Skips HoldValue and OnValueChanged: the unit gets a new table but no value message.
// RefreshFromEngine relies on this, as its value came from the unit.
void CControl::StoreValueText(int32_t patch, const std::string& text) {
    if (!in_table(patch)) return;
    const auto p = static_cast<size_t>(patch);
    switch (datatype_) {
        case DT_ENUM:
            if (p < ints_.size()) ints_[p] = text_to_int(text, 10);
            break;
        case DT_TEXT:
            if (p < texts_.size()) texts_[p] = text;
            break;
        case DT_DOUBLE:
            if (p < doubles_.size()) doubles_[p] = text_to_double(text);
            break;
        default: break;
    }
    SendValuesToEngine();
}

void CControl::SetAllPatchesText(const std::string& text) {
    if (table_size_ <= 0) return;
    // The text is converted and held to the range once, for program 0; the others get a copy of
    // the stored result.
    SetValueText(0, text);
    control_fill_patches(0, 1, table_size_ - 1);
}

void CControl::control_fill_patches(int32_t source, int32_t first, int32_t last) {
    // Also stops an empty table, for which the clamp below would have an upper bound under its
    // lower one, which is undefined.
    if (!in_table(source)) return;
    // With 128 entries, -5 to 500 becomes 0 to 127. With one entry, the call from
    // SetAllPatchesText becomes 0 to 0 and copies the entry onto itself.
    first = std::clamp(first, 0, table_size_ - 1);
    last = std::min(last, table_size_ - 1);
    const auto s = static_cast<size_t>(source);
    for (int32_t i = first; i <= last; ++i) {
        const auto p = static_cast<size_t>(i);
        switch (datatype_) {
            case DT_ENUM:
                if (p < ints_.size()) ints_[p] = ints_[s];
                break;
            case DT_DOUBLE:
            case DT_FLOAT:
                if (p < doubles_.size()) doubles_[p] = doubles_[s];
                break;
            case DT_TEXT:
                if (p < texts_.size() && s < texts_.size()) texts_[p] = texts_[s];
                break;
            default: break;
        }
    }
    SendValuesToEngine();
    const int32_t current = GetCurrentPatch();
    if (current >= first && current <= last) OnValueChanged(true);
}

void CControl::RefreshDisplay() { OnValueChanged(false); }

void CControl::SendValueToEngine() {
    // The cast gives null both without an engine object and for a unit that is no
    // control_unit_face, so neither is sent a message.
    if (dynamic_cast<control_unit_face*>(engine_object())) SendToEngineClones(1, GetCurrentPatch());
}

void CControl::SetNormalisedBesideEngine(float x) {
    // The earlier state is restored, not simply false, so that a nested call does not switch the
    // value messages back on for the outer one. The unit still receives new tables meanwhile.
    const bool outer = beside_engine_;
    beside_engine_ = true;
    try {
        set_normalised(x);
    } catch (...) {
        beside_engine_ = outer;
        throw;
    }
    beside_engine_ = outer;
}

void CControl::RecallInEngine() {
    if (dynamic_cast<control_unit_face*>(engine_object())) SendToEngineClones(2, GetCurrentPatch());
}

std::unique_ptr<control_value_table> CControl::MakeValueTable() {
    auto t = std::make_unique<control_value_table>();
    t->current_program = GetCurrentPatch();
    t->has_range = GetValueRange(t->range_lo, t->range_hi);
    // A negative size counts as 0; cast to size_t in reserve it would be a huge request.
    const int32_t n = std::max(table_size_, 0);
    switch (datatype_) {
        case DT_ENUM:
            t->numbers.reserve(static_cast<size_t>(n));
            // The values are read through the getters and copied, so later edits of the document
            // do not reach a table already handed over.
            for (int32_t p = 0; p < n; ++p) t->numbers.push_back(control_get_int(p));
            break;
        case DT_DOUBLE:
        case DT_FLOAT:
            t->numbers.reserve(static_cast<size_t>(n));
            for (int32_t p = 0; p < n; ++p) t->numbers.push_back(GetDoubleValue(p));
            break;
        case DT_TEXT:
            t->texts.reserve(static_cast<size_t>(n));
            for (int32_t p = 0; p < n; ++p) {
                t->texts.push_back(GetValueText(p));
                t->longest_text = std::max(t->longest_text, t->texts.back().size());
            }
            break;
        default: break;
    }
    return t;
}

void CControl::ValuesChanged() {
    if (loading_) {
        load_table_changed_ = true;
    } else {
        SendValuesToEngine();
    }
}

void CControl::SendValuesToEngine() {
    auto* unit = dynamic_cast<control_unit_face*>(engine_object());
    if (!unit) return;
    // The unit takes ownership of the table. A derived class returns null from MakeValueTable to
    // send none.
    if (std::unique_ptr<control_value_table> t = MakeValueTable()) unit->take_values(std::move(t));
}

void CControl::NotifyStructureChanged() {
    if (CDocOb* parent = GetParent()) parent->Notify(NC_STRUCTURE, notify_arg(static_cast<CUG*>(this)));
    RefreshDisplay();
}

// ---- module and document operations -----------------------------------------------

ug_base* CControl::CreateEngineObject() {
    ug_base* u = CUG::CreateEngineObject();
    if (u) {
        // A new unit has to be given the stored values: first the table, then message 2, which
        // makes it and its clones take the current program's value without sending it on.
        SendValuesToEngine();
        SendToEngineClones(2, GetCurrentPatch());
    }
    return u;
}

// The argument is not needed: the table reads the current program from the parent, and
// CContainer::SetCurrentProgram stores it before it calls its modules. A control with a single
// value has nothing to switch.
void CControl::SetProgram(int32_t) {
    if (GetPatchCount() <= 1) return;
    SendValuesToEngine();
    OnValueChanged(false);
}

void CControl::RefreshFromEngine() {
    auto* unit = dynamic_cast<control_unit_face*>(engine_object());
    if (!unit) return;
    StoreValueText(GetCurrentPatch(), unit->value_text());
    SetDocumentModified();
    notify_value_changed_quiet();
}

KvRect CControl::GetRect(int32_t view_kind) {
    return view_kind == VIEW_PANEL ? panel_rect_ : CUG::GetRect(view_kind);
}

void CControl::SetRect(int32_t view_kind, const KvRect& rect) {
    if (view_kind != VIEW_PANEL) {
        CUG::SetRect(view_kind, rect);
        return;
    }
    if (rect == panel_rect_) return;
    panel_rect_ = rect;
    // The qualifier picks the document's Notify; the MIDI assignments are reported through the
    // parameter's.
    CDocOb::Notify(NC_RECT, VIEW_PANEL);
}

void CControl::SetName(const std::string& name) {
    CUG::SetName(name);
    if (CDocOb* parent = GetParent()) parent->Notify(NC_STRUCTURE, notify_arg(static_cast<CUG*>(this)));
    RefreshDisplay();
}

void CControl::OnPlugValueChanged(CPlug2* pin) {
    CUG::OnPlugValueChanged(pin);
    // A setting may shape the values ("Appearance", the range, "Ignore
    // Program Change").
    SendValuesToEngine();
    const std::string name = pin->GetName();
    if (name == "Appearance" || name == "Show Readout" || name == "Show Title On Panel") {
        if (CDocOb* parent = GetParent()) parent->Notify(NC_STRUCTURE, notify_arg(static_cast<CUG*>(this)));
        RefreshDisplay();
    } else if (name == kMidiControllerId) {
        generic_parameter::Notify(NC_MIDI_CONTROLLER, 0);
    } else if (name == kMidiNrpn) {
        generic_parameter::Notify(NC_NRPN, 0);
    }
}

void CControl::OnPlugDisconnected(CPlug2* pin) {
    // The base hears of it only when an output pin has lost its last wire: one that had two and
    // keeps one is not reported.
    if (pin->GetDirection() != DR_IN && pin->wires().empty()) CUG::OnPlugDisconnected(pin);
}

void CControl::OnWireAdded(CLine2* wire) {
    CPlug2* own = wire->from();
    CPlug2* input = wire->to();
    // The new wire is already counted, so a size of 1 means the first one. A second wire from the
    // same pin leaves name, range and values alone.
    if (!own || !input || own->owner() != this || own->wires().size() != 1 || own->GetDatatype() == DT_MIDI) return;
    CPlug2* defining = input->Resolve();
    if (!defining || defining->owner() == this) return;
    SetName(input->GetName());
    SetHint("");
    // The range comes before the value, so that SetAllPatchesText below holds the value to the
    // limits just adopted.
    SetRange(defining->GetRange());
    SetFileType(defining->GetFileExtension());
    RefreshDisplay();
    const std::string value = input->GetValueText();
    if (!value.empty()) SetAllPatchesText(value);
    // Setting the pin to "1" makes GetPatchCount return 1, so entry 0, filled just above, serves
    // every program.
    if (defining->GetFlags() & IO_ONE_VALUE_ALL_PROGRAMS)
        if (CPlug2* ignore = FindPlug(kIgnoreProgramChange)) ignore->SetValueText("1");
}

// ---- MIDI assignments ----------------------------------------------------------------

int CControl::find_number_parameter(const std::string& name) {
    generic_parameter* p = FindParameter(name, false);
    return p ? text_to_int(p->GetValueText(), 10) : -1;
}

void CControl::set_number_parameter(const std::string& name, int value, int32_t code) {
    generic_parameter* p = FindParameter(name, false);
    if (!p) return;
    // Written before the notice, so a listener that asks for the number gets the new one. Without
    // the parameter there is no notice either.
    p->SetValueText(int_to_text(value));
    generic_parameter::Notify(code, 0);
}

int CControl::GetMidiController() { return find_number_parameter(kMidiControllerId); }
int CControl::GetNrpn() { return find_number_parameter(kMidiNrpn); }
void CControl::SetMidiController(int controller) {
    set_number_parameter(kMidiControllerId, controller, NC_MIDI_CONTROLLER);
}
void CControl::SetNrpn(int nrpn) { set_number_parameter(kMidiNrpn, nrpn, NC_NRPN); }

// ---- loading -------------------------------------------------------------------------

void CControl::read_values(CArchive& ar, int32_t count) {
    const auto n = static_cast<uint32_t>(std::max(count, 0));
    switch (datatype_) {
        case DT_ENUM:
            // The product is formed in 64 bits: 536870912 doubles need 4294967296 bytes, which
            // would wrap to 0 in 32 bits and pass the check.
            ar.RequireBytes(uint64_t{n} * 4);
            for (uint32_t i = 0; i < n; ++i) {
                // Read even when the table has no place for it, as the archive must stand at the
                // next field afterwards.
                const int32_t v = ar.ReadInt();
                if (i < ints_.size()) ints_[i] = v;
            }
            break;
        case DT_DOUBLE:
            ar.RequireBytes(uint64_t{n} * 8);
            for (uint32_t i = 0; i < n; ++i) {
                const double v = ar.ReadDouble();
                if (i < doubles_.size()) doubles_[i] = v;
            }
            break;
        case DT_TEXT: {
            std::vector<std::string> stored;
            read_string_array(ar, stored);
            for (size_t i = 0; i < stored.size() && i < texts_.size(); ++i) texts_[i] = stored[i];
            break;
        }
        default: break;
    }
}

void CControl::Serialize(CArchive& ar) {
    CUG::Serialize(ar);
    // The reads follow the stored order, so a wrong version test shifts all that comes after it.
    // Version 50 has the count and values but no parameter id or hint; version 18 goes from the
    // module part straight to the rectangle.
    const int32_t v = get_load_version();
    if (v > 18) {
        if (v > 83) parameter_id_ = ar.ReadInt();
        const int32_t count = ar.ReadInt();
        read_values(ar, count);
        fill_after_load_ = count == 1 && table_size_ > 1 ? 1 : 0;
    }
    panel_rect_ = ar.ReadRect();
    if (v > 60) hint_ = ar.ReadString();
}

// read_values stores the numbers raw; they are brought into range here, before the fill, so that
// the value copied from program 0 is already a held one.
void CControl::AfterLoad() {
    CUG::AfterLoad();
    // Stored values play within the control's range.
    for (double& v : doubles_) v = HoldValue(v);
    for (int32_t& v : ints_) v = HoldIntValue(v);
    if (!fill_after_load_) return;
    if (datatype_ == DT_TEXT && texts_.size() < static_cast<size_t>(table_size_))
        texts_.resize(static_cast<size_t>(table_size_));
    control_fill_patches(0, 1, table_size_ - 1);
}
