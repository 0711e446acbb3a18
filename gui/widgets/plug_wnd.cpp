/*
 * Shows a pin's name as a label and tells the pin where its wires attach. It listens to the pin
 * from the constructor on, until the label is destroyed or the pin announces that it is going;
 * pin_ is null from then on and is tested before use. Notify also takes requests to report the
 * position, to alert the wires and to change the text colour.
 */
#include "gui/widgets/plug_wnd.h"

#include "document/pin_types.h"
#include "document/plug.h"
#include "gui/my_view.h"

namespace {
constexpr int32_t kCodeColour = '$';
}  // namespace

CPlugWnd::CPlugWnd(CPlug2* pin) : CMyTextLabel("", {}, true), pin_(pin) {
    if (pin_) pin_->AddListener(this);
    SetFontCategory("plug");
    SetFlags(VF_TOOLTIP | VF_MENU_UP | VF_OWNED, true);
    SetFlags(VF_HIT_CHILDREN_MENU_UP, false);
    if (pin_) SetText(pin_->GetName());
}

CPlugWnd::~CPlugWnd() {
    if (pin_) pin_->RemoveListener(this);
    pin_ = nullptr;
    Close();
}

void CPlugWnd::Open() {
    if (pin_) {
        SetRightAligned(pin_->GetDirection() == DR_OUT);
        SetTransparent(true);
        SetTextColor(CPlug2::GetTypeColour(pin_->GetDatatype(), false));
        SetText(pin_->GetName());
    }
    CMyTextLabel::Open();
    if (pin_ && (pin_->GetFlags() & IO_DOC_ONLY)) {
        // Replaces the transparent background chosen above, so that these pins stand out.
        SetBackColor(0xC9BCA7);
        SetTransparent(false);
    }
}

KvPoint CPlugWnd::ConnectionPoint() {
    const KvRect r = GetRect();
    const bool output = pin_ && pin_->GetDirection() == DR_OUT;
    // Just outside the label at half its height: a label 50 by 13 gives (51, 6) for an output and
    // (-1, 6) for an input.
    const KvPoint local{output ? r.Width() + 1 : -1, r.Height() / 2};
    CVisualOb* view = GetParent();
    while (view && !dynamic_cast<CMyView*>(view)) view = view->GetParent();
    return MapPointTo(view, local);
}

void CPlugWnd::Notify(Notifier* source, int32_t code, intptr_t arg) {
    const bool from_pin = pin_ && source == static_cast<Notifier*>(pin_);
    if (from_pin && code == NC_GOING_AWAY) {
        // With pin_ cleared, the destructor does not call RemoveListener on a pin that has gone.
        pin_ = nullptr;
        return;
    }
    if (code == kCodeColour) {
        SetTextColor(static_cast<uint32_t>(arg));
        InvalidateAll();
    } else if (code == kCodePosition) {
        if (pin_) {
            const KvPoint p = ConnectionPoint();
            pin_->SetPosition(p.x, p.y);
        }
    } else if (code == kCodeWires) {
        if (pin_) pin_->NotifyWires(NC_SELECTION, 0);
    } else {
        CMyTextLabel::Notify(source, code, arg);
    }
}

std::string CPlugWnd::GetToolTipText() {
    if (!pin_) return {};
    const std::string help = pin_->GetHelpText();
    const size_t dot = help.find('.');
    // Shows the help up to its first dot: "Input level. In volts." becomes "Input level". A text
    // without a dot, or with one at the very start, is shown whole.
    return dot == std::string::npos || dot == 0 ? help : help.substr(0, dot);
}
