#ifndef KV_TEST_PROBE_LIBRARY_H
#define KV_TEST_PROBE_LIBRARY_H
/* "Test Probe": a module library that records every call it gets and lets
 * the test call the host with any of its descriptors. Its pins:
 *   0 "Audio In"  audio input, voice neutral      4 "Label"    text setting "hello"
 *   1 "Audio Out" audio output (copies the input) 5 "MIDI Out" MIDI output
 *   2 "MIDI A"    MIDI input                      6 "Choice"   enum setting "a,b,c"
 *   3 "MIDI B"    MIDI input
 * Descriptors stay allocated (numbered from 0 in the order "main" made
 * them) so that calls after their close can be tried. */
#include <stdint.h>

#include "hosting/module_dll.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    PROBE_MAGIC = 0,       /* 0 the magic, 1 the swapped magic, 2 another value, 3 no descriptor */
    PROBE_OLD_INFO = 1,    /* 1: kvm_get_info gives no id; name and id come by kvm_get_name, kvm_get_id */
    PROBE_PIN_COUNT = 2,   /* pins declared (default 7) */
    PROBE_ENDLESS_PINS = 3,/* 1: every pin number is answered */
    PROBE_IDLE = 4,        /* answer to kvm_idle_query */
    PROBE_ECHO_MIDI = 5,   /* 1: every MIDI word received goes out on "MIDI Out" at its time */
    PROBE_CHOICE_FLAGS = 6,/* flags of "Choice" */
    PROBE_BAD_DIRECTION_AT = 7 /* >= 0: that pin's record has direction 9 */
};

enum { PROBE_PROCESS = 100 }; /* the opcode recorded for a process call: index offset, value count */

typedef struct ProbeRecord {
    int32_t serial;
    int32_t opcode;
    int32_t index;
    int32_t value;
    float opt;
    ModuleDllEvent event; /* for kvm_event */
} ProbeRecord;

typedef void (*probe_set_fn)(int32_t setting, int32_t value);
typedef void (*probe_reset_fn)(void);
typedef int32_t (*probe_log_size_fn)(void);
typedef int32_t (*probe_log_at_fn)(int32_t i, ProbeRecord* out);
typedef int32_t (*probe_descriptor_count_fn)(void);
typedef ModuleDllDescriptor* (*probe_descriptor_fn)(int32_t serial);
typedef intptr_t (*probe_call_host_fn)(int32_t serial, int32_t opcode, int32_t index, intptr_t value, void* ptr);
typedef const char* (*probe_text_fn)(int32_t serial);
typedef intptr_t (*probe_main_answer_fn)(int32_t serial);

#ifdef __cplusplus
}
#endif

#endif
