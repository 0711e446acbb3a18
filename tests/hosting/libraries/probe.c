/* The probe library (see probe.h). */
#include "tests/hosting/libraries/probe.h"

#include <stdlib.h>
#include <string.h>

#include "tests/hosting/libraries/library_entry.h"

enum { MAX_PROBES = 256, MAX_RECORDS = 8192, PINS = 7 };

typedef struct Probe {
    ModuleDllDescriptor d;
    ModuleDllHostFunction host;
    int32_t serial;
    float* in;
    float* out;
    char* label;
    int16_t choice;
    float extra;
    intptr_t main_answer;
} Probe;

/* Indexed by serial and never compacted: freeing a probe leaves a null entry, so a serial always
   means the same descriptor. */
static Probe* probes[MAX_PROBES];
static int32_t probe_count;
static ProbeRecord records[MAX_RECORDS];
static int32_t record_count;
/* Shared by all probes and indexed by the PROBE_ constants of probe.h. */
static int32_t settings[8];
static int settings_made;

static void defaults(void) {
    memset(settings, 0, sizeof settings);
    settings[PROBE_PIN_COUNT] = PINS;
    settings[PROBE_BAD_DIRECTION_AT] = -1;
    settings_made = 1;
}

/* The library's entry point and kv_probe_set may each come first. Without this the zeroed array
   would mean no pins and a bad direction on pin 0, and later defaults would wipe what a test had
   set. */
static void ensure_settings(void) {
    if (!settings_made) defaults();
}

/* Returns null once the log is full, and that call goes unrecorded, so a caller that adds to the
   record must check it. The value is narrowed to 32 bits. */
static ProbeRecord* record(Probe* p, int32_t opcode, int32_t index, intptr_t value, float opt) {
    if (record_count >= MAX_RECORDS) return 0;
    ProbeRecord* r = &records[record_count++];
    memset(r, 0, sizeof *r);
    r->serial = p->serial;
    r->opcode = opcode;
    r->index = index;
    r->value = (int32_t)value;
    r->opt = opt;
    return r;
}

static intptr_t describe_pin(Probe* p, int32_t index, ModuleDllPinInfo* pin) {
    if (index < 0) return 0;
    /* The count may be set below or above the seven named pins: 9 adds indices 7 and 8, both
       described by the default case. The endless setting lifts the upper bound altogether. */
    if (index >= settings[PROBE_PIN_COUNT] && !settings[PROBE_ENDLESS_PINS]) return 0;
    switch (index) {
        case 0:
            pin->variable = &p->in;
            pin->direction = KV_DR_IN;
            pin->datatype = KV_DT_AUDIO;
            pin->name = "Audio In";
            pin->default_text = "0";
            pin->flags = KV_PIN_VOICE_NEUTRAL;
            break;
        case 1:
            pin->variable = &p->out;
            pin->direction = KV_DR_OUT;
            pin->datatype = KV_DT_AUDIO;
            pin->name = "Audio Out";
            break;
        case 2:
        case 3:
            pin->direction = KV_DR_IN;
            pin->datatype = KV_DT_MIDI;
            pin->name = index == 2 ? "MIDI A" : "MIDI B";
            break;
        case 4:
            pin->variable = &p->label;
            pin->direction = KV_DR_PARAMETER;
            pin->datatype = KV_DT_TEXT;
            pin->name = "Label";
            pin->default_text = "hello";
            break;
        case 5:
            pin->direction = KV_DR_OUT;
            pin->datatype = KV_DT_MIDI;
            pin->name = "MIDI Out";
            break;
        case 6:
            pin->variable = &p->choice;
            pin->direction = KV_DR_PARAMETER;
            pin->datatype = KV_DT_ENUM;
            pin->name = "Choice";
            pin->default_text = "1";
            pin->list = "a,b,c";
            pin->flags = settings[PROBE_CHOICE_FLAGS];
            break;
        default:
            /* Every index from 7 up shares this one variable and name. */
            pin->variable = &p->extra;
            pin->direction = KV_DR_PARAMETER;
            pin->datatype = KV_DT_FLOAT;
            pin->name = "Extra";
            pin->default_text = "0";
            break;
    }
    /* Done after the switch so that it overrides the direction of whichever pin was chosen. The
       default of -1 matches no index. */
    if (index == settings[PROBE_BAD_DIRECTION_AT]) pin->direction = 9;
    return 1;
}

static intptr_t dispatcher(ModuleDllDescriptor* d, int32_t opcode, int32_t index, intptr_t value, void* ptr,
                           float opt) {
    Probe* p = (Probe*)d;
    switch (opcode) {
        case kvm_get_info: {
            ModuleDllInfo* info = (ModuleDllInfo*)ptr;
            record(p, opcode, index, value, opt);
            /* Leaves the caller's record untouched, though the call itself is already in the log. */
            if (settings[PROBE_OLD_INFO]) return 0;
            info->name = "Test Probe";
            info->id = "Test Probe";
            info->description = "Records what it is told.";
            info->flags = 0x200 | 0x1; /* never suspended; the second is no library's */
            return 0;
        }
        case kvm_get_name:
            record(p, opcode, index, value, opt);
            strcpy((char*)ptr, "Old Probe");
            return 0;
        case kvm_get_id:
            record(p, opcode, index, value, opt);
            strcpy((char*)ptr, "Old Probe Id");
            return 0;
        case kvm_pin_info: {
            const intptr_t answer = describe_pin(p, index, (ModuleDllPinInfo*)ptr);
            /* Recorded after the pin is described, so that the log holds the answer given and not
               the value passed in. */
            record(p, opcode, index, answer, opt);
            return answer;
        }
        case kvm_event: {
            const ModuleDllEvent* e = (const ModuleDllEvent*)ptr;
            ProbeRecord* r = record(p, opcode, index, value, opt);
            /* Copied whole, so the log does not depend on the caller's event staying alive. */
            if (r) r->event = *e;
            /* Index 4 is "Label": the new text is taken up through the host, and kv_probe_text can
               then show it. */
            if (e->type == KV_EVENT_STATE_CHANGE && e->payload == 4)
                p->host(&p->d, kvh_text_changed, 4, e->parm2, 0, 0.0f);
            /* Sent on pin 5, "MIDI Out", with the event's own time stamp, so the echo keeps its
               sample position. */
            if (e->type == KV_EVENT_MIDI && settings[PROBE_ECHO_MIDI])
                p->host(&p->d, kvh_midi_out, 5, e->parm1, (void*)(intptr_t)e->time_stamp, 0.0f);
            return 0;
        }
        case kvm_idle_query:
            record(p, opcode, index, value, opt);
            return settings[PROBE_IDLE];
        /* kvm_close lands here too and frees nothing, which is what keeps a closed descriptor
           usable until kv_probe_free_all. */
        default: record(p, opcode, index, value, opt); return 0;
    }
}

static void process(ModuleDllDescriptor* d, int32_t offset, int32_t count) {
    Probe* p = (Probe*)d;
    record(p, PROBE_PROCESS, offset, count, 0.0f);
    /* Until both buffer pointers are set the call is only logged. The offset counts samples and
       applies to both buffers. */
    if (p->in && p->out) memcpy(p->out + offset, p->in + offset, (size_t)count * sizeof(float));
}

/* The checks come before the allocation, so a refused call uses up no serial. The probe is listed
   before its magic is chosen, so even one the host rejects can be reached by serial and freed. */
KV_LIBRARY_MAIN {
    ensure_settings();
    if (settings[PROBE_MAGIC] == 3 || probe_count >= MAX_PROBES) return 0;
    Probe* p = (Probe*)calloc(1, sizeof *p);
    if (!p) return 0;
    p->serial = probe_count;
    probes[probe_count++] = p;
    switch (settings[PROBE_MAGIC]) {
        case 1: p->d.magic = KV_MODULE_DLL_MAGIC_SWAPPED; break;
        case 2: p->d.magic = KV_MODULE_DLL_MAGIC + 1; break;
        default: p->d.magic = KV_MODULE_DLL_MAGIC; break;
    }
    p->d.dispatcher = dispatcher;
    p->d.process = process;
    p->host = host;
    /* A call from inside "main", before any descriptor is bound. */
    ModuleDllDescriptor* voice0 = &p->d;
    p->main_answer = host(&p->d, kvh_voice0_descriptor, 0, 0, &voice0, 0.0f);
    return &p->d;
}

/* Settings outside 0 to 7 are ignored. Pin, echo and idle settings act from the next call on
   existing probes too, while PROBE_MAGIC is read only when a descriptor is made. */
KV_TEST_EXPORT void kv_probe_set(int32_t setting, int32_t value) {
    ensure_settings();
    if (setting >= 0 && setting < 8) settings[setting] = value;
}

/* Restores the settings and empties the log, but existing probes and their serials remain. */
KV_TEST_EXPORT void kv_probe_reset(void) {
    defaults();
    record_count = 0;
}

KV_TEST_EXPORT void kv_probe_clear_log(void) { record_count = 0; }

/* Frees every descriptor (the numbers stay taken): the library may be
   unloaded afterwards. */
KV_TEST_EXPORT void kv_probe_free_all(void) {
    /* probe_count is left alone, so a later descriptor gets a fresh serial and the nulled entries
       make repeated calls harmless to free. */
    for (int32_t i = 0; i < probe_count; ++i) {
        free(probes[i]);
        probes[i] = 0;
    }
}

KV_TEST_EXPORT int32_t kv_probe_log_size(void) { return record_count; }

/* Returns 0 and leaves out unchanged when there is no such record. */
KV_TEST_EXPORT int32_t kv_probe_log_at(int32_t i, ProbeRecord* out) {
    if (i < 0 || i >= record_count) return 0;
    *out = records[i];
    return 1;
}

KV_TEST_EXPORT int32_t kv_probe_descriptor_count(void) { return probe_count; }

/* Null both for a serial never given out and for a freed probe; the functions below turn that into
   0. */
static Probe* probe_at(int32_t serial) { return serial >= 0 && serial < probe_count ? probes[serial] : 0; }

KV_TEST_EXPORT ModuleDllDescriptor* kv_probe_descriptor(int32_t serial) {
    Probe* p = probe_at(serial);
    return p ? &p->d : 0;
}

/* A result of 0 may be the host's own answer or mean that the serial has no probe. */
KV_TEST_EXPORT intptr_t kv_probe_call_host(int32_t serial, int32_t opcode, int32_t index, intptr_t value, void* ptr) {
    Probe* p = probe_at(serial);
    return p ? p->host(&p->d, opcode, index, value, ptr, 0.0f) : 0;
}

/* Gives the pointer currently in the pin's variable, not a copy, and null if nothing has been
   stored there. */
KV_TEST_EXPORT const char* kv_probe_text(int32_t serial) {
    Probe* p = probe_at(serial);
    return p ? p->label : 0;
}

KV_TEST_EXPORT intptr_t kv_probe_main_answer(int32_t serial) {
    Probe* p = probe_at(serial);
    return p ? p->main_answer : 0;
}
