#pragma once
// The process-wide list of engine objects bound to a module library, and
// the host callback every library gets: a call finds its object through
// the descriptor's host field or, while the library is still inside "main"
// (no descriptor bound yet), as the first listed object that has none.
#include <cstdint>
#include <mutex>
#include <vector>

#include "hosting/module_dll.h"

class Module_Info_Plugin;
class ug_plugin;

class Plugin_Wrapper_List2 {
public:
    Plugin_Wrapper_List2();
    Plugin_Wrapper_List2(const Plugin_Wrapper_List2&) = delete;
    Plugin_Wrapper_List2& operator=(const Plugin_Wrapper_List2&) = delete;

    // Engine objects join before their library's "main" is called and
    // leave when the bind fails, at close or when they are destroyed. Both
    // happen on the threads that build and delete engines, under a lock.
    void append(ug_plugin* u);
    void remove(ug_plugin* u);
    // Listed objects of that registry entry (bound or binding).
    int count_bound_to(const Module_Info_Plugin* entry);
    bool contains(const ug_plugin* u);

    // Routes one host call; 0 when no object claims the descriptor. A
    // bound object is reached without touching the list.
    intptr_t dispatch(ModuleDllDescriptor* descriptor, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                      float opt);

private:
    ug_plugin* first_binding();

    std::mutex mutex_;
    std::vector<ug_plugin*> objects_;
};

// Made at the first call and never destroyed (objects may leave it while
// the program ends).
Plugin_Wrapper_List2& plugin_wrapper_list();

// The host callback handed to every library's "main".
intptr_t ModuleDllHostCallback(ModuleDllDescriptor* descriptor, int32_t opcode, int32_t index, intptr_t value,
                               void* ptr, float opt);
