/* A library with the module libraries' extension that exports no "main". */
#include "tests/hosting/libraries/library_entry.h"

KV_TEST_EXPORT int kv_not_a_module(void) { return 1; }
