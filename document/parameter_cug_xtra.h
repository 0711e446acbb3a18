/*
 * Makes a container's settings look like any other parameter. Each object is just a container
 * pointer and a kind number, so there is no copy of a value that could go stale.
 */
#pragma once
// The program and skin parameters of a container: "Skin" (0), "Program" (1)
// and "Program Name" (2). Not stored: the container stores the values.
#include <cstdint>
#include <string>

#include "document/generic_parameter.h"

class CContainer;

class parameter_cug_xtra : public generic_parameter {
public:
    parameter_cug_xtra(CContainer* owner, int32_t kind) : owner_(owner), kind_(kind) {}

    std::string GetUnitText() override { return {}; }
    bool IsPerProgram() override { return false; }
    bool IsNameEditable() override { return false; }
    bool IsValueEditable() override { return true; }
    float get_normalised() override { return 0.0f; }
    std::string GetValueText() override;
    void SetValueText(const std::string& text) override;
    std::string GetName() override;
    // The names are fixed by kind, so a new name is dropped.
    void SetName(const std::string&) override {}
    int32_t GetDatatype() override;
    std::string GetListText() override;
    int32_t get_maximum() override;
    std::string GetHelpText() override { return {}; }
    std::string GetFileExtension() override { return {}; }
    bool IsFileName() override { return false; }

private:
    // Not owned; the container must outlive this object, as the reads and writes go through it
    // without a null check.
    CContainer* owner_;
    int32_t kind_;
};
