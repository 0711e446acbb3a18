#include "platform/process_launcher.h"

namespace {
// The commands are Windows command lines: natively nothing is started.
class NoLauncher : public ProcessLauncher {
public:
    bool Launch(const std::string&, const std::string&) override { return false; }
};
}  // namespace

ProcessLauncher& platform_process_launcher() {
    static NoLauncher launcher;
    return launcher;
}
