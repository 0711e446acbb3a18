#include "document/cug_with_patches.h"

#include <cstdio>
#include <cstdlib>

#include "document/archive/archive_exception.h"
#include "document/document_link.h"
#include "document/notifier.h"
#include "document/panel_services.h"
#include "document/programs/fx_file.h"
#include "document/programs/program_chunk.h"
#include "gui/skins/scoped_skin_font.h"
#include "gui/visual_ob.h"
#include "gui/visual_state.h"
#include "platform/dc.h"
#include "platform/wnd.h"

KV_IMPLEMENT_SERIAL(CUG_with_patches, CUG, 1, false)

namespace {

constexpr int32_t kEditRight = 126;
constexpr int32_t kEditTop = 20;
// The program-menu triangle, and where it answers a click (inclusive).
constexpr KvPoint kTriangle[] = {{118, 2}, {126, 2}, {122, 6}};
constexpr KvRect kTriangleArea{118, 2, 126, 6};
constexpr uint32_t kTrianglePen = 0x00FF00;    // RGB(0, 255, 0)
constexpr uint32_t kTriangleBrush = 0x009B00;  // RGB(0, 155, 0)

// The module's program operations as the fx-file routines ask for them.
class ProgramFileAdapter final : public ProgramFileOwner {
public:
    explicit ProgramFileAdapter(CUG_with_patches& m) : m_(m) {}
    void OnProgramsLoaded() override { m_.OnProgramsLoaded(); }
    bool UsesFxFiles() override { return m_.UsesFxFiles(); }
    void SaveProgramsOther(bool one, const std::string& name) override { m_.SaveProgramsOther(one, name); }
    void LoadProgramsOther(bool one, const std::string& name) override { m_.LoadProgramsOther(one, name); }
    int32_t GetUniqueId() override { return m_.GetUniqueId(); }
    int32_t GetPluginVersion() override { return m_.GetPluginVersion(); }
    void SetCurrentProgramName(const std::string& name) override { m_.SetCurrentProgramName(name); }
    std::string GetCurrentProgramName() override { return m_.GetCurrentProgramName(); }
    int32_t GetProgramCount() override { return m_.GetProgramCount(); }
    int32_t GetChunk(void** block, bool one) override { return m_.GetChunk(block, one); }
    int32_t SetChunk(const void* block, int32_t size, bool one) override { return m_.SetChunk(block, size, one); }
    // Program chunks are checked whole; other owners' chunks are theirs.
    bool AcceptsChunk(const void* block, int32_t size, bool one) override {
        auto* programs = dynamic_cast<PatchPrograms*>(&m_);
        return !programs || (size > 0 && ProgramChunkFits(*programs, block, static_cast<size_t>(size), one));
    }

private:
    CUG_with_patches& m_;
};

}  // namespace

CUG_with_patches::CUG_with_patches(Module_Info* type) : CUG(type), program_names_(kProgramCount) {}

CUG_with_patches::~CUG_with_patches() = default;

void CUG_with_patches::Serialize(CArchive& ar) { CUG::Serialize(ar); }

void CUG_with_patches::OpenPanelWindow() {
    if (DocumentLink* doc = GetDocument()) doc->OpenWindow(this, VIEW_PANEL, GetName(), -1);
}

void CUG_with_patches::TransferPrograms(bool reads, const std::function<void()>& transfer) {
    if (ApplicationLink* app = GetApplication())
        app->TransferPrograms(reads, transfer);
    else
        transfer();
}

void CUG_with_patches::LoadPrograms(bool one_program, const std::string& file_name) {
    TransferPrograms(true, [&] {
        ProgramFileAdapter owner(*this);
        ::LoadPrograms(owner, one_program, file_name);
    });
}

void CUG_with_patches::SavePrograms(bool one_program, const std::string& file_name) {
    TransferPrograms(false, [&] {
        ProgramFileAdapter owner(*this);
        ::SavePrograms(owner, one_program, file_name);
    });
}

void CUG_with_patches::SaveFxFile(bool one_program, const std::string& file_name) {
    TransferPrograms(false, [&] {
        ProgramFileAdapter owner(*this);
        ::SaveFxFile(owner, one_program, file_name);
    });
}

void CUG_with_patches::NotifyProgramChanged() { Notify(NC_PROGRAM, 0); }

void CUG_with_patches::OnCommand(int32_t command_id) {
    switch (command_id) {
        case CMD_COPY_PROGRAMS:
            if (PanelServices* panel = panel_services()) panel->OpenPatchCopy(*this);
            return;
        case CMD_LOAD_BANK: LoadPrograms(false, {}); return;
        case CMD_SAVE_BANK: SavePrograms(false, {}); return;
        case CMD_LOAD_INST: LoadPrograms(true, {}); return;
        case CMD_SAVE_INST: SavePrograms(true, {}); return;
        default: CUG::OnCommand(command_id); return;
    }
}

CVisualOb* CUG_with_patches::WrapWithPatchSelector(CVisualOb* panel) {
    PanelServices* services = panel_services();
    CVisualOb* strip = services ? services->WrapWithPatchSelector(*this, panel) : nullptr;
    return strip ? strip : panel;
}

void CUG_with_patches::PaintProgramList(CWnd* view, CDC& dc) {
    auto* visual = dynamic_cast<CVisualOb*>(view);
    {
        ScopedSkinFont font(visual ? visual->GetSkin() : nullptr, dc, "tty", 0);
        generic_parameter* name = FindParameter("Program Name", false);
        generic_parameter* program = FindParameter("Program", false);
        if (name && program) {
            char number[16];
            std::snprintf(number, sizeof number, "%3d ", std::atoi(program->GetValueText().c_str()) + 1);
            dc.TextAt(0, 0, number + name->GetValueText());
        }
        const KvSize edit = dc.GetTextExtent("EDIT");
        dc.TextAt(kEditRight - edit.cx, kEditTop, "EDIT");
        edit_button_ = {kEditRight - edit.cx, kEditTop, kEditRight, kEditTop + edit.cy};
    }
    dc.Polygon(kTriangle, 3, kTrianglePen, kTriangleBrush);
}

void CUG_with_patches::OnProgramListClick(CWnd* view, KvPoint point) {
    auto* visual = dynamic_cast<CVisualOb*>(view);
    const bool in_triangle = point.x >= kTriangleArea.left && point.x <= kTriangleArea.right &&
                             point.y >= kTriangleArea.top && point.y <= kTriangleArea.bottom;
    if (edit_button_.Contains(point)) {
        OpenPanelWindow();
    } else if (in_triangle && visual) {
        if (generic_parameter* names = FindParameter("Program Name", false)) {
            const KvPoint at = visual->ClientToScreen(kTriangleArea.left, kTriangleArea.top);
            visual->PopupEnumMenu(at.x, at.y, *names);
        }
    }
    ReleaseVisualCapture();
}
