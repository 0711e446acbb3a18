/*
 * Draws a wire by turning the positions of its two pins into a polyline. Opening the visual or
 * moving the wire recomputes the points; colour is chosen afresh at each paint from the wire's and
 * modules' state. The wire pointer is dropped when the wire goes away, after which routing and
 * drawing do nothing.
 */
#include "gui/line_wnd.h"

#include "document/cug.h"
#include "document/line.h"
#include "document/plug.h"

CLineWnd::CLineWnd(CLine2* wire) : wire_(wire) {
    SetDocOb(wire);
    set_width(2);
    SetFlags(VF_SELECTABLE | VF_OWNED, true);
}

CLineWnd::~CLineWnd() { Close(); }

void CLineWnd::Route() {
    if (!wire_ || !wire_->from() || !wire_->to()) return;
    const KvRect r = GetRect();
    // Pin positions share the space of this visual's rectangle; subtracting its corner makes them
    // relative, and FitToPoints adds the corner back.
    const KvPoint a = wire_->from()->GetPosition(), b = wire_->to()->GetPosition();
    const KvPoint from{a.x - r.left, a.y - r.top}, to{b.x - r.left, b.y - r.top};
    Start(from.x, from.y);
    // With x from 100 to 130 the line runs straight. From 100 to 110 there is too little room, so
    // it goes out to 110, back to 100 and then into the pin at 110.
    if (from.x < to.x - 20) {
        AddPoint(to.x, to.y);
    } else {
        AddPoint(from.x + 10, from.y);
        AddPoint(to.x - 10, to.y);
        AddPoint(to.x, to.y);
    }
    FitToPoints();
}

void CLineWnd::Open() {
    listen_to_document();
    Route();
    // Route has already fitted the rectangle, so MultiLine::Open and its second fit are skipped.
    CPaintObject::Open();
}

void CLineWnd::Notify(Notifier* source, int32_t code, intptr_t arg) {
    if (code == NC_RECT && wire_ && source == static_cast<Notifier*>(wire_)) {
        // A closed wire can ignore the move because Open routes again.
        if (IsOpen()) Route();
        return;
    }
    if (code == NC_GOING_AWAY && wire_ && source == static_cast<Notifier*>(wire_)) wire_ = nullptr;
    MultiLine::Notify(source, code, arg);
}

void CLineWnd::DrawSelf(CDC& dc) {
    if (!wire_) return;
    if (wire_->highlighted()) {
        // Colours are in Windows order, blue-green-red, so this is red.
        set_colour(0x0000FF);
    } else if (CPlug2* out = wire_->from()) {
        const bool selected = (out->owner() && out->owner()->IsSelected()) ||
                              (wire_->to() && wire_->to()->owner() && wire_->to()->owner()->IsSelected());
        set_colour(CPlug2::GetTypeColour(out->GetDatatype(), selected));
    }
    MultiLine::DrawSelf(dc);
}
