/*
 * Registers the class for serialization as a CControl, which supplies its behaviour.
 */
#include "panels/push_button.h"

KV_IMPLEMENT_SERIAL(Ctl_PushButton, CControl, 1, false)
