#pragma once
// What modules and pins ask of the container that holds them: making a
// wire among its children and finding its IO module. The container module
// document implements it; tests replace it.
class CLine2;
class CPlug2;
class CUG;

class ModuleContainer {
public:
    virtual ~ModuleContainer() = default;
    // A new wire between the two pins (oriented by the wire), added to the
    // children with the child-added notification.
    virtual CLine2* CreateWire(CPlug2* from, CPlug2* to) = 0;
    // The container's IO module, created when it has none; null when the
    // container cannot have one.
    virtual CUG* GetIOModule() = 0;
};
