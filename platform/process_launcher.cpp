#include "platform/process_launcher.h"

#include <atomic>

namespace {
std::atomic<ProcessLauncher*> g_installed{nullptr};
}  // namespace

ProcessLauncher& process_launcher() {
    ProcessLauncher* l = g_installed.load();
    return l ? *l : platform_process_launcher();
}

void set_process_launcher(ProcessLauncher* launcher) { g_installed.store(launcher); }
