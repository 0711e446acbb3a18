#include "gui/dialogs/pattern_copy.h"

#include "gui/dialogs/dialog_fields.h"
#include "panels/patt_seq.h"

dlg_pattern_copy::dlg_pattern_copy(void* parent_window) : CDialog(kTemplate, parent_window) {}

dlg_pattern_copy::~dlg_pattern_copy() {
    forget_sequencer();
    DestroyWindow();
}

void dlg_pattern_copy::SetSource(CPattSeq* sequencer) {
    forget_sequencer();
    sequencer_ = sequencer;
    if (sequencer_) static_cast<CDocOb*>(sequencer_)->AddListener(this);
    source_ = sequencer_ ? sequencer_->current_pattern() : 0;
    first_ = last_ = source_ + 1;
}

void dlg_pattern_copy::forget_sequencer() {
    if (sequencer_) static_cast<CDocOb*>(sequencer_)->RemoveListener(this);
    sequencer_ = nullptr;
}

bool dlg_pattern_copy::OnInitDialog() {
    write_int_field(*this, kSourceEdit, source_);
    write_int_field(*this, kFirstEdit, first_);
    write_int_field(*this, kLastEdit, last_);
    return true;
}

bool dlg_pattern_copy::OnCommand(uint32_t id, uint32_t code) {
    if (code != KV_BN_CLICKED) return false;
    if (id == kCopyButton) {
        copy();
        return true;
    }
    return false;  // "Close" is the standard OK
}

void dlg_pattern_copy::copy() {
    const int32_t top = CPattSeq::kPatternCount - 1;
    if (!read_int_field(*this, kSourceEdit, 0, top, source_) || !read_int_field(*this, kFirstEdit, 0, top, first_) ||
        !read_int_field(*this, kLastEdit, 0, top, last_))
        return;
    if (sequencer_) sequencer_->CopyPattern(source_, first_, last_);
}

void dlg_pattern_copy::OnNotify(Notifier* source, int32_t code, intptr_t) {
    if (!sequencer_ || source != static_cast<Notifier*>(static_cast<CDocOb*>(sequencer_)) || (code != NC_GOING_AWAY && code != NC_DELETED)) return;
    forget_sequencer();
    DestroyWindow();
}
