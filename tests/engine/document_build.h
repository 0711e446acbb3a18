#pragma once
// A container document of the registered module types and the engine
// built from it, as the application builds it at a resume:
//   DocumentBuild d;
//   CUG* a = d.add("Inverter");
//   d.wire(a, "Signal Out", b, "Signal in");
//   d.build();   // d.root: the container's engine object
//   d.start();   // opened on the rig's master, running
#include <memory>

#include "document/container.h"
#include "engine/ug_container.h"
#include "tests/engine/test_bench.h"

namespace bench {

struct DocumentBuild {
    explicit DocumentBuild(int host_block = 64, float rate = 44100.0f);
    ~DocumentBuild();
    CUG* add(const char* type);
    void wire(CUG* from, const char* out, CUG* to, const char* in);
    // The engine image of the container (KvException passes out).
    void build();
    void start();
    // Deletes the engine image, as a suspend does.
    void stop();

    Rig rig;
    std::unique_ptr<CContainer> top;
    ug_container* root = nullptr;
};

}  // namespace bench
