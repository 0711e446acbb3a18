// Bitmap knobs: repainting a panel of 32 skinned knobs (48 x 48, 64 frames)
// after one knob's parameter changed (the changed knob's area only, as the
// window's update region asks), the whole panel for comparison, and one
// model change reaching its knob (value to frame, invalidation).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "gui/bmp_ctrl.h"
#include "gui/paint_object.h"
#include "gui/skins/gamma_tables.h"
#include "gui/skins/skin_info.h"
#include "gui/skins/skin_manager.h"
#include "gui/widgets/control_mapper_param.h"
#include "gui/wnd_ob.h"
#include "platform/software_dc.h"
#include "tests/document/test_parameter.h"
#include "tools/writers/skin_writer.h"

namespace {

class Level : public TestParameter {
public:
    Level() : TestParameter("Level", 6, "0") {}
    float get_normalised() override { return x; }
    void set_normalised(float v) override {
        x = v;
        notify_value_changed();
    }
    float x = 0.0f;
};

class KnobView : public CWndOb {
public:
    ~KnobView() override {
        Close();
        delete_owned_children();
    }
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_list(children); }
    SkinInfo* GetSkin() override { return skin; }
    VisualList children;
    SkinInfo* skin = nullptr;
};

class Background : public CPaintObject {
public:
    void DrawSelf(CDC& dc) override { FillTileBackground(dc); }
};

constexpr int32_t kSide = 48, kFrames = 64, kColumns = 8, kRows = 4;

SkinImageFields knob_strip() {
    SkinImageFields f = make_test_image("knob", kSide, kSide * kFrames, 7);
    f.frame_width = kSide;
    f.frame_height = kSide;
    f.last_frame = kFrames - 1;
    f.type = 1;
    return f;
}

struct KnobPanel {
    KnobPanel() : parameters(kColumns * kRows) {
        InitGammaTables();
        skins.Read({SkinFields{"default", {knob_strip()}}});
        view.skin = skins.manager().FindSkin("default");
        view.SetRect({0, 0, kColumns * (kSide + 4), kRows * (kSide + 4)});
        for (int32_t i = 0; i < kColumns * kRows; ++i) {
            auto* knob = new CMyBmpCtrl("knob", new control_mapper_bmc_param(&parameters[static_cast<size_t>(i)]));
            const int32_t x = (i % kColumns) * (kSide + 4), y = (i / kColumns) * (kSide + 4);
            knob->SetRect({x, y, x + kSide, y + kSide});
            view.AddOwnedChild(knob);
            knobs.push_back(knob);
        }
        auto* back = new Background;
        back->SetRect(view.GetRect());
        view.AddOwnedChild(back);
        view.Open();
    }
    ScopedSkinManager skins;
    KnobView view;
    std::vector<Level> parameters;
    std::vector<CMyBmpCtrl*> knobs;
};

void BM_KnobPanelRepaintAfterOneChange(benchmark::State& state) {
    KnobPanel panel;
    const KvRect r = panel.view.GetRect();
    SoftwareSurface surface(r.Width(), r.Height());
    const KvRect changed = panel.knobs[13]->GetRect();
    float v = 0.0f;
    for (auto _ : state) {
        v = v > 0.99f ? 0.0f : v + 0.01f;
        panel.parameters[13].set_normalised(v);
        surface.ResetClip();
        surface.IntersectClipRect(changed);
        panel.view.PaintTiled(surface);
        benchmark::DoNotOptimize(surface.PixelAt(changed.left + 20, changed.top + 20));
    }
}
BENCHMARK(BM_KnobPanelRepaintAfterOneChange);

void BM_KnobPanelFullRepaint(benchmark::State& state) {
    KnobPanel panel;
    const KvRect r = panel.view.GetRect();
    SoftwareSurface surface(r.Width(), r.Height());
    for (auto _ : state) {
        surface.ResetClip();
        panel.view.PaintTiled(surface);
        benchmark::DoNotOptimize(surface.PixelAt(10, 10));
    }
}
BENCHMARK(BM_KnobPanelFullRepaint);

void BM_KnobModelChange(benchmark::State& state) {
    KnobPanel panel;
    float v = 0.0f;
    for (auto _ : state) {
        v = v > 0.99f ? 0.0f : v + 0.01f;
        panel.parameters[5].set_normalised(v);
        benchmark::DoNotOptimize(panel.knobs[5]->position());
    }
}
BENCHMARK(BM_KnobModelChange);

}  // namespace
BENCHMARK_MAIN();
