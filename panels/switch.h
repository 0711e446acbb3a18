#pragma once
// The document of "Switch (1->Many)" and "Switch (Many->1)": a plain module
// document under a class name of its own (its "Choice" list "{AUTO}" is
// expanded by the module part). The stored form is the module part only.
#include "document/cug.h"

class CSwitch : public CUG {
    KV_DECLARE_SERIAL(CSwitch)
public:
    explicit CSwitch(Module_Info* type = nullptr) : CUG(type) {}
    static CDocOb* Create(Module_Info* type) { return new CSwitch(type); }
};
