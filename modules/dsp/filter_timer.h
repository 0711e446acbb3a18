#pragma once
// The timed calls of a filter (the preset at open, the settle checks): a
// filter keeps at most one check and the preset pending.
#include "engine/unit_timer.h"

using filter_timer = unit_timer;
