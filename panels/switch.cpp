#include "panels/switch.h"

KV_IMPLEMENT_SERIAL(CSwitch, CUG, 1, false)
