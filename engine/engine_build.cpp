#include "engine/engine_build.h"

namespace {
KvAudioMaster* g_build_master = nullptr;
}

EngineBuildScope::EngineBuildScope(KvAudioMaster* master) : previous_(g_build_master) { g_build_master = master; }

EngineBuildScope::~EngineBuildScope() { g_build_master = previous_; }

KvAudioMaster* engine_build_master() { return g_build_master; }
