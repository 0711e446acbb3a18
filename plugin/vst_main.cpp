#include "plugin/vst_main.h"

#include <exception>
#include <mutex>

#include "document/message_box.h"
#include "document/panel_services.h"
#include "document/text_measure.h"
#include "gui/gui_panel_services.h"
#include "gui/skins/skin_text_measure.h"
#include "platform/message_boxes.h"
#include "platform/vst2/vst2_opcodes.h"
#include "plugin/application_files.h"
#include "plugin/kelvortan_app_vst.h"
#include "plugin/kv_vst.h"
#include "plugin/patch_plugin_document.h"

namespace {
// Hosts create instances on several threads at once: the services are
// installed by the first.
std::mutex g_install_lock;

void install_services() {
    std::lock_guard<std::mutex> hold(g_install_lock);
    // The real patch document unless a test installed its own.
    if (!plugin_document_factory()) install_patch_document_factory();
    // The platform's message boxes unless a test installed its own.
    if (!message_box_service()) set_message_box_service(&platform_message_box_service());
    // Text widths in the skins' fonts unless a test installed its own.
    if (!text_measure()) set_text_measure(&skin_text_measure());
    // The panel's visuals unless a test installed its own.
    if (!panel_services()) set_panel_services(&gui_panel_services());
    // The program files' dialog and folders unless a test installed its own.
    if (!fx_file_services()) set_fx_file_services(&application_fx_file_services());
}
}  // namespace

extern "C" AEffect* KV_VST_CALL kv_vst_main(audioMasterCallback host) {
    if (!host) return nullptr;
    try {
        if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
        install_services();
        // The start-up failure flag of this call alone.
        bool startup_failed = false;
        KvVst* plugin = new KvVst(host, &startup_failed);
        if (startup_failed) {
            delete plugin;
            return nullptr;
        }
        return plugin->getAeffect();
    } catch (...) {
        return nullptr;
    }
}
