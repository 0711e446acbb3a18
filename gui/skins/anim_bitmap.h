#pragma once
// A skin image with its description: how a widget uses the picture (a knob
// or animation of frames stacked vertically, a slider with a handle cut out
// of the picture, a button, a bar graph), how the mouse moves it. The
// description comes with the image from the patch, or from a ".txt" file of
// the image's name when the image comes from a file. Shared by reference
// count between a skin's image cache and the widgets that show it.
#include <string>
#include <utility>

#include "gui/skins/reference_counted.h"
#include "gui/skins/skin_bitmap.h"

enum AnimBitmapType : int32_t { ABT_SLIDER = 0, ABT_KNOB = 1, ABT_BUTTON = 2, ABT_BARGRAPH = 3 };
enum AnimBitmapResponse : int32_t {
    ABR_VERTICAL = 0,
    ABR_HORIZONTAL = 1,
    ABR_CLICK = 2,
    ABR_ROTARY = 3,
    ABR_STEP = 4,
};

struct AnimDescription {
    int32_t segment_count = 5;
    int32_t response = ABR_VERTICAL;
    int32_t range_end = 50;
    int32_t range_start = 0;
    KvRect handle{0, 0, 10, 10};
    KvSize frame{10, 10};
    int32_t last_frame = -1;
    int32_t type = ABT_KNOB;
    // Read from a description file, not stored.
    bool frame_size_given = false;
    KvPoint transparent_point{-1, -1};
};

// Applies the lines of a description text to `d` (keys in the first column,
// values separated by spaces or commas, ";" starts a comment).
void parse_anim_description(const std::string& text, AnimDescription& d);

class CAnimBitmap : public CSkinBitmap, public ReferenceCounted {
    KV_DECLARE_SERIAL(CAnimBitmap)
public:
    explicit CAnimBitmap(const std::string& name = {}, int grey = 0);

    // The image record, then the description; a description that does not
    // fit its picture is corrected (a frame size of 0 or less refused) and
    // the correction noted in load_problem().
    void Serialize(CArchive& ar) override;
    // The description file, then the image; true on failure.
    bool Load(const std::string& path);
    std::pair<int32_t, int32_t> GetHandleRange() const { return {d_.range_start, d_.range_end}; }

    const AnimDescription& description() const { return d_; }
    int32_t segment_count() const { return d_.segment_count; }
    int32_t response() const { return d_.response; }
    const KvRect& handle_rect() const { return d_.handle; }
    const KvSize& frame_size() const { return d_.frame; }
    int32_t last_frame() const { return d_.last_frame; }
    int32_t type() const { return d_.type; }

private:
    // Frames and handle inside the picture; returns what had to be refused.
    std::string fit_description(bool stored);

    AnimDescription d_;
};
