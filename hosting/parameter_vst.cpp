#include "hosting/parameter_vst.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/conversions.h"
#include "document/pin_types.h"
#include "hosting/ctl_vst_plugin.h"

namespace {

float clamp01(float x) {
    if (!(x >= 0.0f)) return 0.0f;  // NaN too
    return x > 1.0f ? 1.0f : x;
}

}  // namespace

parameter_vst::parameter_vst(Ctl_VST_Plugin* owner, int32_t index) : owner_(owner), index_(index) {}

bool parameter_vst::IsAutomatable() { return owner_->wrapper().canBeAutomated(index_); }

void parameter_vst::SetMidiController(int controller) {
    controller_.store(controller, std::memory_order_relaxed);
    owner_->PostControllerMapChange();
}

float parameter_vst::get_normalised() { return owner_->wrapper().getParameter(index_); }

void parameter_vst::set_normalised(float x) {
    owner_->wrapper().setParameter(index_, clamp01(x));
    notify_value_changed();
}

std::string parameter_vst::GetUnitText() { return owner_->wrapper().getParameterLabel(index_); }

std::string parameter_vst::GetValueText() {
    return double_to_text(static_cast<double>(get_normalised()));
}

std::string parameter_vst::GetDisplayText() { return owner_->wrapper().getParameterDisplay(index_); }

void parameter_vst::SetValueText(const std::string& text) {
    owner_->wrapper().setParameter(index_, clamp01(static_cast<float>(text_to_double(text))));
}

std::string parameter_vst::GetName() { return owner_->wrapper().getParameterName(index_); }

int32_t parameter_vst::GetDatatype() { return DT_KNOB; }

void parameter_vst::ApplyMidiValue() {
    owner_->wrapper().setParameter(index_, clamp01(static_cast<float>(midi_value_) / 16256.0f));
    changed_.store(1);
}

// ---- program entries ----------------------------------------------------------------------------

parameter_vst_xtra::parameter_vst_xtra(Ctl_VST_Plugin* owner, int32_t kind) : parameter_vst(owner, kind) {}

float parameter_vst_xtra::get_normalised() {
    if (index_ != kProgram) return 0.0f;
    const int32_t last = owner_->GetProgramCount() - 1;
    return last > 0 ? static_cast<float>(owner_->GetProgram()) / static_cast<float>(last) : 0.0f;
}

void parameter_vst_xtra::set_normalised(float x) {
    if (index_ != kProgram) return;
    const int32_t last = owner_->GetProgramCount() - 1;
    if (last < 0) return;
    owner_->SetProgram(static_cast<int32_t>(std::lround(clamp01(x) * static_cast<float>(last))));
    notify_value_changed();
}

std::string parameter_vst_xtra::GetValueText() {
    if (index_ == kProgram) return std::to_string(owner_->GetProgram());
    return owner_->GetCurrentProgramName();
}

void parameter_vst_xtra::SetValueText(const std::string& text) {
    if (index_ == kProgram) {
        const long p = std::strtol(text.c_str(), nullptr, 10);
        if (p >= 0 && p < owner_->GetProgramCount()) owner_->SetProgram(static_cast<int32_t>(p));
        return;
    }
    owner_->SetCurrentProgramName(text);
}

std::string parameter_vst_xtra::GetName() { return index_ == kProgram ? "Program" : "Program Name"; }

int32_t parameter_vst_xtra::GetDatatype() { return index_ == kProgram ? DT_ENUM : DT_TEXT; }

std::string parameter_vst_xtra::GetListText() {
    return index_ == kProgramName ? vst_program_name_list(*owner_) : std::string();
}

int32_t parameter_vst_xtra::get_maximum() { return owner_->GetProgramCount() - 1; }

std::string vst_program_name_list(const Ctl_VST_Plugin& owner) {
    const VST_Wrapper& w = owner.wrapper();
    const int32_t m = w.getNumPrograms();
    if (m <= 0) return {};
    // The list's separators cannot stand inside a name.
    auto escaped = [](std::string s) {
        for (char& c : s)
            if (c == ',' || c == '=') c = ' ';
        return s;
    };
    std::string list = escaped(w.getProgramNameAt(0));
    if (!list.empty()) list += "=0";
    for (int32_t i = 1; i < m; ++i) list += "," + escaped(w.getProgramNameAt(i));
    return list;
}
