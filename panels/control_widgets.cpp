/*
 * Makes a new widget for a kind number; the caller owns it, and unlisted kinds such as -1 give
 * null.
 */
#include "panels/control_widgets.h"

#include "gui/bmp_ctrl2.h"
#include "gui/skins/anim_bitmap.h"
#include "gui/widgets/my_button.h"

CVisualOb* control_widget_create(int32_t kind) {
    switch (kind) {
        case 0: return new CMyBmpCtrl2;
        case 1: return new CMyButton("", KvRect{});
        case 2: return new CMyBmpCtrlTinted;
        default: return nullptr;
    }
}
