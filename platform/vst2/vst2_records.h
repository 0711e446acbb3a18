#pragma once
// Small records of the VST 2 interface: the editor rectangle, pin properties
// and key codes.
#include <cstddef>
#include <cstdint>

// Editor size in pixels, answered through effEditGetRect.
struct ERect {
    int16_t top;
    int16_t left;
    int16_t bottom;
    int16_t right;
};

enum VstPinPropertiesFlags : int32_t {
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2,
};

// One audio input or output, answered through effGet{Input,Output}Properties.
struct VstPinProperties {
    char label[64];
    int32_t flags;  // VstPinPropertiesFlags
    int32_t arrangementType;
    char shortLabel[8];
    char future[48];
};

// A key the host passes to the editor (effEditKeyDown, effEditKeyUp).
struct VstKeyCode {
    int32_t character;
    unsigned char virt;      // virtual key
    unsigned char modifier;  // modifier bits
};

static_assert(sizeof(ERect) == 8);
static_assert(offsetof(ERect, bottom) == 4);
static_assert(sizeof(VstPinProperties) == 128);
static_assert(offsetof(VstPinProperties, flags) == 64);
static_assert(offsetof(VstPinProperties, shortLabel) == 72);
static_assert(sizeof(VstKeyCode) == 8);
