#pragma once
// Every wrapper that holds a loaded plug-in library, in load order, and the
// routing of the plug-in's host calls to its wrapper.
//
// A loaded plug-in's record carries its wrapper in the host's own field
// (AEffect::resvd1), so calls from the audio thread are routed without
// reading the list. Only a plug-in calling from inside its entry point (no
// record yet) is routed through the list: to the first wrapper that has no
// effect yet. The list changes on the GUI thread under a lock, and never
// while a wrapper it adds or removes is part of a running engine.
#include <cstdint>
#include <mutex>
#include <vector>

struct AEffect;
class VST_Wrapper;

class VST_Wrapper_List {
public:
    VST_Wrapper_List() = default;
    VST_Wrapper_List(const VST_Wrapper_List&) = delete;
    VST_Wrapper_List& operator=(const VST_Wrapper_List&) = delete;

    void append(VST_Wrapper* w);
    // Removes that wrapper's first entry (by identity); nothing when it is
    // not listed.
    void remove(VST_Wrapper* w);
    bool contains(const VST_Wrapper* w);
    int count();

    intptr_t dispatch(AEffect* effect, int32_t opcode, int32_t index, intptr_t value, void* ptr, float opt);

private:
    VST_Wrapper* find(AEffect* effect);

    std::mutex mutex_;
    std::vector<VST_Wrapper*> wrappers_;
};

// Made at the first call and never destroyed.
VST_Wrapper_List& vst_wrapper_list();
