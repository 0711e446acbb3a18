/*
 * Turns a container document into an engine image on the test rig and removes it again. A non-null
 * root marks a live image: stop() returns at once without one, so the destructor may follow an
 * explicit stop().
 */
#include "tests/engine/document_build.h"

#include <gtest/gtest.h>

#include "document/module_registry.h"
#include "document/plug.h"
#include "engine/engine_build.h"

namespace bench {

DocumentBuild::DocumentBuild(int host_block, float rate)
    : rig(host_block, rate), top(static_cast<CContainer*>(GetModuleRegistry().CreateModule("Container"))) {}

DocumentBuild::~DocumentBuild() { stop(); }

CUG* DocumentBuild::add(const char* type) {
    return static_cast<CUG*>(top->AddChild(GetModuleRegistry().CreateModule(type)));
}

void DocumentBuild::wire(CUG* from, const char* out, CUG* to, const char* in) {
    ASSERT_TRUE(top->CreateWire(from->FindPlug(out), to->FindPlug(in)));
}

void DocumentBuild::build() {
    EngineBuildScope scope(&rig.master);
    root = dynamic_cast<ug_container*>(top->CreateEngineObject());
    ASSERT_TRUE(root);
    try {
        top->PrepareEngine();
    } catch (...) {
        // The document drops its engine pointers before the object dies; the null root then keeps
        // the destructor from deleting it twice.
        top->ForgetEngineObject();
        delete root;
        root = nullptr;
        throw;
    }
}

void DocumentBuild::start() {
    rig.master.open(root);
    rig.master.set_running(true);
}

void DocumentBuild::stop() {
    if (!root) return;
    // The master stops running before the image it plays is deleted.
    rig.master.set_running(false);
    top->ForgetEngineObject();
    delete root;
    root = nullptr;
}

}  // namespace bench
