#pragma once
// A line of text in a skin font category: a label, which may watch a
// parameter and then shows its display text. Text colour 0xFFFFFF stands
// for the category's colour, resolved when the label opens.
#include <cstdint>
#include <string>

#include "document/param_watcher.h"
#include "gui/paint_object.h"

enum LabelFlag : int32_t {
    LF_TRANSPARENT = 0x1,
    LF_ICON_MARK = 0x2,
    LF_CENTRED = 0x8,
    LF_RIGHT = 0x10,
    LF_SECOND_MARK = 0x20,
};

class CMyTextLabel : public CPaintObject, public ParamWatcher {
public:
    static constexpr uint32_t kCategoryColour = 0xFFFFFF;

    CMyTextLabel(const std::string& text, const KvRect& rect, bool transparent);
    ~CMyTextLabel() override;

    void SetText(const std::string& text);
    void SetTextColor(uint32_t colour);
    void SetBackColor(uint32_t colour);
    void SetTransparent(bool on);
    void SetCentred(bool on);
    void SetRightAligned(bool on);
    void SetFontCategory(const std::string& category) { category_ = category; }

    // ---- parameter watching: the display text of the parameter
    void OnValueChanged() override;

    // ---- visual
    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    void Open() override;
    // The text's extent in the category's font (" " for an empty text).
    KvSize GetPreferredSize() override;
    void DrawSelf(CDC& dc) override;

    const std::string& text() const { return text_; }
    uint32_t text_colour() const { return text_colour_; }
    uint32_t back_colour() const { return back_colour_; }
    const std::string& font_category() const { return category_; }
    int32_t label_flags() const { return label_flags_; }
    // Where the text starts in a client area of that width.
    int32_t TextX(int32_t client_width, int32_t text_width) const;

protected:
    void set_label_flag(int32_t flag, bool on);

private:
    int32_t label_flags_ = 0;
    std::string text_;
    uint32_t text_colour_ = kCategoryColour;
    uint32_t back_colour_ = 0xFF0000;
    std::string category_ = "control_label";
};

// The extent of a text in a skin's font category, measured on the screen.
KvSize skin_text_extent(SkinInfo* skin, const std::string& category, const std::string& text);
