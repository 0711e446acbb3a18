// Off Windows the core runs inside test programs only: no library file and
// no resources.
#include "platform/plugin_module.h"

namespace {
class NativePluginModule : public PluginModule {
public:
    std::string FilePath() override { return {}; }
    std::optional<std::vector<uint8_t>> ResourceBytes(int, const std::string&) override { return std::nullopt; }
    std::string StringResource(int) override { return {}; }
    std::optional<std::vector<uint8_t>> LibraryResourceBytes(const std::string&, int, const std::string&) override {
        return std::nullopt;
    }
};
}  // namespace

PluginModule& platform_plugin_module() {
    static NativePluginModule module;
    return module;
}
