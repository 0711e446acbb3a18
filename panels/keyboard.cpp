#include "panels/keyboard.h"

// Stored files name the control base as its base class.
KV_IMPLEMENT_SERIAL(Ctl_Keyboard, CControl, 1, false)
