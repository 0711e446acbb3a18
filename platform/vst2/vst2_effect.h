#pragma once
// The VST 2 effect record and the C calls between a host and a plug-in.
// Layouts follow the published binary interface on 32- and 64-bit Windows:
// natural alignment, pointers and pointer-sized integers at their own size.
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define KV_VST_CALL __cdecl
#else
#define KV_VST_CALL
#endif

struct AEffect;

// The host's callback, handed to the plug-in's entry point.
using audioMasterCallback = intptr_t(KV_VST_CALL*)(AEffect* effect, int32_t opcode, int32_t index,
                                                   intptr_t value, void* ptr, float opt);
using AEffectDispatcherProc = intptr_t(KV_VST_CALL*)(AEffect* effect, int32_t opcode, int32_t index,
                                                     intptr_t value, void* ptr, float opt);
using AEffectProcessProc = void(KV_VST_CALL*)(AEffect* effect, float** inputs, float** outputs,
                                              int32_t frames);
using AEffectProcessDoubleProc = void(KV_VST_CALL*)(AEffect* effect, double** inputs, double** outputs,
                                                    int32_t frames);
using AEffectSetParameterProc = void(KV_VST_CALL*)(AEffect* effect, int32_t index, float value);
using AEffectGetParameterProc = float(KV_VST_CALL*)(AEffect* effect, int32_t index);

// The exported entry point ("VSTPluginMain", or "main" for older hosts).
using VstPluginEntry = AEffect*(KV_VST_CALL*)(audioMasterCallback host);

// Four characters packed first-highest, as the interface writes ids.
constexpr int32_t vst_four_char(const char (&text)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(text[3])));
}

constexpr int32_t kEffectMagic = vst_four_char("VstP");
static_assert(kEffectMagic == 0x56737450);

// Bits of AEffect::flags.
enum VstEffectFlags : int32_t {
    effFlagsHasEditor = 1 << 0,
    effFlagsHasClip = 1 << 1,
    effFlagsHasVu = 1 << 2,
    effFlagsCanMono = 1 << 3,
    effFlagsCanReplacing = 1 << 4,
    effFlagsProgramChunks = 1 << 5,
    effFlagsIsSynth = 1 << 8,
    effFlagsNoSoundInStop = 1 << 9,
    effFlagsExtIsAsync = 1 << 10,
    effFlagsExtHasBuffer = 1 << 11,
    effFlagsCanDoubleReplacing = 1 << 12,
};

// The record a plug-in returns from its entry point; the host reaches the
// plug-in only through it.
struct AEffect {
    int32_t magic;  // kEffectMagic
    AEffectDispatcherProc dispatcher;
    AEffectProcessProc process;  // accumulating: adds into the outputs
    AEffectSetParameterProc setParameter;
    AEffectGetParameterProc getParameter;
    int32_t numPrograms;
    int32_t numParams;
    int32_t numInputs;
    int32_t numOutputs;
    int32_t flags;
    intptr_t resvd1;  // the host's own; the plug-in leaves both at 0
    intptr_t resvd2;
    int32_t initialDelay;
    int32_t realQualities;
    int32_t offQualities;
    float ioRatio;
    void* object;  // the plug-in's own object
    void* user;
    int32_t uniqueID;
    int32_t version;
    AEffectProcessProc processReplacing;  // writes the outputs
    AEffectProcessDoubleProc processDoubleReplacing;
    char future[56];
};

#if INTPTR_MAX == INT64_MAX
static_assert(sizeof(AEffect) == 192);
static_assert(offsetof(AEffect, numPrograms) == 40);
static_assert(offsetof(AEffect, flags) == 56);
static_assert(offsetof(AEffect, resvd1) == 64);
static_assert(offsetof(AEffect, initialDelay) == 80);
static_assert(offsetof(AEffect, ioRatio) == 92);
static_assert(offsetof(AEffect, object) == 96);
static_assert(offsetof(AEffect, uniqueID) == 112);
static_assert(offsetof(AEffect, processReplacing) == 120);
static_assert(offsetof(AEffect, future) == 136);
#else
static_assert(sizeof(AEffect) == 144);
static_assert(offsetof(AEffect, numPrograms) == 20);
static_assert(offsetof(AEffect, flags) == 36);
static_assert(offsetof(AEffect, resvd1) == 40);
static_assert(offsetof(AEffect, initialDelay) == 48);
static_assert(offsetof(AEffect, ioRatio) == 60);
static_assert(offsetof(AEffect, object) == 64);
static_assert(offsetof(AEffect, uniqueID) == 72);
static_assert(offsetof(AEffect, processReplacing) == 80);
static_assert(offsetof(AEffect, future) == 88);
#endif
