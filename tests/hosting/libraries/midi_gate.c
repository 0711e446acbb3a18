/* "Test MIDI Gate": "Gate Out" rises to "Gate Level" (a text pin, in volts)
 * at the sample of each note on of "MIDI In" and falls to 0 at the sample
 * where the last held note ends (a note on of velocity 0 ends a note). The
 * level text is taken through the host each time the pin changes. */
#include <stdint.h>
#include <stdlib.h>

#include "tests/hosting/libraries/library_entry.h"

enum { PIN_MIDI, PIN_LEVEL, PIN_GATE };
/* Limit on changes waiting for process; add_change drops a change that arrives when the queue is
   full. */
enum { MAX_CHANGES = 256 };

typedef struct Change {
    uint32_t time;
    int32_t held; /* notes held from this sample on */
} Change;

typedef struct Gate {
    ModuleDllDescriptor d;
    ModuleDllHostFunction host;
    char* level_text; /* set by the host */
    float* out;
    float level;      /* signal units */
    /* Count as of the last rendered sample. Notes that have arrived but not yet been reached are
       counted in the queue instead. */
    int32_t held;
    /* Kept in order of arrival. process takes entries from the front and stops at the first one
       still ahead, so it relies on times that do not go backwards. */
    Change changes[MAX_CHANGES];
    int32_t change_count;
} Gate;

static intptr_t call_host(Gate* g, int32_t opcode, int32_t index, intptr_t value, intptr_t time) {
    return g->host(&g->d, opcode, index, value, (void*)time, 0.0f);
}

static void add_change(Gate* g, uint32_t time, int32_t held) {
    if (g->change_count < MAX_CHANGES) {
        g->changes[g->change_count].time = time;
        g->changes[g->change_count].held = held;
        ++g->change_count;
    }
}

/* The status is in the low byte, with the channel masked off, and the velocity is in bits 16 to
   22: 0x643C90 is a note on with velocity 100. Note numbers are ignored, since only the count of
   held notes matters, and a stray note off cannot take it below 0. */
static void on_midi(Gate* g, uint32_t time, uint32_t word) {
    const uint32_t status = word & 0xF0u;
    const uint32_t velocity = (word >> 16) & 0x7Fu;
    /* Continues from the newest queued change, because g->held lags until process catches up. Two
       note ons before a block thus queue counts 1 and 2, not 1 and 1. */
    int32_t held = g->change_count > 0 ? g->changes[g->change_count - 1].held : g->held;
    if (status == 0x90u && velocity > 0)
        ++held;
    else if (status == 0x80u || status == 0x90u)
        held = held > 0 ? held - 1 : 0;
    else
        return;
    add_change(g, time, held);
}

static intptr_t describe_pin(Gate* g, int32_t index, ModuleDllPinInfo* pin) {
    switch (index) {
        case PIN_MIDI:
            /* No variable is set for this pin, as its data arrives as events through the
               dispatcher. */
            pin->direction = KV_DR_IN;
            pin->datatype = KV_DT_MIDI;
            pin->name = "MIDI In";
            return 1;
        case PIN_LEVEL:
            pin->variable = &g->level_text;
            pin->direction = KV_DR_PARAMETER;
            pin->datatype = KV_DT_TEXT;
            pin->name = "Gate Level";
            pin->default_text = "5";
            return 1;
        case PIN_GATE:
            pin->variable = &g->out;
            pin->direction = KV_DR_OUT;
            pin->datatype = KV_DT_AUDIO;
            pin->name = "Gate Out";
            return 1;
        default: return 0;
    }
}

static intptr_t dispatcher(ModuleDllDescriptor* d, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                           float opt) {
    Gate* g = (Gate*)d;
    (void)value;
    (void)opt;
    switch (opcode) {
        case kvm_get_info: {
            ModuleDllInfo* info = (ModuleDllInfo*)ptr;
            info->name = "Test MIDI Gate";
            info->id = "Test MIDI Gate";
            info->description = "Test MIDI Gate: a gate of the text pin's level while notes are held.";
            return 0;
        }
        case kvm_pin_info: return describe_pin(g, index, (ModuleDllPinInfo*)ptr);
        case kvm_open:
            /* Announced once as running, from the current sample time, because the gate may change
               at any sample; later level or note changes need no further announcement. */
            call_host(g, kvh_set_output_state, PIN_GATE, KV_ST_RUN, call_host(g, kvh_sample_time, 0, 0, 0));
            return 0;
        case kvm_event: {
            const ModuleDllEvent* e = (const ModuleDllEvent*)ptr;
            if (e->type == KV_EVENT_MIDI) {
                on_midi(g, (uint32_t)e->time_stamp, (uint32_t)e->parm1);
            } else if (e->type == KV_EVENT_STATE_CHANGE && e->payload == PIN_LEVEL) {
                /* Must come before level_text is read, since this call is what brings the new text
                   in. */
                call_host(g, kvh_text_changed, PIN_LEVEL, e->parm2, 0);
                /* Volts become signal units by dividing by 10, so "2.5" gives 0.25. A null text
                   gives 0, as does text that does not start with a number. */
                g->level = g->level_text ? (float)(strtod(g->level_text, 0) / 10.0) : 0.0f;
            }
            return 0;
        }
        case kvm_close: free(g); return 0;
        default: return 0;
    }
}

static void process(ModuleDllDescriptor* d, int32_t offset, int32_t count) {
    Gate* g = (Gate*)d;
    const uint32_t start = (uint32_t)call_host(g, kvh_sample_time, 0, 0, 0);
    float* out = g->out + offset;
    int32_t next = 0;
    for (int32_t i = 0; i < count; ++i) {
        /* The signed difference keeps the order right when the 32-bit sample time wraps. With
           start 64, a change at 100 takes effect at i = 36; one whose time has already passed
           applies at the first sample. The loop lets several changes share a sample, the last one
           winning. */
        while (next < g->change_count && (int32_t)(g->changes[next].time - (start + (uint32_t)i)) <= 0)
            g->held = g->changes[next++].held;
        out[i] = g->held > 0 ? g->level : 0.0f;
    }
    /* Changes of later blocks wait. */
    int32_t kept = 0;
    /* Moves the unreached changes to the front. Copying forwards in place works because kept never
       exceeds k. */
    for (int32_t k = next; k < g->change_count; ++k) g->changes[kept++] = g->changes[k];
    g->change_count = kept;
}

/* The zeroed object starts with no notes held, an empty queue and level 0, so the output stays
   silent until a "Gate Level" event has set the level. */
KV_LIBRARY_MAIN {
    Gate* g = (Gate*)calloc(1, sizeof *g);
    if (!g) return 0;
    g->d.magic = KV_MODULE_DLL_MAGIC;
    g->d.dispatcher = dispatcher;
    g->d.process = process;
    g->host = host;
    return &g->d;
}
