#include "plugin/vst_main.h"

#include <exception>

#include "platform/vst2/vst2_opcodes.h"
#include "plugin/kv_vst.h"

namespace {
bool g_startup_failed = false;
}

extern "C" AEffect* KV_VST_CALL kv_vst_main(audioMasterCallback host) {
    if (!host) return nullptr;
    try {
        if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
        g_startup_failed = false;
        KvVst* plugin = new KvVst(host, &g_startup_failed);
        if (g_startup_failed) {
            delete plugin;
            return nullptr;
        }
        return plugin->getAeffect();
    } catch (...) {
        return nullptr;
    }
}
