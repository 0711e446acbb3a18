#ifndef KV_TEST_LIBRARY_ENTRY_H
#define KV_TEST_LIBRARY_ENTRY_H
/* The entry point of a test module library: a C function exported under
   the name "main" (on Windows by the library's .def file, elsewhere by an
   assembler name, since a C function called main is the program's). */
#include "hosting/module_dll.h"

#if defined(_WIN32)
#define KV_TEST_EXPORT
#define KV_LIBRARY_MAIN ModuleDllDescriptor* kv_module_main(ModuleDllHostFunction host)
#else
#define KV_TEST_EXPORT __attribute__((visibility("default")))
#define KV_LIBRARY_MAIN                                                                         \
    KV_TEST_EXPORT ModuleDllDescriptor* kv_module_main(ModuleDllHostFunction host) __asm__("main"); \
    ModuleDllDescriptor* kv_module_main(ModuleDllHostFunction host)
#endif

#endif
