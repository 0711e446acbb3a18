#include "document/load_version.h"

namespace {
// Per thread: several instances read their documents on several threads at
// once, each at its own file's version.
thread_local int32_t t_load_version = kCurrentFileVersion;
}  // namespace

int32_t get_load_version() { return t_load_version; }

LoadVersionScope::LoadVersionScope(int32_t version) : previous_(t_load_version) { t_load_version = version; }

LoadVersionScope::~LoadVersionScope() { t_load_version = previous_; }
