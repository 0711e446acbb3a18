#pragma once
// What the window widgets share: their window made at the visual's place in
// the nearest window ancestor, and the skin's "control_edit" font and its
// average character size.
#include <cstdint>

#include "common/geometry.h"

class CWnd;
class CWndOb;
class CVisualOb;

// Creates the widget's system-class window at its rectangle in the nearest
// window ancestor (`extra_height` more pixels below), with the
// "control_edit" font. False when there is no window ancestor (natively).
bool create_widget_window(CWnd& window, CWndOb& visual, const char* class_name, uint32_t style, uintptr_t id,
                          int32_t extra_height = 0);
void* control_edit_font(CVisualOb& visual);
KvSize control_edit_char_size(CVisualOb& visual);
