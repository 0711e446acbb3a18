#pragma once
// The control base moved to document/; this name stays only for the engine
// units that still read control documents.
#include "document/control.h"
