#pragma once
// The plug-in's entry point, exported from the DLL as "main" and
// "VSTPluginMain".
#include "platform/vst2/vst2_effect.h"

extern "C" AEffect* KV_VST_CALL kv_vst_main(audioMasterCallback host);
