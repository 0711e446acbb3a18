/*
 * Default editor without a window: it gives no rectangle and refuses to open, but keeps the parent
 * handle until close.
 */
#include "platform/vst2/aeff_editor.h"

AEffEditor::AEffEditor(AudioEffect* effect) : effect(effect), systemWindow(nullptr), updateFlag(0) {}

bool AEffEditor::getRect(ERect** rect) {
    if (rect) {
        *rect = nullptr;
    }
    return false;
}

bool AEffEditor::open(void* parent) {
    systemWindow = parent;
    return false;
}

void AEffEditor::close() {
    systemWindow = nullptr;
}
