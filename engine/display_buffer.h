#pragma once
// The buffers a display unit fills on the audio thread for its document to
// draw on the GUI thread (scope traces, analyser levels, GenProg frames).
// Every value goes in and comes out whole: a paint that meets a capture
// half done shows old and new values side by side, never a torn one.
#include <atomic>

inline void display_store(float& at, float value) { std::atomic_ref<float>(at).store(value, std::memory_order_relaxed); }

inline float display_load(const float& at) {
    return std::atomic_ref<float>(const_cast<float&>(at)).load(std::memory_order_relaxed);
}
