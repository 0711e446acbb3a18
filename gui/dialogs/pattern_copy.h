#pragma once
// "Pattern Copy": copies one pattern of a sequencer over a range of its
// patterns. It stays open after each copy, so several ranges can be filled
// in turn; "Close" ends it. Like "Patch Copy" it is modeless and owned by
// the editor's view window: it ends when the editor closes or its
// sequencer goes.
#include <cstdint>

#include "document/notifier.h"
#include "platform/dialog.h"

class CPattSeq;

class dlg_pattern_copy : public CDialog, public Notifiable {
public:
    static constexpr int32_t kTemplate = 148;
    static constexpr int32_t kCloseButton = 1;
    static constexpr int32_t kCopyButton = 1036;
    static constexpr int32_t kSourceEdit = 1037;
    static constexpr int32_t kFirstEdit = 1034;
    static constexpr int32_t kLastEdit = 1035;

    explicit dlg_pattern_copy(void* parent_window);
    ~dlg_pattern_copy() override;

    // Source := the sequencer's current pattern; first := last := source + 1.
    void SetSource(CPattSeq* sequencer);

    bool OnInitDialog() override;
    bool OnCommand(uint32_t id, uint32_t code) override;
    void OnNotify(Notifier* source, int32_t code, intptr_t arg) override;
    bool RunsOnGuiThread() const override { return true; }

    CPattSeq* sequencer() const { return sequencer_; }
    int32_t source() const { return source_; }
    int32_t first() const { return first_; }
    int32_t last() const { return last_; }

private:
    void forget_sequencer();
    void copy();

    CPattSeq* sequencer_ = nullptr;
    int32_t source_ = 0;
    int32_t first_ = 0;
    int32_t last_ = 0;
};
