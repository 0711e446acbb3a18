// Dialogs from the templates in our own module's resources, their modal
// loop, the keyboard hook that lets modeless dialogs navigate inside a
// host's message loop, and the worker thread that runs a dialog modally.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "platform/dialog.h"
#include "platform/dialog_thread.h"

namespace {

std::atomic<int> g_live_dialogs{0};

HWND hw(void* h) { return static_cast<HWND>(h); }

HINSTANCE own_module() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&g_live_dialogs), &module);
    return module;
}

// The modeless dialogs of this thread and the hook that offers their
// messages to the dialog manager.
struct ModelessDialogs {
    std::vector<HWND> windows;
    HHOOK hook = nullptr;
};
thread_local ModelessDialogs t_modeless;

LRESULT CALLBACK get_message_hook(int code, WPARAM wparam, LPARAM lparam) {
    if (code == HC_ACTION && wparam == PM_REMOVE) {
        auto* msg = reinterpret_cast<MSG*>(lparam);
        if (msg->message >= WM_KEYFIRST && msg->message <= WM_KEYLAST) {
            for (HWND d : t_modeless.windows) {
                if (msg->hwnd == d || IsChild(d, msg->hwnd)) {
                    if (IsDialogMessageA(d, msg)) {
                        msg->message = WM_NULL;
                        msg->wParam = 0;
                        msg->lParam = 0;
                    }
                    break;
                }
            }
        }
    }
    return CallNextHookEx(t_modeless.hook, code, wparam, lparam);
}

void add_modeless(HWND d) {
    t_modeless.windows.push_back(d);
    if (!t_modeless.hook)
        t_modeless.hook = SetWindowsHookExA(WH_GETMESSAGE, get_message_hook, nullptr, GetCurrentThreadId());
}

void remove_modeless(HWND d) {
    auto& w = t_modeless.windows;
    w.erase(std::remove(w.begin(), w.end(), d), w.end());
    if (w.empty() && t_modeless.hook) {
        UnhookWindowsHookEx(t_modeless.hook);
        t_modeless.hook = nullptr;
    }
}

}  // namespace

struct DialogAccess {
    static INT_PTR CALLBACK proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
        CDialog* d = nullptr;
        if (message == WM_INITDIALOG) {
            d = reinterpret_cast<CDialog*>(lparam);
            SetWindowLongPtrA(hwnd, DWLP_USER, static_cast<LONG_PTR>(lparam));
            d->hwnd_ = hwnd;
            ++g_live_dialogs;
            if (!d->modal_) add_modeless(hwnd);
            return d->OnInitDialog() ? TRUE : FALSE;
        }
        d = reinterpret_cast<CDialog*>(GetWindowLongPtrA(hwnd, DWLP_USER));
        if (!d) return FALSE;
        switch (message) {
            case WM_COMMAND: {
                const auto id = static_cast<uint32_t>(LOWORD(wparam));
                const auto code = static_cast<uint32_t>(HIWORD(wparam));
                if (id == IDOK && code == BN_CLICKED) {
                    d->OnOK();
                    return TRUE;
                }
                if (id == IDCANCEL) {
                    d->OnCancel();
                    return TRUE;
                }
                return d->OnCommand(id, code) ? TRUE : FALSE;
            }
            case WM_CLOSE: d->OnCancel(); return TRUE;
            case WM_NCDESTROY:
                SetWindowLongPtrA(hwnd, DWLP_USER, 0);
                if (!d->modal_) remove_modeless(hwnd);
                d->hwnd_ = nullptr;
                d->ended_ = true;
                --g_live_dialogs;
                d->OnDestroyed();
                return FALSE;
            default: return FALSE;
        }
    }

    static bool make(CDialog* d) {
        if (d->hwnd_) return true;
        d->ended_ = false;
        CreateDialogParamA(own_module(), MAKEINTRESOURCEA(d->template_id_), hw(d->parent_), &DialogAccess::proc,
                           reinterpret_cast<LPARAM>(d));
        // The templates carry no visible style: a dialog shows once it is made.
        if (d->hwnd_) ShowWindow(hw(d->hwnd_), SW_SHOW);
        return d->hwnd_ != nullptr;
    }

    // Runs the modal loop until the dialog ends.
    static void loop(CDialog* d) {
        MSG msg;
        while (!d->ended_ && d->hwnd_) {
            const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            if (got <= 0) {
                if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
                break;
            }
            if (d->hwnd_ && IsDialogMessageA(hw(d->hwnd_), &msg)) continue;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
};

CDialog::CDialog(int32_t template_id, void* parent_hwnd) : template_id_(template_id), parent_(parent_hwnd) {}

CDialog::~CDialog() { DestroyWindow(); }

bool CDialog::Create() {
    modal_ = false;
    return DialogAccess::make(this);
}

intptr_t CDialog::DoModal() {
    if (hwnd_) return -1;
    modal_ = true;
    result_ = -1;
    if (!DialogAccess::make(this)) return -1;
    DialogAccess::loop(this);
    DestroyWindow();
    return result_;
}

void CDialog::EndDialog(intptr_t result) {
    result_ = result;
    ended_ = true;
    if (!modal_) DestroyWindow();
}

void CDialog::PostClose() {
    if (void* h = hwnd_) PostMessageA(hw(h), WM_CLOSE, 0, 0);
}

void CDialog::DestroyWindow() {
    if (hwnd_) ::DestroyWindow(hw(hwnd_));
}

void* CDialog::GetItem(int32_t id) const { return hwnd_ ? GetDlgItem(hw(hwnd_), id) : nullptr; }

std::string CDialog::GetItemText(int32_t id) const {
    HWND item = static_cast<HWND>(GetItem(id));
    if (!item) return {};
    const int n = GetWindowTextLengthA(item);
    std::string text(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
    const int got = GetWindowTextA(item, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

void CDialog::SetItemText(int32_t id, const std::string& text) {
    if (HWND item = static_cast<HWND>(GetItem(id))) SetWindowTextA(item, text.c_str());
}

void CDialog::FocusItem(int32_t id) {
    if (HWND item = static_cast<HWND>(GetItem(id))) {
        SetFocus(item);
        SendMessageA(item, EM_SETSEL, 0, -1);
    }
}

void CDialog::SetUpDownRange(int32_t id, int32_t lower, int32_t upper) {
    if (HWND item = static_cast<HWND>(GetItem(id))) SendMessageA(item, UDM_SETRANGE32, lower, upper);
}

void CDialog::SendCommand(uint32_t id, uint32_t code) {
    if (!hwnd_) return;
    SendMessageA(hw(hwnd_), WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetItem(static_cast<int32_t>(id))));
}

int live_dialog_count() { return g_live_dialogs.load(); }

// ---- the worker thread -------------------------------------------------------------------

namespace {
std::atomic<int> g_live_threads{0};
}

struct DialogThread::State {
    Factory make;
    HANDLE thread = nullptr;
    std::atomic<HWND> window{nullptr};
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false};
};

namespace {
DWORD WINAPI dialog_thread_main(void* arg) {
    // The thread holds the state until it ends.
    auto* held = static_cast<std::shared_ptr<DialogThread::State>*>(arg);
    std::shared_ptr<DialogThread::State> s = *held;
    delete held;
    if (!s->stop.load()) {
        std::unique_ptr<CDialog> dialog = s->make ? s->make() : nullptr;
        if (dialog && dialog->Create()) {
            s->window.store(static_cast<HWND>(dialog->GetSafeHwnd()));
            // Modal on this thread: our own loop until the dialog ends.
            MSG msg;
            while (!s->stop.load() && !dialog->ended() && dialog->IsWindow()) {
                const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
                if (got <= 0) break;
                if (dialog->IsWindow() && IsDialogMessageA(static_cast<HWND>(dialog->GetSafeHwnd()), &msg)) continue;
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            s->window.store(nullptr);
            dialog->DestroyWindow();
        }
    }
    s->ended.store(true);
    --g_live_threads;
    return 0;
}
}  // namespace

// The modeless hook is per thread; on the worker the loop above offers the
// dialog its messages itself.

DialogThread::~DialogThread() { Stop(); }

bool DialogThread::Start(Factory make) {
    if (running()) return false;
    Stop();
    auto s = std::make_shared<State>();
    s->make = std::move(make);
    auto* arg = new std::shared_ptr<State>(s);
    ++g_live_threads;
    s->thread = CreateThread(nullptr, 0, &dialog_thread_main, arg, 0, nullptr);
    if (!s->thread) {
        --g_live_threads;
        delete arg;
        return false;
    }
    state_ = std::move(s);
    return true;
}

bool DialogThread::running() const { return state_ && !state_->ended.load(); }

void DialogThread::Stop() {
    if (!state_) return;
    std::shared_ptr<State> s = std::move(state_);
    s->stop.store(true);
    for (;;) {
        if (HWND w = s->window.load()) PostMessageA(w, WM_CLOSE, 0, 0);
        const DWORD r = MsgWaitForMultipleObjects(1, &s->thread, FALSE, 20, QS_SENDMESSAGE);
        if (r == WAIT_OBJECT_0) break;
        // Answer what the dialog's thread sends to our windows.
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    CloseHandle(s->thread);
    s->thread = nullptr;
}

int DialogThread::live_count() { return g_live_threads.load(); }
