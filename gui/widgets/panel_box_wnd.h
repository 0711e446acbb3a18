#pragma once
// The titled frame of a "Panel Group" on the panel, drawn from the skin
// image "lines": corners, straight pieces and line ends cut from the
// picture, the title in the "panel_group" font in a gap of the top line.
// Painted below the other panel objects; clicks go through it.
#include "gui/paint_object.h"
#include "gui/skins/reference_counted.h"

class CAnimBitmap;
class CPanelBox2;

// The frame's measures, taken from the image; valid only when every piece
// that the frame cuts lies inside the picture.
struct panel_box_frame {
    int32_t fw = 0, fh = 0;  // frame width and height
    int32_t k = 0;           // line thickness: image width - frame width
    int32_t e = 0;           // line-end length
    bool valid = false;
};
panel_box_frame panel_box_frame_of(int32_t image_width, int32_t image_height, int32_t frame_width,
                                   int32_t frame_height, int32_t line_end_length);

class CPanelBoxWnd : public CPaintObject {
public:
    explicit CPanelBoxWnd(CPanelBox2* box);
    ~CPanelBoxWnd() override;

    // Opens only when the skin has the image "lines".
    void Open() override;
    void Notify(Notifier* source, int32_t code, intptr_t arg) override;
    bool HitTest(KvPoint&) override { return false; }
    int32_t GetLayer() override { return 1; }
    void DrawSelf(CDC& dc) override;

    CAnimBitmap* image() const { return image_.get(); }

private:
    RefPtr<CAnimBitmap> image_;
};
