#include "hosting/host_call_thread.h"

#include "document/document_link.h"

namespace {
// Audio calls into hosted libraries this thread is inside (nested when a
// hosted plug-in's engine runs another's).
thread_local int t_audio_calls = 0;
}  // namespace

bool in_audio_call() { return t_audio_calls != 0; }

bool on_application_gui_thread(const ApplicationLink* application) {
    return application && !in_audio_call() && application->OnGuiThread();
}

AudioCallScope::AudioCallScope() { ++t_audio_calls; }

AudioCallScope::~AudioCallScope() { --t_audio_calls; }
