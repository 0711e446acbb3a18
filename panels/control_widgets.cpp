#include "panels/control_widgets.h"

#include "gui/bmp_ctrl2.h"
#include "gui/skins/anim_bitmap.h"

CVisualOb* control_widget_create(int32_t kind) {
    switch (kind) {
        case 0: return new CMyBmpCtrl2;
        case 2: return new CMyBmpCtrlTinted;
        default: return nullptr;  // the window button comes with the window widgets
    }
}
