#include "gui/dialogs/modeless_dialogs.h"

#include <algorithm>
#include <vector>

#include "platform/dialog.h"

namespace {

struct Entry {
    std::unique_ptr<CDialog> dialog;
    void* owner;
};

// The dialogs open on this thread (a window belongs to the thread that made
// it; editors of other instances may run on threads of their own).
std::vector<Entry>& entries() {
    thread_local std::vector<Entry> list;
    return list;
}

// Deletes the dialogs whose windows are gone.
void sweep() {
    auto& list = entries();
    std::vector<std::unique_ptr<CDialog>> gone;
    for (Entry& e : list)
        if (!e.dialog->IsWindow()) gone.push_back(std::move(e.dialog));
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return !e.dialog; }), list.end());
}

}  // namespace

namespace modeless_dialogs {

bool Open(std::unique_ptr<CDialog> dialog) {
    sweep();
    if (!dialog) return false;
    void* owner = dialog->owner_window();
    if (!dialog->Create()) return false;
    entries().push_back({std::move(dialog), owner});
    return true;
}

void CloseOwnedBy(void* owner_window) {
    sweep();
    for (Entry& e : entries())
        if (e.owner == owner_window) e.dialog->DestroyWindow();
    sweep();
}

int OpenCount() {
    sweep();
    return static_cast<int>(entries().size());
}

CDialog* Find(int template_id) {
    sweep();
    for (Entry& e : entries())
        if (e.dialog->template_id() == template_id) return e.dialog.get();
    return nullptr;
}

}  // namespace modeless_dialogs
