#pragma once
// A module document that keeps stored programs: 128 program names, the
// current program, and the program operations (names, copy, unique id, the
// exchange of programs as opaque chunks). Here they do nothing; containers
// and hosted plug-ins give them their meaning.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/geometry.h"
#include "document/cug.h"

class CDC;
class CWnd;

// Copies the current program over a range of programs ("Patch Copy").
constexpr int32_t CMD_COPY_PROGRAMS = 32788;
// Program files: a bank (fxb) or one program (fxp), loaded or saved.
enum ProgramFileCommand : int32_t {
    CMD_LOAD_BANK = 34909,
    CMD_SAVE_BANK = 34910,
    CMD_LOAD_INST = 34911,
    CMD_SAVE_INST = 34912,
};

class CUG_with_patches : public CUG {
    KV_DECLARE_SERIAL(CUG_with_patches)
public:
    static constexpr int kProgramCount = 128;

    explicit CUG_with_patches(Module_Info* type = nullptr);
    ~CUG_with_patches() override;

    // The module part only: the programs are stored by the derived class.
    void Serialize(CArchive& ar) override;
    // 32788 opens "Patch Copy" on this module (owned by the open editor);
    // 34909 to 34912 load or save a bank or one program through the file
    // dialog; other ids are the module's.
    void OnCommand(int32_t command_id) override;

    // ---- program operations
    virtual void OnProgramsLoaded() {}
    virtual bool UsesFxFiles() { return true; }
    // Asks the document for a panel window on this module.
    virtual void OpenPanelWindow();
    virtual void CopyProgram(int32_t start, int32_t end) {}
    virtual void SaveProgramsOther(bool one_program, const std::string& file_name) {}
    virtual void LoadProgramsOther(bool one_program, const std::string& file_name) {}
    virtual int32_t GetUniqueId() { return 0; }
    virtual int32_t GetPluginVersion() { return 0; }
    virtual void SetCurrentProgramName(const std::string& text) {}
    virtual std::string GetCurrentProgramName() { return {}; }
    virtual int32_t GetProgramCount() { return kProgramCount; }
    // The byte count of a new chunk (0: none); `out` points at it until the
    // next request.
    virtual int32_t GetChunk(void** out, bool one_program) {
        if (out) *out = nullptr;
        return 0;
    }
    virtual int32_t SetChunk(const void* block, int32_t byte_count, bool one_program) { return 0; }

    // Program (fxp) and bank (fxb) files: the opaque-chunk form when
    // UsesFxFiles, else the module's own form; an empty name asks with a
    // file dialog. Loading ends with OnProgramsLoaded.
    // Through the application's program transfer (TransferPrograms).
    void LoadPrograms(bool one_program, const std::string& file_name);
    void SavePrograms(bool one_program, const std::string& file_name);
    void SaveFxFile(bool one_program, const std::string& file_name);
    // Runs `transfer` through the application's program transfer, or at
    // once without an application.
    void TransferPrograms(bool reads, const std::function<void()>& transfer);
    // The program strip around the module's panel visual (made by the panel
    // layer, which takes the visual); the visual itself without one.
    CVisualOb* WrapWithPatchSelector(CVisualOb* panel);

    // ---- the program strip on the module's box ("tty" font of the view's
    // skin): "%3d %s" with the program number from 1 and its name, the EDIT
    // button and the program-menu triangle.
    KvSize GetStripSize() const { return {128, 50}; }
    void PaintProgramList(CWnd* view, CDC& dc);
    // The EDIT button opens the panel window; the triangle pops up the
    // program menu. The mouse capture is released in every case.
    void OnProgramListClick(CWnd* view, KvPoint point);
    const KvRect& edit_button() const { return edit_button_; }

    // Code 28 (program changed) with null.
    void NotifyProgramChanged();
    int32_t GetCurrentProgram() const { return current_program_; }
    const std::vector<std::string>& program_names() const { return program_names_; }

protected:
    // Always 128 names.
    std::vector<std::string> program_names_;
    int32_t current_program_ = 0;
    std::vector<uint8_t> chunk_;  // the block of the last chunk request
    KvRect edit_button_{};        // where PaintProgramList drew "EDIT"
};
