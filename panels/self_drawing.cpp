/*
 * Builds the panel view in order: the common module decoration, then the host window.
 */
#include "panels/self_drawing.h"

KV_IMPLEMENT_SERIAL(Ctl_SelfDrawing, CControl, 1, false)

void Ctl_SelfDrawing::DecorateView(CVisualOb& group) {
    CUG::DecorateView(group);
    CreateVisual(group);
}
