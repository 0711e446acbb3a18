#pragma once
// The document of "Patch Select": no panel control of its own. It couples
// its container's current program with its engine unit, which sends and
// receives MIDI program changes: a program chosen on the panel goes out on
// "MIDI Out" and to the container's voices, a program change arriving on
// "MIDI In" becomes the container's current program.
#include <memory>

#include "document/cug.h"

class CControl;

class Ctl_PatchSel : public CUG {
    KV_DECLARE_SERIAL(Ctl_PatchSel)
public:
    static constexpr int32_t kProgramLimit = 128;

    explicit Ctl_PatchSel(Module_Info* type = nullptr);
    static CDocOb* Create(Module_Info* type) { return new Ctl_PatchSel(type); }
    // Back to program 0 when it leaves a container that lives on; nothing
    // while the container itself is going.
    ~Ctl_PatchSel() override;

    // From version 50 the module part; older files stored a control
    // document of one value, which is read and kept aside.
    void Serialize(CArchive& ar) override;
    // The unit starts at the container's current program.
    ug_base* CreateEngineObject() override;
    // A new program of the container goes to the unit (not to clones).
    void SetProgram(int32_t program) override;
    // A program the unit received (below 128) becomes the container's,
    // unless a later program given to the unit has not reached it yet.
    void Refresh() override;

    CControl* legacy_control() const { return legacy_.get(); }

private:
    std::unique_ptr<CControl> legacy_;
    // The program the unit was last given or reported (GUI thread).
    uint16_t unit_program_ = 0;
    // Program messages the unit took from here since it was made (GUI
    // thread; wraps as the unit's count does).
    uint16_t programs_posted_ = 0;
};
