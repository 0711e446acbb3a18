/*
 * Decides whether two pins may be joined and, if so, makes the wire. ConnectPins asks
 * connection_refusal first, which runs its tests in order and returns the message of the first one
 * that applies. Only an accepted pair reaches the container of the calling pin's owner, which
 * creates the wire while a running engine is stopped.
 */
#include "document/connection_rules.h"

#include "common/enum_list.h"
#include "document/cug.h"
#include "document/line.h"
#include "document/message_box.h"
#include "document/module_container.h"
#include "document/pin_types.h"
#include "document/plug.h"

namespace {

// MIDI and audio inputs take any number of wires: the engine sums them.
bool takes_one_wire_only(CPlug2& pin) {
    const int32_t type = pin.GetDatatype();
    return pin.GetDirection() == DR_IN && type != DT_MIDI && type != DT_FSAMPLE && !pin.wires().empty();
}

}  // namespace

bool lists_compatible(const std::string& a, const std::string& b) { return enum_lists_equal(a, b); }

std::optional<std::string> connection_refusal(CPlug2& a, CPlug2& b) {
    if (&a == &b) return std::string();
    const int32_t dir_a = a.GetDirection(), dir_b = b.GetDirection();
    if (dir_a == dir_b) return std::string("Can't connect same direction plugs (plugs on the left = Inputs, right = Outputs");
    // A DR_CONTAINER_IO pin on either side skips both type tests.
    if (dir_a != DR_CONTAINER_IO && dir_b != DR_CONTAINER_IO) {
        if (a.GetDatatype() != b.GetDatatype())
            return std::string("Can't connect different plug types (eg you can't connect a voltage p_to a filename)");
        if (((a.GetFlags() & IO_DOC_ONLY) != 0) != ((b.GetFlags() & IO_DOC_ONLY) != 0))
            return std::string("Can't connect different plug types");
    }
    if (!(a.GetFlags() & IO_DOC_ONLY) && (takes_one_wire_only(a) || takes_one_wire_only(b)))
        return std::string("This type of plug accepts only one input");
    // An enum output without wires takes any list; once wired, a new partner must offer the same
    // choices.
    if (dir_b == DR_OUT && b.GetDatatype() == DT_ENUM && !b.wires().empty() &&
        !lists_compatible(a.GetListText(), b.GetListText()))
        return std::string("The choices in this listbox are not compatible with that plug");
    if (dir_a == DR_OUT && a.GetDatatype() == DT_ENUM && !a.wires().empty()) {
        // Here the list of the pin already fed is compared, not the output's own; with no such pin
        // the comparison is with an empty text.
        CPlug2* fed = a.GetConnectedPlug();
        if (!lists_compatible(b.GetListText(), fed ? fed->GetListText() : std::string()))
            return std::string("This is the wrong type of listbox");
    }
    if (a.IsConnectedTo(&b)) return std::string("These two plugs are already connected");
    return std::nullopt;
}

CLine2* CPlug2::ConnectPins(CPlug2* other) {
    if (!other) return nullptr;
    if (const std::optional<std::string> refusal = connection_refusal(*this, *other)) {
        if (!refusal->empty()) show_message_box(*refusal);
        return nullptr;
    }
    ModuleContainer* box = owner() ? owner()->container() : nullptr;
    if (!box) return nullptr;
    owner()->SetDocumentModified();
    ApplicationLink* app = owner()->GetApplication();
    const bool was_running = app && app->IsEngineRunning();
    // The engine must not run while the document's wires change; it restarts only if it was
    // running before.
    if (was_running) app->StopSound();
    CLine2* wire = box->CreateWire(this, other);
    if (was_running) app->RestartSound();
    return wire;
}
