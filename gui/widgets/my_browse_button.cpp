/*
 * Runs a bitmap button that lets the user pick a file for its parameter. Open creates the native
 * window, whose draw and click notifications arrive at OnChildNotify; that paints the bitmap or
 * calls OnClicked. A chosen name is written to the parameter, and OnValueChanged refreshes the
 * cached name from there.
 */
#include "gui/widgets/my_browse_button.h"

#include "document/programs/fx_file.h"
#include "gui/widgets/widget_window.h"
#include "platform/control_messages.h"

namespace {
constexpr const char* kBitmap = "IDB_BROWSE_BTNU";
}

CMyBrowseButton::CMyBrowseButton(CVisualOb*) {}

// Closes while the whole object still exists; from a base destructor, virtual calls would no
// longer reach this class.
CMyBrowseButton::~CMyBrowseButton() { Close(); }

void CMyBrowseButton::SetParameter(generic_parameter* parameter) {
    ParamWatcher::SetParameter(parameter);
    // Unbinding with null keeps the last extension.
    if (parameter) extension_ = parameter->GetFileExtension();
}

void CMyBrowseButton::OnValueChanged() {
    if (generic_parameter* p = GetParameter()) file_name_ = p->GetValueText();
}

void CMyBrowseButton::Open() {
    const uint32_t style = KV_WS_CHILD | KV_WS_VISIBLE | KV_WS_CLIPSIBLINGS | ctl::WS_TABSTOP | ctl::BS_OWNERDRAW;
    create_widget_window(*this, *this, ctl::kButtonClass, style, 1);
    // Fetches the name now, so the dialog can start from it even if the value never changes after
    // opening.
    OnValueChanged();
    CVisualOb::Open();
}

void CMyBrowseButton::OnClicked() {
    if (GetParent()) GetParent()->OnChildActivated(this);
    FxFileServices* files = fx_file_services();
    if (!files) return;
    // A copy, so that file_name_ keeps following the parameter and a cancelled dialog leaves it as
    // it was.
    std::string name = file_name_;
    if (files->BrowseForFile(name, extension_, true) != 1) return;
    if (generic_parameter* p = GetParameter()) p->SetValueText(name);
}

bool CMyBrowseButton::OnChildNotify(uint32_t message, uintptr_t wparam, intptr_t lparam, intptr_t& result) {
    if (message == ctl::WM_DRAWITEM) {
        result = DrawResourceBitmapItem(lparam, kBitmap) ? 1 : 0;
        return true;
    }
    // The high word of wparam holds the notification code.
    if (message == KV_WM_COMMAND && ((wparam >> 16) & 0xFFFF) == ctl::BN_CLICKED) {
        OnClicked();
        result = 0;
        return true;
    }
    return false;
}

intptr_t CMyBrowseButton::WindowProc(uint32_t message, uintptr_t wparam, intptr_t lparam) {
    return CWnd::WindowProc(message, wparam, lparam);
}
