#include "engine/engine_error.h"

void throw_engine_invalid_argument(const char* what) { throw engine_invalid_argument(what); }
