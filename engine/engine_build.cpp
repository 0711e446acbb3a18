#include "engine/engine_build.h"

namespace {
// Per thread: instances build their engines on several threads at once.
thread_local KvAudioMaster* t_build_master = nullptr;
}

EngineBuildScope::EngineBuildScope(KvAudioMaster* master) : previous_(t_build_master) { t_build_master = master; }

EngineBuildScope::~EngineBuildScope() { t_build_master = previous_; }

KvAudioMaster* engine_build_master() { return t_build_master; }
