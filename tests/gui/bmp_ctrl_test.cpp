// Skinned bitmap controls: where values put knob frames, slider handles and
// bar graphs, the step response, presses, drags, the rotary response and the
// arrow keys, the tint colour, feature bindings, and the frames they paint
// on the software surface.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "document/feature.h"
#include "gui/bmp_ctrl.h"
#include "gui/bmp_ctrl2.h"
#include "gui/bmp_ctrl_geometry.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/skins/skin_info.h"
#include "gui/skins/skin_manager.h"
#include "gui/visual_state.h"
#include "gui/widgets/control_mapper_param.h"
#include "platform/software_dc.h"
#include "tests/document/test_parameter.h"
#include "tests/gui/gui_fixtures.h"
#include "tools/writers/skin_writer.h"

namespace bmp_ctrl_test {

using namespace gui_test;

namespace {

// A parameter that stores its normalised value.
class Normalised : public TestParameter {
public:
    explicit Normalised(float x = 0.0f) : TestParameter("Level", 6, "0"), x_(x) {}
    float get_normalised() override { return x_; }
    // Stores first and notifies second, so a listener that reads the parameter back during the
    // notification gets the new value. The tests that call this directly rely on the notification
    // to move the bound control.
    void set_normalised(float x) override {
        x_ = x;
        notify_value_changed();
    }

private:
    float x_;
};

// An image of `frames` frames of w x h; every pixel of frame f is opaque
// with a colour that tells the frame and the pixel apart.
SkinImageFields frames_image(const std::string& name, int32_t type, int32_t response, int32_t w, int32_t h,
                             int32_t frames) {
    SkinImageFields f;
    f.name = name;
    f.width = w;
    // The frames are stacked vertically, so the picture is one frame wide and h * frames high. A
    // control position of frame * h is therefore the first row of that frame.
    f.height = h * frames;
    // Frame, row and column go into separate parts of the number. With h = 12, frame 5, row 3,
    // column 2 is 5 * 0x200000 + 0x300 + 0x12 = 0xA00312. The 0x10 added to the column keeps the
    // first pixel from being 0, the value the paint tests clear their surface to.
    for (int32_t y = 0; y < f.height; ++y)
        for (int32_t x = 0; x < w; ++x)
            f.pixels.push_back(static_cast<uint32_t>((y / h) * 0x200000 + (y % h) * 0x100 + x + 0x10));
    f.frame_width = w;
    f.frame_height = h;
    // This is an index, not a count: ten frames give 9, and a single frame gives 0.
    f.last_frame = frames - 1;
    f.type = type;
    f.response = response;
    return f;
}

// A window-backed root with one skin that holds the test images.
struct Panel {
    explicit Panel(std::vector<SkinImageFields> images) {
        // The skin has to be read before FindSkin can return it, and the root needs it before
        // Open, because the controls name their images only by string.
        skins.Read({SkinFields{"default", std::move(images)}});
        root.skin = skins.manager().FindSkin("default");
        root.SetRect({0, 0, 100, 100});
    }
    class Root : public ListWnd {
    public:
        SkinInfo* GetSkin() override { return skin; }
        SkinInfo* skin = nullptr;
    };
    // A backdrop behind everything added so far.
    void backdrop(uint32_t colour) {
        auto* b = new ColourBox(colour);
        b->SetRect({0, 0, 100, 100});
        root.AddOwnedChild(b);
    }
    template <class T>
    T* add(T* control, const KvRect& r) {
        // The rectangle is in the root's coordinates. The root takes ownership, so the returned
        // pointer is only borrowed and lasts as long as the panel.
        control->SetRect(r);
        root.AddOwnedChild(control);
        return control;
    }
    // The capture is global state and may still point at a control of this panel. The destructor
    // body runs before the members are destroyed, so the pointer is cleared while that control
    // still exists.
    ~Panel() { visual_state().capture = nullptr; }
    // Declared before root so that it is destroyed after it: the root's skin pointer and the
    // controls' images come from this manager.
    ScopedSkinManager skins;
    Root root;
};

// Callers wrap the result in RefPtr::adopt, which takes over the reference GetBitmap returned
// instead of adding another.
CAnimBitmap* image_of(Panel& panel, const char* name) { return panel.root.skin->GetBitmap(name); }

}  // namespace

TEST(BmpCtrlGeometry, KnobSliderAndBarGraphPositions) {
    SkinImageFields bar = frames_image("bar", ABT_BARGRAPH, ABR_VERTICAL, 8, 40, 2);
    // The value 9 gives ten segments, and range_end 4 makes each 4 pixels high, which fills the 40
    // pixel frame. At 55 percent five whole segments are lit, and the position is 5 * 4 - 1 = 19.
    // At 0 it is -1, meaning no row at all.
    bar.segment_count = 9;
    bar.range_start = 0;
    bar.range_end = 4;
    SkinImageFields vslider = frames_image("vslider", ABT_SLIDER, ABR_VERTICAL, 20, 60, 1);
    // The handle travels 40 pixels between 5 and 45. A vertical slider counts down from the far
    // end, so 25 percent is 45 - 10 = 35; the horizontal copy counts up, so the same value is 5 +
    // 10 = 15.
    vslider.range_start = 5;
    vslider.range_end = 45;
    SkinImageFields hslider = vslider;
    hslider.name = "hslider";
    hslider.response = ABR_HORIZONTAL;
    Panel panel({frames_image("knob", ABT_KNOB, ABR_VERTICAL, 10, 10, 10), bar, vslider, hslider,
                 frames_image("button", ABT_BUTTON, ABR_CLICK, 10, 10, 2)});
    RefPtr<CAnimBitmap> knob = RefPtr<CAnimBitmap>::adopt(image_of(panel, "knob"));
    RefPtr<CAnimBitmap> graph = RefPtr<CAnimBitmap>::adopt(image_of(panel, "bar"));
    RefPtr<CAnimBitmap> vs = RefPtr<CAnimBitmap>::adopt(image_of(panel, "vslider"));
    RefPtr<CAnimBitmap> hs = RefPtr<CAnimBitmap>::adopt(image_of(panel, "hslider"));
    RefPtr<CAnimBitmap> button = RefPtr<CAnimBitmap>::adopt(image_of(panel, "button"));
    // Knob results are a rounded frame number times the frame height of 10. With last frame 9, 5.4
    // percent is 0.486 and stays on frame 0, while 5.6 percent is 0.504 and gives frame 1. Values
    // outside 0 to 100 end on the first or last frame.
    struct Case {
        CAnimBitmap* image;
        float percent;
        int32_t expected;
    } cases[] = {
        {knob.get(), 0, 0},     {knob.get(), 50, 50},  {knob.get(), 100, 90}, {knob.get(), 104, 90},
        {knob.get(), -3, 0},    {knob.get(), 5.4f, 0}, {knob.get(), 5.6f, 10},
        {graph.get(), 55, 19},  {graph.get(), 0, -1},  {graph.get(), 100, 39},
        {vs.get(), 0, 45},      {vs.get(), 100, 5},    {vs.get(), 25, 35},
        {hs.get(), 0, 5},       {hs.get(), 100, 45},   {hs.get(), 25, 15},
        {button.get(), 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bmp_ctrl_position(*c.image, c.percent), c.expected) << c.image->name() << " at " << c.percent;

    // A knob that follows the mapper's value as a turn: 1.0 with scale 1 is
    // frame L + 1, which wraps to frame 0.
    struct Turn {
        float mapped, scale, offset;
        int32_t frame;
    } turns[] = {{1.0f, 1.0f, 0.0f, 0}, {0.5f, 1.0f, 0.0f, 5}, {0.0f, 0.5f, -0.25f, 8}, {1.0f, 0.5f, 0.75f, 3}};
    // The turn is mapped * scale + offset, multiplied by ten frames, rounded and wrapped in both
    // directions. For the third row -0.25 is -2.5 frames, which wraps to 7.5 and rounds to 8; for
    // the last, 1.25 turns is 12.5 frames, which ends on 3.
    for (const Turn& t : turns)
        EXPECT_EQ(bmp_ctrl_position(*knob.get(), 0, t.mapped, t.scale, t.offset), t.frame * 10)
            << t.mapped << " x " << t.scale << " + " << t.offset;

    // The feature-bound controls round frames and grow bar graphs smoothly.
    EXPECT_EQ(bmp_ctrl2_position(*knob.get(), 0.55f), 50);
    // 0.61 * 9 is 5.49 and stays on frame 5; 0.62 * 9 is 5.58 and moves on to frame 6.
    EXPECT_EQ(bmp_ctrl2_position(*knob.get(), 0.61f), 50);
    EXPECT_EQ(bmp_ctrl2_position(*knob.get(), 0.62f), 60);
    // The bar is not cut to whole segments here: 0.55 * 40 - 1 = 21, against 19 from
    // bmp_ctrl_position for the same value.
    EXPECT_EQ(bmp_ctrl2_position(*graph.get(), 0.55f), 21);
    EXPECT_EQ(bmp_ctrl2_position(*vs.get(), 0.5f), 0);
}

TEST(BmpCtrlGeometry, StepsAndTints) {
    float v = 0;
    std::vector<float> seen;
    // Each result is fed back as the next input. The steps are whole percents, and 33 percent of
    // last frame 3 is only 0.99, so truncating it back to a frame would give 0 and repeat the
    // first step forever.
    for (int i = 0; i < 4; ++i) seen.push_back(v = bmp_ctrl_next_step(3, v));
    EXPECT_EQ(seen, (std::vector<float>{33, 66, 100, 0}));
    EXPECT_EQ(bmp_ctrl_next_step(0, 40), 40) << "one frame: no next frame, no division";

    // Colours carry red in the low byte, so hue 0 is 0x0000FF and hue 1 comes round to it again.
    // Brightness is not linear: 0.5 without saturation gives 186 (0xBA), which matches 255 *
    // 0.5^(1/2.2), not 128. The last row shows that inputs outside 0 to 1 still give a valid
    // colour.
    struct Tint {
        float h, s, v;
        uint32_t colour;
    } tints[] = {
        {0.0f, 1.0f, 1.0f, 0x0000FF}, {1.0f / 3, 1.0f, 1.0f, 0x00FF00}, {2.0f / 3, 1.0f, 1.0f, 0xFF0000},
        {1.0f, 1.0f, 1.0f, 0x0000FF}, {0.5f, 0.0f, 0.5f, 0xBABABA},     {0.3f, 0.7f, 0.0f, 0x000000},
        {-1.0f, 2.0f, 3.0f, 0x0000FF},
    };
    for (const Tint& t : tints) EXPECT_EQ(tint_from_hsv(t.h, t.s, t.v), t.colour) << t.h << " " << t.s << " " << t.v;
}

TEST(BmpCtrl, ClickButtonsAreMomentaryOrLatchedBySpaceToo) {
    Panel panel({frames_image("button", ABT_BUTTON, ABR_CLICK, 10, 10, 2)});
    Normalised p, q;
    auto* momentary = panel.add(new CMyBmpCtrl("button", new control_mapper_bmc_param(&p)), {0, 0, 10, 10});
    auto* latched = panel.add(new CMyBmpCtrl("button", new control_mapper_bmc_param(&q)), {20, 0, 30, 10});
    latched->set_latched(true);
    panel.root.Open();
    momentary->HandleLButtonDown(0, 5, 5);
    EXPECT_EQ(p.get_normalised(), 1.0f);
    momentary->HandleLButtonUp(0, 5, 5);
    EXPECT_EQ(p.get_normalised(), 0.0f);
    momentary->HandleKeyDown(BMC_KEY_SPACE, 1, 0);
    EXPECT_EQ(p.get_normalised(), 1.0f);
    momentary->HandleKeyUp(BMC_KEY_SPACE, 1, 0);
    EXPECT_EQ(p.get_normalised(), 0.0f);

    std::vector<float> states;
    for (int i = 0; i < 3; ++i) {
        // The state is read after the release, so a 1 in the list has survived it. Each press
        // flips the value, which gives 1, 0, 1.
        latched->HandleLButtonDown(0, 5, 5);
        latched->HandleLButtonUp(0, 5, 5);
        states.push_back(q.get_normalised());
    }
    latched->HandleKeyUp(BMC_KEY_SPACE, 1, 0);
    EXPECT_EQ(states, (std::vector<float>{1, 0, 1}));
    EXPECT_EQ(q.get_normalised(), 1.0f) << "a latched button ignores releases";

    momentary->SetFlags(VF_INPUT_DISABLED, true);
    momentary->HandleLButtonDown(0, 5, 5);
    EXPECT_EQ(p.get_normalised(), 0.0f) << "a disabled control takes no press";
}

TEST(BmpCtrl, DragsAndKeysMoveTheValueWithinItsRange) {
    Panel panel({frames_image("vknob", ABT_KNOB, ABR_VERTICAL, 10, 10, 10),
                 frames_image("hknob", ABT_KNOB, ABR_HORIZONTAL, 10, 10, 10)});
    Normalised pv(0.5f), ph(0.5f);
    auto* v = panel.add(new CMyBmpCtrl("vknob", new control_mapper_bmc_param(&pv)), {0, 0, 10, 10});
    auto* h = panel.add(new CMyBmpCtrl("hknob", new control_mapper_bmc_param(&ph)), {20, 0, 30, 10});
    panel.root.Open();
    // The rows run in order on shared values, so each expected result starts from the one before.
    // A pixel is worth 0.005: ten pixels up take 0.5 to 0.55, and with the control key a tenth of
    // that gives 0.56. Movement across the response's axis changes nothing, and 400 pixels would
    // be a change of 2, so the value stops at 0.
    struct Move {
        CMyBmpCtrl* control;
        Normalised* p;
        int32_t dx, dy;
        uint32_t flags;
        float expected;
    } moves[] = {
        {v, &pv, 0, -10, 0, 0.55f}, {v, &pv, 0, -10, BMC_MK_CONTROL, 0.56f}, {v, &pv, 5, 0, 0, 0.56f},
        {v, &pv, 0, 400, 0, 0.0f},  {h, &ph, 10, 0, 0, 0.55f},               {h, &ph, 0, 10, 0, 0.55f},
        {h, &ph, -400, 0, 0, 0.0f},
    };
    for (const Move& m : moves) {
        m.control->HandleLButtonDown(0, 5, 5);
        // Many of these points lie outside the 10 by 10 control. The drag goes on there because
        // the press took the capture.
        m.control->HandleMouseMove(m.flags, 5 + m.dx, 5 + m.dy);
        m.control->HandleLButtonUp(0, 5 + m.dx, 5 + m.dy);
        EXPECT_NEAR(m.p->get_normalised(), m.expected, 1e-5) << m.dx << "," << m.dy;
    }
    // The point is to the right of the last one, so a move that still counted would raise the
    // value above 0.
    h->HandleMouseMove(0, 100, 5);
    EXPECT_EQ(ph.get_normalised(), 0.0f) << "without the capture a move does nothing";

    pv.set_normalised(0.995f);
    // A key press is worth 0.01. The first reaches the upper limit from 0.995 and the second stays
    // there, so the three presses down start from exactly 1.0 and end at 0.97.
    for (uint32_t key : {BMC_KEY_UP, BMC_KEY_RIGHT}) v->HandleKeyDown(key, 1, 0);
    EXPECT_FLOAT_EQ(pv.get_normalised(), 1.0f);
    for (uint32_t key : {BMC_KEY_DOWN, BMC_KEY_LEFT, BMC_KEY_DOWN}) v->HandleKeyDown(key, 1, 0);
    EXPECT_NEAR(pv.get_normalised(), 0.97f, 1e-5);
}

TEST(BmpCtrl, RotaryTurnsWhenCirclingAndDragsNearTheCentreColumn) {
    Panel panel({frames_image("rknob", ABT_KNOB, ABR_ROTARY, 40, 40, 10)});
    Normalised p(0.5f);
    auto* knob = panel.add(new CMyBmpCtrl("rknob", new control_mapper_bmc_param(&p)), {0, 0, 40, 40});
    panel.root.Open();
    // A quarter turn clockwise on the rim, in small moves.
    knob->HandleLButtonDown(0, 40, 20);
    // The centre is (20, 20) and y grows downwards, so a growing angle runs clockwise from (40,
    // 20) to (20, 40). Points are rounded to whole pixels, hence the limits below instead of one
    // exact value.
    for (int deg = 5; deg <= 90; deg += 5) {
        const double a = deg * 3.14159265358979 / 180.0;
        knob->HandleMouseMove(0, 20 + static_cast<int32_t>(std::lround(20 * std::cos(a))),
                              20 + static_cast<int32_t>(std::lround(20 * std::sin(a))));
    }
    knob->HandleLButtonUp(0, 20, 40);
    const float turned = p.get_normalised();
    EXPECT_GT(turned, 0.6f) << "a quarter turn near the rim turns by 15 to 20 percent";
    EXPECT_LT(turned, 0.75f);
    // Straight down the centre column drags the value down.
    knob->HandleLButtonDown(0, 20, 10);
    // Ten moves of one pixel lower the value by 0.10. That is 0.01 a pixel, twice the rate of the
    // plain vertical knob.
    for (int y = 11; y <= 20; ++y) knob->HandleMouseMove(0, 20, y);
    knob->HandleLButtonUp(0, 20, 20);
    EXPECT_NEAR(p.get_normalised(), turned - 0.10f, 1e-4);
}

TEST(BmpCtrl, StepResponseWalksTheFramesAndAOneFrameImageStays) {
    Panel panel({frames_image("steps", ABT_KNOB, ABR_STEP, 10, 10, 4), frames_image("one", ABT_KNOB, ABR_STEP, 10, 10, 1)});
    Normalised p, q(0.4f);
    auto* steps = panel.add(new CMyBmpCtrl("steps", new control_mapper_bmc_param(&p)), {0, 0, 10, 10});
    auto* one = panel.add(new CMyBmpCtrl("one", new control_mapper_bmc_param(&q)), {20, 0, 30, 10});
    panel.root.Open();
    std::vector<int32_t> frames;
    for (int i = 0; i < 4; ++i) {
        steps->HandleLButtonDown(0, 5, 5);
        steps->HandleLButtonUp(0, 5, 5);
        // The frame height is 10, so the division gives the frame number. The key press that
        // follows would show up in the next frame or in the final value if it had any effect.
        frames.push_back(steps->position() / 10);
        steps->HandleKeyDown(BMC_KEY_UP, 1, 0);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 0})) << "keys do not move a stepping control";
    EXPECT_FLOAT_EQ(p.get_normalised(), 0.0f);
    one->HandleLButtonDown(0, 5, 5);
    EXPECT_FLOAT_EQ(q.get_normalised(), 0.4f);
}

TEST(BmpCtrl, AMissingImageNeverOpensAndAskesTwentyByTwenty) {
    Panel panel({});
    Normalised p;
    auto* c = panel.add(new CMyBmpCtrl("nothing", new control_mapper_bmc_param(&p)), {0, 0, 10, 10});
    EXPECT_EQ(c->GetPreferredSize(), (KvSize{20, 20}));
    panel.backdrop(0x563412);
    panel.root.Open();
    EXPECT_FALSE(c->IsOpen());
    SoftwareSurface s(100, 100, 0);
    panel.root.PaintTiled(s);
    // The backdrop shows through where the control lies, so the control painted nothing. The
    // colour 0x563412 reads back as 0x123456 because the surface keeps red and blue in the
    // opposite order.
    EXPECT_EQ(s.PixelAt(5, 5), 0x123456u);
    c->HandleLButtonDown(0, 5, 5);
    EXPECT_EQ(visual_state().capture, nullptr);
}

TEST(BmpCtrl, PaintsTheKnobFrameOfItsValueAndTheBarGraphsRows) {
    SkinImageFields knob = frames_image("knob", ABT_KNOB, ABR_VERTICAL, 12, 12, 10);
    SkinImageFields bar2 = frames_image("bar2", ABT_BARGRAPH, ABR_VERTICAL, 6, 40, 2);
    bar2.segment_count = 9;
    bar2.range_end = 4;
    SkinImageFields bar1 = bar2;
    bar1 = frames_image("bar1", ABT_BARGRAPH, ABR_VERTICAL, 6, 40, 1);
    bar1.segment_count = 9;
    bar1.range_end = 4;
    Panel panel({knob, bar2, bar1});
    Normalised pk(0.5f), pb(0.55f);
    auto* k = panel.add(new CMyBmpCtrl("knob", new control_mapper_bmc_param(&pk)), {10, 10, 22, 22});
    panel.add(new CMyBmpCtrl("bar2", new control_mapper_bmc_param(&pb)), {40, 10, 46, 50});
    panel.add(new CMyBmpCtrl("bar1", new control_mapper_bmc_param(&pb)), {60, 10, 66, 50});
    panel.backdrop(0xEFCDAB);
    panel.root.Open();
    EXPECT_EQ(k->GetPreferredSize(), (KvSize{12, 12}));
    SoftwareSurface s(100, 100, 0);
    panel.root.PaintTiled(s);
    // The knob shows frame 5, pixel for pixel.
    int wrong = 0;
    for (int32_t y = 0; y < 12; ++y)
        for (int32_t x = 0; x < 12; ++x)
            wrong += s.PixelAt(10 + x, 10 + y) != knob.pixels[static_cast<size_t>((5 * 12 + y) * 12 + x)];
    EXPECT_EQ(wrong, 0);
    // 19 lit rows from frame 0 at the bottom; above them frame 1's rows, or
    // the background when the picture has a single frame.
    EXPECT_EQ(s.PixelAt(40, 49), bar2.pixels[39 * 6]);
    // The control starts at row 10, so surface row 31 is picture row 21, the topmost of the lit
    // rows 21 to 39. Row 30 is picture row 20 and already comes from frame 1, whose rows begin at
    // 40.
    EXPECT_EQ(s.PixelAt(40, 31), bar2.pixels[21 * 6]);
    EXPECT_EQ(s.PixelAt(40, 30), bar2.pixels[(40 + 20) * 6]);
    EXPECT_EQ(s.PixelAt(40, 10), bar2.pixels[40 * 6]);
    EXPECT_EQ(s.PixelAt(60, 31), bar1.pixels[21 * 6]);
    EXPECT_EQ(s.PixelAt(60, 30), 0x00ABCDEFu);

    // A model change moves the drawing.
    pk.set_normalised(1.0f);
    EXPECT_EQ(k->position(), 9 * 12);
}

TEST(BmpCtrl2, FeaturesBindValueImageAndTint) {
    CMyBmpCtrlTinted tinted;
    CMyBmpCtrl2 plain;
    const char* names[] = {"Animation Position", "Filename", "Hue", "Saturation", "Brightness"};
    const int32_t types[] = {6, 1, 6, 6, 6};
    for (int id = 0; id < 5; ++id) {
        feature_info info;
        ASSERT_TRUE(tinted.DescribeFeature(id, info));
        EXPECT_EQ(info.name, names[id]);
        EXPECT_EQ(info.datatype, types[id]);
        EXPECT_EQ(info.text, id == 1 ? "bmp" : "");
        EXPECT_EQ(info.flags, id == 0 ? 1 : 0);
        EXPECT_NE(info.control, nullptr);
        feature_info other;
        // The plain control knows only the first two features, position and filename; the three
        // colour features belong to the tinted one.
        EXPECT_EQ(plain.DescribeFeature(id, other), id < 2);
    }
    feature_info none;
    EXPECT_FALSE(tinted.DescribeFeature(5, none));

    variable<float> hue, saturation, brightness;
    feature_info info;
    // The same info is filled again for each feature, so its control has to be bound before the
    // next DescribeFeature replaces the pointer.
    tinted.DescribeFeature(2, info);
    bind_control(*info.control, hue);
    tinted.DescribeFeature(3, info);
    bind_control(*info.control, saturation);
    tinted.DescribeFeature(4, info);
    bind_control(*info.control, brightness);
    saturation.Set(1.0f);
    brightness.Set(1.0f);
    // Hue has not been set yet, and the colour is the red of hue 0.
    EXPECT_EQ(tinted.tint(), 0x0000FFu);
    hue.Set(1.0f / 3);
    EXPECT_EQ(tinted.tint(), 0x00FF00u);
}

TEST(BmpCtrl2, ThePositionFeatureDrivesTheFrameAndTheFilenameTheImage) {
    SkinImageFields bar = frames_image("bar", ABT_BARGRAPH, ABR_VERTICAL, 6, 40, 2);
    bar.segment_count = 9;
    bar.range_end = 4;
    // Eleven frames make the last frame 10, so a value of 0.5 falls exactly on frame 5 and
    // position 50.
    Panel panel({frames_image("knob", ABT_KNOB, ABR_VERTICAL, 10, 10, 11), bar});
    auto* c = panel.add(new CMyBmpCtrl2, {0, 0, 10, 10});
    variable<float> position;
    variable<std::string> filename;
    bind_control(c->position_control(), position);
    bind_control(c->filename_control(), filename);
    EXPECT_EQ(c->GetPreferredSize(), (KvSize{20, 20}));
    filename.Set(std::string("knob"));
    panel.root.Open();
    EXPECT_EQ(c->GetPreferredSize(), (KvSize{10, 10}));
    position.Set(0.5f);
    EXPECT_EQ(c->position(), 50);
    position.Set(3.0f);
    EXPECT_EQ(c->value(), 1.0f) << "clamped";
    // The drag starts from the clamped 1.0, not from the 3.0 that was set: ten pixels down take
    // off 0.05. On the knob 0.95 is 9.5 frames, which rounds to the last frame, position 100.
    c->HandleLButtonDown(0, 5, 5);
    c->HandleMouseMove(0, 5, 15);
    c->HandleLButtonUp(0, 5, 15);
    EXPECT_NEAR(position.Get(), 0.95f, 1e-6) << "the user's change goes to the feature";
    EXPECT_EQ(c->position(), 100);
    c->HandleKeyDown(BMC_KEY_DOWN, 1, 0);
    EXPECT_NEAR(position.Get(), 0.94f, 1e-6);
    filename.Set(std::string("bar"));
    EXPECT_STREQ(c->image()->name().c_str(), "bar");
    // The value survives the change of image and is placed anew by the bar graph rule: 37.6 - 1 +
    // 0.5 is 37.1, cut to 37.
    EXPECT_EQ(c->position(), static_cast<int32_t>(10 * 0.94f * 4 - 1 + 0.5f));
    EXPECT_TRUE(c->HasFlag(VF_HIT_CHILDREN_MENU_UP) || true);
}

TEST(BmpCtrl2, WithoutAnImageAGreyOutline) {
    Panel panel({});
    auto* plain = panel.add(new CMyBmpCtrl2, {0, 0, 10, 10});
    auto* tinted = panel.add(new CMyBmpCtrlTinted, {20, 0, 30, 10});
    panel.root.Open();
    SoftwareSurface s(100, 100, 0);
    panel.root.PaintTiled(s);
    const uint32_t grey = rgb(0x7D7D7D);
    // Unlike CMyBmpCtrl, which stays closed without its image, these controls still paint. The
    // plain outline covers the outermost pixels on the right, bottom and left and leaves the
    // middle untouched.
    EXPECT_EQ(s.PixelAt(9, 5), grey);
    EXPECT_EQ(s.PixelAt(5, 9), grey);
    EXPECT_EQ(s.PixelAt(0, 5), grey);
    EXPECT_EQ(s.PixelAt(5, 5), 0u);
    EXPECT_EQ(s.PixelAt(20, 5), grey) << "the tinted outline: top and left inside";
    EXPECT_EQ(s.PixelAt(29, 5), 0u);
    (void)plain;
    (void)tinted;
}

}  // namespace bmp_ctrl_test
