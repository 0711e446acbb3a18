#pragma once
// Dialogs made from templates in the library's own resources. A dialog runs
// either modally on the calling thread (DoModal: a message loop of its own
// until the dialog ends) or modeless (Create: the thread's own message loop
// drives it; keyboard navigation still works because the layer hands the
// dialog's messages to the dialog manager before they are dispatched).
// Neither form disables the owner window, so the panel behind stays usable.
//
// Natively there are no dialogs: Create fails and DoModal answers -1.
#include <cstdint>
#include <string>

// Control notification codes of the portable code.
enum : uint32_t { KV_BN_CLICKED = 0, KV_EN_KILLFOCUS = 0x0200u };
// Command ids of the standard buttons.
enum : uint32_t { KV_IDOK = 1, KV_IDCANCEL = 2 };

class CDialog {
public:
    CDialog(int32_t template_id, void* parent_hwnd);
    // Destroys the dialog's window when it still exists.
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Modeless, owned by the parent window; false when it cannot be made.
    bool Create();
    // Runs modally on the calling thread; the result given to EndDialog, or
    // -1 when the dialog cannot be made.
    intptr_t DoModal();
    // Ends the dialog: a modal one leaves its loop, a modeless one is
    // destroyed.
    void EndDialog(intptr_t result);
    // From any thread: asks the dialog to close as its Cancel would.
    void PostClose();
    // Destroys the window now (modeless dialogs).
    void DestroyWindow();

    void* GetSafeHwnd() const { return hwnd_; }
    bool IsWindow() const { return hwnd_ != nullptr; }
    bool ended() const { return ended_; }
    intptr_t result() const { return result_; }
    int32_t template_id() const { return template_id_; }
    void* owner_window() const { return parent_; }

    // ---- controls
    void* GetItem(int32_t id) const;
    std::string GetItemText(int32_t id) const;
    void SetItemText(int32_t id, const std::string& text);
    void FocusItem(int32_t id);
    // An up-down control's range.
    void SetUpDownRange(int32_t id, int32_t lower, int32_t upper);
    // Sends a command as the control would (tests and scripted hosts).
    void SendCommand(uint32_t id, uint32_t code = KV_BN_CLICKED);

    // ---- handlers (dialog thread)
    virtual bool OnInitDialog() { return true; }
    virtual void OnOK() { EndDialog(KV_IDOK); }
    virtual void OnCancel() { EndDialog(KV_IDCANCEL); }
    // Other commands; true when handled.
    virtual bool OnCommand(uint32_t id, uint32_t code) { return false; }
    // After the window is gone.
    virtual void OnDestroyed() {}

private:
    friend struct DialogAccess;
    int32_t template_id_;
    void* parent_;
    void* hwnd_ = nullptr;
    bool modal_ = false;
    bool ended_ = false;
    intptr_t result_ = -1;
};

// The number of dialog windows of ours that exist in the process.
int live_dialog_count();
