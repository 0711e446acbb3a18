#pragma once
// The widgets a skinned panel control document can make, by kind: 0
// "Bitmap", 1 "Button", 2 "Bitmap (Tinted)".
#include <cstdint>

class CVisualOb;

inline constexpr const char* kControlWidgetKinds = "Bitmap,Button,Bitmap (Tinted)";

// A new widget of that kind, or null (a kind this build has no widget for).
CVisualOb* control_widget_create(int32_t kind);
