/*
 * Keeps a native drop-down list in step with an enum parameter. The method fill copies the
 * parameter's list into items_ and the window, and select_value then marks the entry that has the
 * wanted value. A user's choice arrives at OnChildNotify, which reads the index from the window
 * and hands it to OnUserSelected, and that writes the entry's value to the parameter.
 */
#include "gui/widgets/my_combobox.h"

#include "common/it_enum_list.h"
#include "gui/widgets/widget_window.h"
#include "platform/control_messages.h"

namespace {
// Extra height for the opened list, since the height given to a drop-down combo box includes its
// list part.
constexpr int32_t kListRoom = 100;
}

CMyCombobox::CMyCombobox(const KvRect& rect) {
    SetFlags(VF_FILL_WIDTH, true);
    if (!rect.IsEmpty()) CVisualOb::SetRect(rect);
}

CMyCombobox::~CMyCombobox() {
    Close();
    // Removes only a registration made by ListenToParameter, so the parameter keeps no pointer to
    // a destroyed combo box.
    if (listening_ && GetParameter()) GetParameter()->RemoveListener(this);
}

void CMyCombobox::ListenToParameter() {
    // Registers at most once, so the single removal in the destructor is enough.
    if (!GetParameter() || listening_) return;
    GetParameter()->AddListener(this);
    listening_ = true;
}

void CMyCombobox::fill() {
    items_.clear();
    Send(ctl::CB_RESETCONTENT);
    generic_parameter* p = GetParameter();
    if (!p) return;
    it_enum_list it(p->GetListText());
    for (it.First(); !it.IsDone(); it.Next()) {
        const enum_entry& e = it.CurrentItem();
        items_.push_back(e);
        // Open asks for no sorting, so an entry has the same index in the window as in items_,
        // which OnUserSelected relies on.
        const intptr_t index = Send(ctl::CB_ADDSTRING, 0, reinterpret_cast<intptr_t>(e.text.c_str()));
        Send(ctl::CB_SETITEMDATA, static_cast<uintptr_t>(index), e.value);
    }
}

void CMyCombobox::select_value(int32_t value) {
    // An empty list gives -1, which clears the window's selection. With the values 2, 5, 7, a
    // wanted 5 selects index 1 and a wanted 3 selects index 0; among duplicates the first wins.
    selected_ = items_.empty() ? -1 : 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].value != value) continue;
        selected_ = static_cast<int32_t>(i);
        break;
    }
    Send(ctl::CB_SETCURSEL, static_cast<uintptr_t>(selected_));
}

void CMyCombobox::OnValueChanged() {
    if (generic_parameter* p = GetParameter()) select_value(enum_list_number(p->GetValueText()));
}

void CMyCombobox::OnListChanged() {
    // The value must be saved before fill discards the old items. The selection then follows the
    // value, not the index: if value 5 moves from index 1 to 3, selected_ becomes 3. With nothing
    // selected, 0 is looked up.
    const bool had = selected_ >= 0 && selected_ < static_cast<int32_t>(items_.size());
    const int32_t value = had ? items_[static_cast<size_t>(selected_)].value : 0;
    fill();
    select_value(value);
}

void CMyCombobox::OnUserSelected(int32_t index) {
    // The window reports -1 when nothing is selected, and that is dropped here.
    if (index < 0 || index >= static_cast<int32_t>(items_.size())) return;
    selected_ = index;
    if (generic_parameter* p = GetParameter()) p->SetValueText(std::to_string(items_[static_cast<size_t>(index)].value));
}

void CMyCombobox::Open() {
    const uint32_t style = KV_WS_CHILD | KV_WS_VISIBLE | KV_WS_CLIPSIBLINGS | ctl::WS_TABSTOP | KV_WS_VSCROLL |
                           ctl::CBS_DROPDOWNLIST;
    const bool made = create_widget_window(*this, *this, ctl::kComboBoxClass, style, 33, kListRoom);
    if (GetParameter()) {
        // The items must be in place before the value is selected, or there would be nothing to
        // match.
        fill();
        OnValueChanged();
        SetFlags(VF_TOOLTIP, true);
    }
    if (made) EnableToolTips(true);
    CVisualOb::Open();
}

void CMyCombobox::SetRect(const KvRect& rect) {
    CVisualOb::SetRect(rect);
    if (!IsWindow()) return;
    KvRect r = GetRectInWindow();
    // Moving sets the full height, so the room for the list has to be added again each time.
    r.bottom += kListRoom;
    MoveSize(r);
    InvalidateRect(nullptr, true);
}

KvSize CMyCombobox::GetPreferredSize() {
    const KvSize c = control_edit_char_size(*this);
    // Three characters of 7 by 13 with an edge of 2 give 21 by 21.
    return {width_chars_ * c.cx, c.cy + 4 * EdgeHeight()};
}

std::string CMyCombobox::GetToolTipText() {
    generic_parameter* p = GetParameter();
    return p ? p->GetHelpText() : std::string();
}

bool CMyCombobox::OnChildNotify(uint32_t message, uintptr_t wparam, intptr_t, intptr_t& result) {
    if (message != KV_WM_COMMAND || ((wparam >> 16) & 0xFFFF) != ctl::CBN_SELCHANGE) return false;
    OnUserSelected(static_cast<int32_t>(Send(ctl::CB_GETCURSEL)));
    result = 0;
    return true;
}

intptr_t CMyCombobox::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    RelayToolTip(message, wparam, lparam);
    switch (message) {
        case KV_WM_LBUTTONDOWN: {
            // Takes the focus before the default handler runs, as that handler drops the list
            // down.
            TakeWin32Focus();
            const intptr_t r = CWnd::WindowProc(message, wparam, lparam);
            if (GetParent()) GetParent()->OnChildActivated(this);
            return r;
        }
        case KV_WM_CHAR:
            HandleTabKey(static_cast<uint32_t>(wparam));
            break;
        default: break;
    }
    return CWnd::WindowProc(message, wparam, lparam);
}
