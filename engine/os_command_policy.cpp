#include "engine/os_command_policy.h"

#include "document/container.h"
#include "document/control.h"
#include "document/cug.h"
#include "document/patch_document.h"
#include "document/plug.h"

namespace {
// The patch whose controls the host sees (and chunks store): the document's
// first container inside its top one.
CDocOb* exposed_patch(CUG* module) {
    auto* doc = dynamic_cast<CKelvortanDocBase*>(module->GetDocument());
    return doc ? doc->FirstSubContainer() : nullptr;
}
}  // namespace

bool os_command_fixed_text(CUG* module, std::string& text) {
    text.clear();
    CPlug2* pin = module ? module->FindPlug("Command") : nullptr;
    if (!pin) return false;
    if (pin->wires().empty()) {
        text = pin->GetValueText();
        return true;
    }
    CPlug2* far = pin->GetConnectedPlug();
    auto* control = far ? dynamic_cast<CControl*>(far->owner()) : nullptr;
    if (!control || control->GetPatchCount() > 1) return false;
    CDocOb* parent = control->GetParent();
    CDocOb* exposed = exposed_patch(module);
    // Without a document there is no host to change it; the exposed patch's
    // own controls are host parameters.
    if (exposed && (parent == exposed || !parent)) return false;
    text = control->GetValueText(0);
    return true;
}
