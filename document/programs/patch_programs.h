#pragma once
// The programs of a patch as the program chunk sees them: the current
// program, the 128 program names and the parameters among the patch's
// direct children. The container module document implements it; control
// modules ask their parent for its current program through it.
#include <cstdint>
#include <string>
#include <vector>

class generic_parameter;

constexpr int32_t kProgramCount = 128;

class PatchPrograms {
public:
    virtual ~PatchPrograms() = default;
    // The current program (its low 16 bits read as a signed number count).
    virtual int32_t GetCurrentProgram() = 0;
    // Index 0 to 127; callers never pass another.
    virtual std::string GetProgramName(int32_t index) = 0;
    // Index 0 to 127. The current program's parameters notify their change.
    virtual void SetProgramName(int32_t index, const std::string& name) = 0;
    // The direct children that are parameters, in children order
    // (sub-containers are not entered).
    virtual std::vector<generic_parameter*> GetProgramParameters() = 0;
    // Makes a program current (a stored state brings it back); nothing
    // when it is current already.
    virtual void SetCurrentProgram(int32_t program) = 0;
    // The programs a stored state may make current: 0 to this count - 1.
    virtual int32_t SelectableProgramCount() { return kProgramCount; }
};

// The current program's low 16 bits as a signed number.
inline int32_t current_program_of(PatchPrograms& programs) {
    return static_cast<int16_t>(static_cast<uint16_t>(programs.GetCurrentProgram() & 0xFFFF));
}
