#include "hosting/plugin_wrapper_list.h"

#include <algorithm>

#include "hosting/ug_plugin.h"

Plugin_Wrapper_List2::Plugin_Wrapper_List2() { objects_.reserve(10); }

void Plugin_Wrapper_List2::append(ug_plugin* u) {
    std::lock_guard<std::mutex> lock(mutex_);
    objects_.push_back(u);
}

void Plugin_Wrapper_List2::remove(ug_plugin* u) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto at = std::find(objects_.begin(), objects_.end(), u);
    if (at != objects_.end()) objects_.erase(at);
}

int Plugin_Wrapper_List2::count_bound_to(const Module_Info_Plugin* entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(
        std::count_if(objects_.begin(), objects_.end(), [entry](ug_plugin* u) { return u->registry_entry() == entry; }));
}

bool Plugin_Wrapper_List2::contains(const ug_plugin* u) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(objects_.begin(), objects_.end(), u) != objects_.end();
}

ug_plugin* Plugin_Wrapper_List2::first_binding() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (ug_plugin* u : objects_)
        if (!u->descriptor()) return u;
    return nullptr;
}

intptr_t Plugin_Wrapper_List2::dispatch(ModuleDllDescriptor* descriptor, int32_t opcode, int32_t index,
                                        intptr_t value, void* ptr, float opt) {
    ug_plugin* u = descriptor ? static_cast<ug_plugin*>(descriptor->host) : nullptr;
    if (u) {
        // A host field that names an object bound to another descriptor
        // was copied by the library: nobody claims the call.
        if (u->descriptor() != descriptor) return 0;
    } else {
        u = first_binding();
        if (!u) return 0;
    }
    return u->ModuleDllHostDispatch(opcode, index, value, ptr, opt);
}

Plugin_Wrapper_List2& plugin_wrapper_list() {
    static Plugin_Wrapper_List2* list = new Plugin_Wrapper_List2();
    return *list;
}

intptr_t ModuleDllHostCallback(ModuleDllDescriptor* descriptor, int32_t opcode, int32_t index, intptr_t value,
                               void* ptr, float opt) {
    return plugin_wrapper_list().dispatch(descriptor, opcode, index, value, ptr, opt);
}
