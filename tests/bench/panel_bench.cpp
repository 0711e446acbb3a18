// The panel: a full 800 x 600 paint of 200 painted visuals through the paint
// tile onto the software surface, the load of a patch carrying 50 skin images
// (PNG, 128 x 128), and the throughput of each skin blitter.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "document/patch_document.h"
#include "gui/paint_object.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/skins/gamma_tables.h"
#include "gui/skins/skin_info.h"
#include "gui/skins/skin_bitmap.h"
#include "gui/skins/skin_manager.h"
#include "gui/wnd_ob.h"
#include "platform/bitmap_file.h"
#include "platform/paint_tile.h"
#include "platform/software_dc.h"
#include "tests/support/oscillator_patch.h"
#include "tools/writers/skin_writer.h"

namespace {

// A window-backed visual without a window: the compositor's owner.
class BenchView : public CWndOb {
public:
    ~BenchView() override {
        Close();
        delete_owned_children();
    }
    it_visual_ob* CreateChildIterator() override { return new it_visual_ob_list(children); }
    VisualList children;
};

class Background : public CPaintObject {
public:
    void DrawSelf(CDC& dc) override { FillTileBackground(dc); }
};

// A knob-like visual: one frame of a skin image, blitted with transparency.
class ImageVisual : public CPaintObject {
public:
    explicit ImageVisual(CSkinBitmap* image) : image_(image) {}
    void DrawSelf(CDC& dc) override {
        const KvRect c = GetClientRect();
        image_->Draw(dc, 0, 0, c.Width(), c.Height(), 0, 0);
    }

private:
    CSkinBitmap* image_;
};

std::unique_ptr<CSkinBitmap> test_bitmap(int32_t w, int32_t h) {
    auto b = std::make_unique<CSkinBitmap>("bench");
    b->SetPixels(w, h, make_test_image("bench", w, h, 9).pixels);
    return b;
}

void BM_PaintFullPanel200Visuals(benchmark::State& state) {
    InitGammaTables();
    auto image = test_bitmap(40, 60);
    BenchView view;
    view.SetRect({0, 0, 800, 600});
    auto* background = new Background;
    background->SetRect({0, 0, 800, 600});
    view.AddOwnedChild(background);
    for (int i = 0; i < 200; ++i) {
        auto* v = new ImageVisual(image.get());
        const int32_t col = i % 20, row = i / 20;
        v->SetRect(rect_of(col * 40, row * 60, 40, 60));
        view.AddOwnedChild(v, true);
    }
    view.Open();
    SoftwareSurface target(800, 600);
    for (auto _ : state) {
        view.PaintTiled(target);
        benchmark::DoNotOptimize(target.pixels());
    }
}
BENCHMARK(BM_PaintFullPanel200Visuals)->Unit(benchmark::kMicrosecond);

void BM_LoadPatchWith50SkinImages(benchmark::State& state) {
    OscillatorPatchOptions o;
    o.header.has_skin = 1;
    SkinFields skin{"default"};
    // Smooth pictures with a round opaque part, as skin images are, so the
    // streams compress like real ones.
    for (int i = 0; i < 50; ++i) {
        SkinImageFields f = make_test_image("image" + std::to_string(i), 128, 128, i + 1);
        for (int32_t y = 0; y < 128; ++y)
            for (int32_t x = 0; x < 128; ++x) {
                const int32_t dx = x - 64, dy = y - 64;
                const uint32_t t = dx * dx + dy * dy < 60 * 60 ? 0u : 255u;
                f.pixels[static_cast<size_t>(y * 128 + x)] =
                    (t << 24) | (static_cast<uint32_t>(x * 2) << 16) | (static_cast<uint32_t>(y * 2) << 8) | static_cast<uint32_t>((x + y + i) & 0xFF);
            }
        skin.images.push_back(f);
    }
    o.header.skins = {skin};
    const std::vector<uint8_t> bytes = write_oscillator_patch(o);
    class Host : public PatchDocumentHost {
    public:
        explicit Host(const std::vector<uint8_t>& b) : bytes_(b) {}
        void ExtractModuleDlls(std::vector<std::unique_ptr<imbedded_file>>& files) override { files.clear(); }
        bool FindEmbeddedPatch(const std::string&, std::vector<uint8_t>& out, std::string&) override {
            out = bytes_;
            return true;
        }
        bool ReadLibraryPatch(const std::string&, std::vector<uint8_t>&) override { return false; }

    private:
        const std::vector<uint8_t>& bytes_;
    } host(bytes);
    for (auto _ : state) {
        ScopedSkinManager skins;
        CKelvortanDocVST doc(&host);
        if (!doc.LoadEmbeddedPatch("bench.dll")) {
            state.SkipWithError("the patch did not load");
            return;
        }
        SkinInfo* loaded = skins.manager().FindSkin("default");
        if (loaded->images().size() != 50 || !loaded->images().back()->has_pixels()) {
            state.SkipWithError("the images were not decoded");
            return;
        }
    }
    state.counters["patch_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_LoadPatchWith50SkinImages)->Unit(benchmark::kMillisecond);

enum class Blitter { plain, gamma, tinted };

void blit(benchmark::State& state, Blitter which) {
    InitGammaTables();
    PaintTile::AddRef();
    {
        std::unique_ptr<CDC> dc = PaintTile::MakeDC();
        auto colour = test_bitmap(128, 128);
        CSkinBitmap grey("grey", 1);
        BitmapPixels bmp;
        bmp.width = bmp.height = 128;
        for (uint32_t p : colour->pixels()) bmp.pixels.push_back(p & 0xFFFFFF);
        grey.MakeGreyMap(bmp);
        for (auto _ : state) {
            switch (which) {
                case Blitter::plain: colour->Draw(*dc, 0, 0, 128, 128, 0, 0); break;
                case Blitter::gamma: colour->DrawGamma(*dc, 0, 0, 128, 128, 0, 0); break;
                case Blitter::tinted: grey.DrawTinted(*dc, 0, 0, 128, 128, 0, 0, 0x3080FF); break;
            }
            benchmark::DoNotOptimize(PaintTile::Pixels());
        }
        state.counters["pixels_per_s"] =
            benchmark::Counter(static_cast<double>(state.iterations()) * 128 * 128, benchmark::Counter::kIsRate);
    }
    PaintTile::Release();
}

void BM_BlitPlain(benchmark::State& state) { blit(state, Blitter::plain); }
void BM_BlitGamma(benchmark::State& state) { blit(state, Blitter::gamma); }
void BM_BlitTinted(benchmark::State& state) { blit(state, Blitter::tinted); }
BENCHMARK(BM_BlitPlain);
BENCHMARK(BM_BlitGamma);
BENCHMARK(BM_BlitTinted);

}  // namespace

BENCHMARK_MAIN();
