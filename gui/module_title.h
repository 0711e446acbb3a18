#pragma once
// The title of a module in its box: its name (or the engine's view of it),
// a small icon at the right (a container, or the mark of a disabled
// module), and, in the structure view, the caption colours while the module
// is selected. It listens to the module.
#include "gui/text_label.h"

class CUG;

class CUGWndTitle : public CMyTextLabel {
public:
    explicit CUGWndTitle(CUG* module);
    // Stops listening to the module.
    ~CUGWndTitle() override;

    void SetIconMark(bool on);
    void set_icon_id(int32_t id) { icon_id_ = id; }
    int32_t icon_id() const { return icon_id_; }
    CUG* module() const { return module_; }
    // The icon drawn at the right: 139 with the mark, else 141 with the
    // second mark, else the icon id (0: none).
    int32_t ShownIcon() const;

    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    void Open() override;
    KvSize GetPreferredSize() override;
    void DrawSelf(CDC& dc) override;

private:
    void show_selection(bool selected);

    int32_t icon_id_ = 0;
    CUG* module_;
};
