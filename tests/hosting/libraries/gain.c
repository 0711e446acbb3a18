/* "Test Gain": "Signal Out" = "Signal In" x "Gain".
 *
 * Built twice. The second build (KV_GAIN_SECOND_BUILD) is the same module
 * rebuilt with other pins: pin 3 is the setting "Offset" where the first
 * build has the output "Spare Out", a new output "Inverted Out" follows,
 * and "Signal Out" becomes "Signal In" x "Gain" + "Offset". KV_GAIN_ID
 * gives the module another id (a module of its own for reload tests). */
#include <stdint.h>
#include <stdlib.h>

#include "tests/hosting/libraries/library_entry.h"

#ifndef KV_GAIN_ID
#define KV_GAIN_ID "Test Gain"
#endif

/* The values are the pin indices used in describe_pin, in events and in calls to the host. The
   fourth has a neutral name because its kind depends on the build, and the fifth is answered only
   by the second build. */
enum { PIN_IN, PIN_GAIN, PIN_OUT, PIN_FOURTH, PIN_INVERTED };

typedef struct Gain {
    ModuleDllDescriptor d; /* first: the host's view of this object */
    ModuleDllHostFunction host;
    /* Not assigned in this library: describe_pin hands out the address of the pointer, and process
       reads through whatever has been stored there. */
    float* in;
    float gain;
    float* out;
#ifdef KV_GAIN_SECOND_BUILD
    float offset;
    float* inverted;
#else
    float* spare;
#endif
    /* Last state reported for "Signal In", kept so that a change on another pin can be announced
       according to what the input is doing. */
    int32_t in_state;
} Gain;

/* The time travels in the host function's pointer argument, so it is cast and not passed by
   address. */
static intptr_t call_host(Gain* g, int32_t opcode, int32_t index, intptr_t value, intptr_t time) {
    return g->host(&g->d, opcode, index, value, (void*)time, 0.0f);
}

/* Every output streams while the input streams, else holds a new value. */
static void announce_outputs(Gain* g, int32_t time) {
    const intptr_t state = g->in_state == KV_ST_RUN ? KV_ST_RUN : KV_ST_ONE_OFF;
    call_host(g, kvh_set_output_state, PIN_OUT, state, time);
#ifdef KV_GAIN_SECOND_BUILD
    call_host(g, kvh_set_output_state, PIN_INVERTED, state, time);
#else
    call_host(g, kvh_set_output_state, PIN_FOURTH, state, time);
#endif
}

/* Returns 1 with the record filled, or 0 for an index past the last pin (4 in the first build, 5
   in the second). Fields a pin has no use for, such as an output's default text, are left as the
   caller passed them. */
static intptr_t describe_pin(Gain* g, int32_t index, ModuleDllPinInfo* pin) {
    switch (index) {
        case PIN_IN:
            pin->variable = &g->in;
            pin->direction = KV_DR_IN;
            pin->datatype = KV_DT_AUDIO;
            pin->name = "Signal In";
            pin->default_text = "0";
            return 1;
        case PIN_GAIN:
            pin->variable = &g->gain;
            pin->direction = KV_DR_PARAMETER;
            pin->datatype = KV_DT_FLOAT;
            pin->name = "Gain";
            pin->default_text = "1";
            return 1;
        case PIN_OUT:
            pin->variable = &g->out;
            pin->direction = KV_DR_OUT;
            pin->datatype = KV_DT_AUDIO;
            pin->name = "Signal Out";
            return 1;
#ifdef KV_GAIN_SECOND_BUILD
        /* The index that is an output in the other build is a parameter here, so a document
           matched by index and name finds both changed. */
        case PIN_FOURTH:
            pin->variable = &g->offset;
            pin->direction = KV_DR_PARAMETER;
            pin->datatype = KV_DT_FLOAT;
            pin->name = "Offset";
            pin->default_text = "0.25";
            return 1;
        case PIN_INVERTED:
            pin->variable = &g->inverted;
            pin->direction = KV_DR_OUT;
            pin->datatype = KV_DT_AUDIO;
            pin->name = "Inverted Out";
            return 1;
#else
        case PIN_FOURTH:
            pin->variable = &g->spare;
            pin->direction = KV_DR_OUT;
            pin->datatype = KV_DT_AUDIO;
            pin->name = "Spare Out";
            return 1;
#endif
        default: return 0;
    }
}

static intptr_t dispatcher(ModuleDllDescriptor* d, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                           float opt) {
    /* Valid because the descriptor is the first member, so both share one address; process relies
       on the same layout. */
    Gain* g = (Gain*)d;
    (void)value;
    (void)opt;
    switch (opcode) {
        case kvm_get_info: {
            ModuleDllInfo* info = (ModuleDllInfo*)ptr;
            info->name = KV_GAIN_ID;
            info->id = KV_GAIN_ID;
#ifdef KV_GAIN_SECOND_BUILD
            info->description = "Test Gain, second build: input x gain + offset.";
#else
            info->description = "Test Gain: input x gain.";
#endif
            return 0;
        }
        case kvm_pin_info: return describe_pin(g, index, (ModuleDllPinInfo*)ptr);
        case kvm_event: {
            const ModuleDllEvent* e = (const ModuleDllEvent*)ptr;
            if (e->type != KV_EVENT_STATE_CHANGE) return 0;
            /* Only the input's own event updates the stored state, but a change on any pin
               announces the outputs. A new "Gain" on a still input therefore gives a one-off at
               the event's time, and on a running input it repeats the run state. */
            if (e->payload == PIN_IN) g->in_state = e->parm1;
            announce_outputs(g, e->time_stamp);
            return 0;
        }
        /* Ends the object that KV_LIBRARY_MAIN allocated, and with it the descriptor inside, so
           neither may be used after this call. */
        case kvm_close: free(g); return 0;
        default: return 0;
    }
}

static void process(ModuleDllDescriptor* d, int32_t offset, int32_t count) {
    Gain* g = (Gain*)d;
    const float* in = g->in + offset;
    float* out = g->out + offset;
    const float gain = g->gain;
#ifdef KV_GAIN_SECOND_BUILD
    float* inverted = g->inverted + offset;
    for (int32_t i = 0; i < count; ++i) {
        /* The offset is added after the gain, and the second output negates the finished sum:
           input 0.5, gain 1 and offset 0.25 give 0.75 and -0.75. */
        out[i] = in[i] * gain + g->offset;
        inverted[i] = -out[i];
    }
#else
    for (int32_t i = 0; i < count; ++i) out[i] = in[i] * gain;
#endif
}

/* Zeroed memory leaves the buffer pointers null and the input state 0 until the host supplies
   them. The gain starts at 1 to agree with the pin's default text. A failed allocation returns no
   descriptor. */
KV_LIBRARY_MAIN {
    Gain* g = (Gain*)calloc(1, sizeof *g);
    if (!g) return 0;
    g->d.magic = KV_MODULE_DLL_MAGIC;
    g->d.dispatcher = dispatcher;
    g->d.process = process;
    g->host = host;
    g->gain = 1.0f;
    return &g->d;
}
