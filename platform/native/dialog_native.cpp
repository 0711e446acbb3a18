// Natively there are no dialogs: nothing is ever made or run.
#include "platform/dialog.h"
#include "platform/dialog_thread.h"

CDialog::CDialog(int32_t template_id, void* parent_hwnd) : template_id_(template_id), parent_(parent_hwnd) {}
CDialog::~CDialog() = default;
bool CDialog::Create() { return false; }
intptr_t CDialog::DoModal() { return -1; }
void CDialog::EndDialog(intptr_t result) {
    result_ = result;
    ended_ = true;
}
void CDialog::PostClose() {}
void CDialog::DestroyWindow() {}
void* CDialog::GetItem(int32_t) const { return nullptr; }
std::string CDialog::GetItemText(int32_t) const { return {}; }
void CDialog::SetItemText(int32_t, const std::string&) {}
void CDialog::FocusItem(int32_t) {}
void CDialog::SetUpDownRange(int32_t, int32_t, int32_t) {}
void CDialog::SendCommand(uint32_t, uint32_t) {}
int live_dialog_count() { return 0; }

struct DialogThread::State {};
DialogThread::~DialogThread() = default;
bool DialogThread::Start(Factory) { return false; }
bool DialogThread::running() const { return false; }
void DialogThread::Stop() {}
int DialogThread::live_count() { return 0; }
