#pragma once
// The modeless dialogs open on the GUI thread, each owned by a window of an
// editor view. A view that closes ends the dialogs it owns; a dialog that
// ended is deleted at the next visit of the list (never from inside its own
// window procedure).
#include <memory>

class CDialog;

namespace modeless_dialogs {

// Makes the dialog's window and keeps the dialog; false (and the dialog
// deleted) when it cannot be made.
bool Open(std::unique_ptr<CDialog> dialog);
// Ends and deletes every dialog whose owner is that window.
void CloseOwnedBy(void* owner_window);
// The dialogs that are still open.
int OpenCount();
// The first open dialog of that template, or null (tests and scripted hosts).
CDialog* Find(int template_id);

}  // namespace modeless_dialogs
