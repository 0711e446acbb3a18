#include "hosting/vst_wrapper_list.h"

#include <algorithm>
#include <cassert>

#include "hosting/vst_wrapper.h"
#include "platform/vst2/vst2_effect.h"

VST_Wrapper_List& vst_wrapper_list() {
    static auto* list = new VST_Wrapper_List();
    return *list;
}

void VST_Wrapper_List::append(VST_Wrapper* w) {
    assert(!w->inEngine());
    std::lock_guard<std::mutex> lock(mutex_);
    wrappers_.push_back(w);
}

void VST_Wrapper_List::remove(VST_Wrapper* w) {
    assert(!w->inEngine());
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find(wrappers_.begin(), wrappers_.end(), w);
    if (it != wrappers_.end()) wrappers_.erase(it);
}

bool VST_Wrapper_List::contains(const VST_Wrapper* w) {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(wrappers_.begin(), wrappers_.end(), w) != wrappers_.end();
}

int VST_Wrapper_List::count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(wrappers_.size());
}

VST_Wrapper* VST_Wrapper_List::find(AEffect* effect) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (VST_Wrapper* w : wrappers_)
        if (effect && w->effect() == effect) return w;
    for (VST_Wrapper* w : wrappers_)
        if (!w->effect()) return w;  // the plug-in inside its entry point
    return nullptr;
}

intptr_t VST_Wrapper_List::dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                                    float opt) {
    VST_Wrapper* w = effect ? VST_Wrapper::fromEffect(effect) : nullptr;
    if (!w) w = find(effect);
    return w ? w->audioMasterDispatch(opcode, index, value, ptr, opt) : 0;
}
