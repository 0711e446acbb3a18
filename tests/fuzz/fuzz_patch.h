/*
 * The fuzz targets drive the chunk and fx-file code through one object that plays both the
 * parameter store and the plug-in around it. Loading and saving come back into FuzzPatch for its
 * parameters, program names and current program, while its GetChunk and SetChunk hand over to the
 * same chunk functions. StoredPatch instead lets a document load itself, with the host overrides
 * supplying the bytes.
 */
#pragma once
// The patches of the chunk and fx-file fuzz targets: a small one of a
// slider, a list entry, a text entry and a display (one value only), each
// with an id, a current program and 128 names; and the control patch of the
// plug-in tests, read as the plug-in reads it.
#include <memory>
#include <string>
#include <vector>

#include "document/container.h"
#include "document/control.h"
#include "document/module_info.h"
#include "document/patch_document.h"
#include "document/pin_types.h"
#include "document/programs/fx_file.h"
#include "document/programs/program_chunk.h"
#include "tests/support/control_patch.h"

namespace fuzz {

class FuzzControl : public CControl {
public:
    FuzzControl(Module_Info* type, int32_t datatype) : CControl(type) { SetDatatype(datatype); }
};

class FuzzPatch : public CUG, public PatchPrograms, public ProgramFileOwner {
public:
    FuzzPatch()
        : control_type_("Fuzz Control", "", 0, 0, nullptr, nullptr, 0, "", -1),
          display_type_("Fuzz Display", "", 0, 0, nullptr, nullptr, 0, "", -1) {
        // Only control_type_ gets this pin definition, and it goes in before the first control of
        // that type is built.
        pin_list_add(control_type_.pin_definitions(),
                     InterfaceObject(nullptr, "Ignore Program Change", DR_PARAMETER, DT_BOOL, "0", "", 0, ""));
        // The name "Cutoff" is given twice, with ids 1 and 5, so a name alone does not settle
        // which control is meant but an id does.
        add(new FuzzControl(&control_type_, DT_DOUBLE), "Cutoff", 1);
        add(new FuzzControl(&control_type_, DT_ENUM), "Wave", 2);
        add(new FuzzControl(&control_type_, DT_TEXT), "Label", 3);
        add(new FuzzControl(&display_type_, DT_DOUBLE), "Meter", 4);
        add(new FuzzControl(&control_type_, DT_DOUBLE), "Cutoff", 5);
        for (int i = 0; i < kProgramCount; ++i) names_.push_back("Patch " + std::to_string(i + 1));
    }
    // Clears the controls while the patch they have as parent is still whole, before any base
    // class is torn down.
    ~FuzzPatch() override { controls_.clear(); }

    // Takes any number unchecked; one outside the names makes the name methods throw from at().
    // fuzz_chunk.cpp passes 0 to 63.
    void set_current(int32_t program) { current_ = program; }
    int32_t GetCurrentProgram() override { return current_; }
    void SetCurrentProgram(int32_t program) override { current_ = program; }
    std::string GetProgramName(int32_t index) override { return names_.at(static_cast<size_t>(index)); }
    void SetProgramName(int32_t index, const std::string& name) override {
        names_.at(static_cast<size_t>(index)) = name;
    }
    std::vector<generic_parameter*> GetProgramParameters() override {
        std::vector<generic_parameter*> list;
        for (auto& c : controls_) list.push_back(c.get());
        return list;
    }

    int32_t GetUniqueId() override { return kFxAnyPatchId; }
    std::string GetCurrentProgramName() override { return names_.at(static_cast<size_t>(current_)); }
    void SetCurrentProgramName(const std::string& name) override { names_.at(static_cast<size_t>(current_)) = name; }
    // The block points into chunk_, so the caller must not free it, and the next GetChunk replaces
    // it.
    int32_t GetChunk(void** block, bool one_program) override {
        chunk_ = MakeProgramChunk(*this, one_program);
        *block = chunk_.data();
        return static_cast<int32_t>(chunk_.size());
    }
    int32_t SetChunk(const void* block, int32_t size, bool one_program) override {
        // A negative size becomes 0 before the cast, which would otherwise turn -1 into a huge
        // length.
        return LoadProgramChunk(*this, block, size > 0 ? static_cast<size_t>(size) : 0, one_program) ? 1 : 0;
    }
    bool AcceptsChunk(const void* block, int32_t size, bool one_program) override {
        return size > 0 && ProgramChunkFits(*this, block, static_cast<size_t>(size), one_program);
    }

private:
    void add(FuzzControl* c, const std::string& name, int32_t id) {
        c->SetParent(this);
        c->SetName(name);
        c->SetParameterId(id);
        controls_.emplace_back(c);
    }

    // Both types are declared before controls_ and so are destroyed after it; the controls were
    // built with pointers to them.
    Module_Info control_type_;
    Module_Info display_type_;
    std::vector<std::unique_ptr<FuzzControl>> controls_;
    std::vector<std::string> names_;
    std::vector<uint8_t> chunk_;
    // chunk_seeds in write_seeds.cpp counts on this 3 when it writes its mode bytes 6 and 7.
    int32_t current_ = 3;
};

// The control patch (16 programs of sliders, a list entry, patch
// parameters and a program-name entry) in a document of its own.
class StoredPatch : public PatchDocumentHost {
public:
    StoredPatch() : doc_(this) { doc_.LoadEmbeddedPatch("fuzz"); }
    CContainer* patch() { return doc_.FirstSubContainer(); }

    void ExtractModuleDlls(std::vector<std::unique_ptr<imbedded_file>>& files) override { files.clear(); }
    // Ignores the name asked for, so the one the constructor passes has no effect here.
    bool FindEmbeddedPatch(const std::string&, std::vector<uint8_t>& bytes, std::string&) override {
        bytes = write_control_patch();
        return true;
    }
    bool ReadLibraryPatch(const std::string&, std::vector<uint8_t>&) override { return false; }

private:
    CKelvortanDocBase doc_;
};

}  // namespace fuzz
