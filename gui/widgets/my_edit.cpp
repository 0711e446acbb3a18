/*
 * Keeps a parameter's value, the text in the window and shown_ in step. Changes from the parameter
 * pass through OnValueChanged to show(); typing only sets modified_, and OnFocusLost then carries
 * the text back with SetValueText. Each path that puts a new text into the edit also clears
 * modified_, so a text set by the program is not written back as if it had been typed. Without a
 * window the same methods work on shown_ alone.
 */
#include "gui/widgets/my_edit.h"

#include "common/conversions.h"
#include "common/enum_list.h"
#include "document/generic_parameter.h"
#include "document/pin_types.h"
#include "gui/visual_state.h"
#include "gui/widgets/widget_window.h"
#include "platform/control_messages.h"

namespace {
constexpr uint32_t kTab = 9, kEnter = 13;

// A number as the parameter shows it; any other value as its text.
std::string edit_text(generic_parameter& p) {
    const int32_t datatype = p.GetDatatype();
    return datatype == DT_DOUBLE || datatype == DT_FLOAT ? p.GetDisplayText() : p.GetValueText();
}
}  // namespace

CMyEdit::CMyEdit(int32_t datatype, int32_t width_chars) : CMyEdit(KvRect{}, datatype, width_chars) {}

CMyEdit::CMyEdit(const KvRect& rect, int32_t datatype, int32_t width_chars)
    : width_chars_(width_chars), datatype_(datatype) {
    SetFlags(datatype == DT_TEXT ? VF_FILL_WIDTH : VF_CENTRE, true);
    if (!rect.IsEmpty()) CVisualOb::SetRect(rect);
}

CMyEdit::~CMyEdit() { Close(); }

void CMyEdit::SetParameter(generic_parameter* parameter) {
    SetFlags(VF_TOOLTIP, true);
    ParamWatcher::SetParameter(parameter);
    // GetPreferredSize sizes the edit by this type. A null parameter leaves the last known one in
    // place.
    if (parameter) datatype_ = parameter->GetDatatype();
}

void CMyEdit::show(const std::string& text) {
    // A window that shows the text already (nothing typed since) is left
    // alone: a panel catching up with a load sets only what changed.
    const bool showing = IsWindow() && !modified_ && text == shown_;
    // Set before SetText, because an edit control reports EN_CHANGE for a text set by the program
    // too: OnChildNotify must find the window text equal to shown_, or it would take the change
    // for typing.
    shown_ = text;
    if (IsWindow() && !showing) SetText(text);
}

void CMyEdit::OnValueChanged() {
    if (generic_parameter* p = GetParameter()) show(edit_text(*p));
    // Cleared only after show(), which needs the old flag to see that typed text has to be
    // replaced.
    modified_ = false;
}

void CMyEdit::OnEnableChanged() {
    generic_parameter* p = GetParameter();
    SetReadOnly(p && !p->IsValueEditable());
}

void CMyEdit::SetReadOnly(bool read_only) {
    // The control keeps a read-only state of its own; the flag repeats it for OnTypedChar, which
    // must not count characters the control refuses.
    SetFlags(VF_INPUT_DISABLED, read_only);
    Send(ctl::EM_SETREADONLY, read_only ? 1 : 0);
}

void CMyEdit::Open() {
    // ES_AUTOHSCROLL lets a text grow past the right edge; without it the control takes only what
    // fits in the box.
    uint32_t style = KV_WS_CHILD | KV_WS_VISIBLE | KV_WS_CLIPSIBLINGS | ctl::WS_BORDER | ctl::WS_TABSTOP |
                     ctl::ES_AUTOHSCROLL;
    if (HasFlag(VF_INPUT_DISABLED)) style |= ctl::ES_READONLY;
    if (create_widget_window(*this, *this, ctl::kEditClass, style, 1)) {
        Send(ctl::EM_SETMARGINS, ctl::EC_LEFTMARGIN | ctl::EC_RIGHTMARGIN, ctl::make_lparam(1, 1));
        EnableToolTips(true);
    }
    OnEnableChanged();
    // The new window shows nothing yet.
    shown_.clear();
    modified_ = false;
    if (generic_parameter* p = GetParameter()) show(edit_text(*p));
    CVisualOb::Open();
}

// With characters 7 pixels wide and width_chars_ at -1, a text edit asks for 6 * 7 + 2 = 44 pixels
// and any other for 4 * 7 + 2 = 30.
KvSize CMyEdit::GetPreferredSize() {
    const KvSize c = control_edit_char_size(*this);
    const int32_t chars = width_chars_ >= 0 ? width_chars_ : (datatype_ == DT_TEXT ? 6 : 4);
    return {chars * c.cx + 2, c.cy};
}

std::string CMyEdit::GetToolTipText() {
    generic_parameter* p = GetParameter();
    return p ? p->GetHelpText() : std::string();
}

// An edit with a window gets OnFocusLost from WM_KILLFOCUS in WindowProc, so only a window-less
// one is committed here.
void CMyEdit::OnKillFocus() {
    if (!IsWindow()) OnFocusLost();
    CWndOb::OnKillFocus();
}

void CMyEdit::OnFocusGained() {
    visual_state().focus = this;
    // Selects the whole text, so that the next character typed replaces it.
    Send(ctl::EM_SETSEL, 0, -1);
    Send(ctl::EM_SCROLLCARET);
}

void CMyEdit::OnFocusLost() {
    // Clears only its own entry; another edit that has put itself there in the meantime stays.
    if (visual_state().focus == this) visual_state().focus = nullptr;
    if (IsWindow()) shown_ = GetText();
    generic_parameter* p = GetParameter();
    if (modified_ && p) p->SetValueText(shown_);
    modified_ = false;
}

bool CMyEdit::OnTypedChar(uint32_t character) {
    HandleTabKey(character);
    if (character == kTab || character == kEnter) return false;
    // Set before the control has handled the character, so Backspace in an empty box counts as
    // typing too.
    if (!HasFlag(VF_INPUT_DISABLED)) modified_ = true;
    return true;
}

// Does not ask modified_, since the up-down control changes the text without a key being typed
// here.
void CMyEdit::CommitText() {
    if (IsWindow()) shown_ = GetText();
    if (generic_parameter* p = GetParameter()) p->SetValueText(shown_);
}

// Changes the display only: the parameter is not written, neither now nor when the focus goes.
void CMyEdit::SetTextValue(const std::string& text) {
    show(text);
    modified_ = false;
}

void CMyEdit::SetInt(int32_t value) { SetTextValue(std::to_string(value)); }

void CMyEdit::SetFloat(double value) { SetTextValue(double_to_fixed_text(value, 3)); }

std::string CMyEdit::GetTextValue() {
    if (IsWindow()) shown_ = GetText();
    return shown_;
}

int32_t CMyEdit::GetInt() { return enum_list_number(GetTextValue()); }

bool CMyEdit::OnChildNotify(uint32_t message, uintptr_t wparam, intptr_t, intptr_t& result) {
    if (message == KV_WM_COMMAND && ((wparam >> 16) & 0xFFFF) == ctl::EN_CHANGE) {
        // Catches changes that send no WM_CHAR, such as a paste from the context menu.
        if (GetText() != shown_) modified_ = true;
        result = 0;
        return true;
    }
    return false;
}

intptr_t CMyEdit::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    RelayToolTip(message, wparam, lparam);
    switch (message) {
        case KV_WM_CHAR:
            if (!OnTypedChar(static_cast<uint32_t>(wparam))) return 0;
            break;
        case ctl::WM_SETFOCUS: {
            // The control handles the focus first, so that its own handling cannot undo the
            // selection made in OnFocusGained.
            const intptr_t r = CWnd::WindowProc(message, wparam, lparam);
            OnFocusGained();
            return r;
        }
        case ctl::WM_KILLFOCUS: {
            const intptr_t r = CWnd::WindowProc(message, wparam, lparam);
            OnFocusLost();
            return r;
        }
        case KV_WM_LBUTTONDOWN: {
            const intptr_t r = CWnd::WindowProc(message, wparam, lparam);
            if (GetParent()) GetParent()->OnChildActivated(this);
            return r;
        }
        default: break;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}
