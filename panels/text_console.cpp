#include "panels/text_console.h"

#include <cstring>

#include "document/pin_types.h"
#include "gui/skins/scoped_skin_font.h"
#include "gui/visual_ob.h"
#include "platform/dc.h"
#include "modules/dsp/ug_monitor.h"
#include "modules/midi/ug_midi_monitor.h"

KV_IMPLEMENT_SERIAL(Ctl_tty, Ctl_SelfDrawing, 1, false)

namespace {
constexpr const char* kClearCommand = "<CLS>";
}  // namespace

Ctl_tty::Ctl_tty(Module_Info* type) : Ctl_SelfDrawing(type) { SetDatatype(DT_ENUM); }

ug_base* Ctl_tty::CreateEngineObject() {
    ug_base* u = Ctl_SelfDrawing::CreateEngineObject();
    if (auto* m = dynamic_cast<ug_monitor*>(u)) m->set_console(this);
    if (auto* m = dynamic_cast<ug_midi_monitor*>(u)) m->set_console(this);
    return u;
}

void Ctl_tty::tty_post_line(const char* text) {
    line copy;
    size_t n = 0;
    for (const char* p = text; p && *p && n < static_cast<size_t>(kMaxLineLength); ++p)
        if (*p != '\n') copy.text[n++] = *p;
    copy.text[n] = '\0';
    const bool command = copy.text[0] == '<';
    if (command && std::strcmp(copy.text.data(), kClearCommand) != 0) return;  // never shown
    std::lock_guard<std::mutex> hold(mutex_);
    if (command) {
        // Everything before a clear is gone once it shows.
        pending_count_ = 0;
        pending_clear_ = true;
        return;
    }
    if (pending_count_ == kShownLines) {
        pending_first_ = (pending_first_ + 1) % kShownLines;
        --pending_count_;
    }
    pending_[static_cast<size_t>((pending_first_ + pending_count_) % kShownLines)] = copy;
    ++pending_count_;
}

int Ctl_tty::pending_count() {
    std::lock_guard<std::mutex> hold(mutex_);
    return pending_count_;
}

void Ctl_tty::RefreshFromEngine() {
    {
        std::lock_guard<std::mutex> hold(mutex_);
        if (pending_clear_) AddShownLine(kClearCommand);
        for (int i = 0; i < pending_count_; ++i)
            AddShownLine(pending_[static_cast<size_t>((pending_first_ + i) % kShownLines)].text.data());
        pending_first_ = 0;
        pending_count_ = 0;
        pending_clear_ = false;
    }
    NotifyRepaint();
}

void Ctl_tty::AddShownLine(const std::string& text) {
    if (!text.empty() && text[0] == '<') {
        if (text == kClearCommand) shown_.clear();
        return;
    }
    shown_.push_back(text);
    if (shown_.size() > static_cast<size_t>(kShownLines)) shown_.pop_front();
}

void Ctl_tty::Paint(CWnd* window, CDC& dc) {
    auto* visual = dynamic_cast<CVisualOb*>(window);
    KvRect client = visual ? visual->GetClientRect() : KvRect{};
    if (client.Width() <= 0 || client.Height() <= 0) client = {0, 0, kWidth, kHeight};
    dc.FillSolidRect(client, 0x000000);
    ScopedSkinFont font(visual ? visual->GetSkin() : nullptr, dc, "tty", 0);
    int32_t y = 0;
    for (const std::string& line : shown_) {
        dc.TextAt(0, y, line);
        y += kLineHeight;
    }
    font.Restore();
}
