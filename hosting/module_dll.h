#ifndef KV_HOSTING_MODULE_DLL_H
#define KV_HOSTING_MODULE_DLL_H
/*
 * The interface between Kelvortan and a module library ("KV Plugin"): a
 * dynamic library with the extension "kvp" that adds one module type. This
 * header is plain C so that libraries can be written in C or C++.
 *
 * The library exports
 *
 *     ModuleDllDescriptor* main(ModuleDllHostFunction host);
 *
 * Kelvortan calls it once for every engine object of the module type (voice
 * clones included) and once more to describe the type; each call answers a
 * new descriptor, or null. The descriptor belongs to the library. Kelvortan
 * reads and writes only the four fields named below, and after it has sent
 * the close opcode (which every bound descriptor gets exactly once, also
 * when it was never opened) it never touches the descriptor again: the
 * library may free it then. Host calls made with a descriptor after its
 * close, or during it, are answered 0.
 *
 * Widths: every field and argument the 32-bit build fixes at 32 bits that
 * carries an address (dispatcher answers, the value argument) is
 * pointer-sized, so the same declarations serve 64-bit builds.
 */
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ModuleDllDescriptor ModuleDllDescriptor;

/* The library's dispatcher: answers the opcodes kvm_* below. */
typedef intptr_t (*ModuleDllDispatcher)(ModuleDllDescriptor* descriptor, int32_t opcode, int32_t index,
                                        intptr_t value, void* ptr, float opt);
/* Kelvortan's answer to the library: opcodes kvh_* below. */
typedef intptr_t (*ModuleDllHostFunction)(ModuleDllDescriptor* descriptor, int32_t opcode, int32_t index,
                                          intptr_t value, void* ptr, float opt);
/* Writes sample_count samples of every output from buffer_offset on. */
typedef void (*ModuleDllProcess)(ModuleDllDescriptor* descriptor, int32_t buffer_offset, int32_t sample_count);
/* The exported "main". */
typedef ModuleDllDescriptor* (*ModuleDllMain)(ModuleDllHostFunction host);

/* "KVPL" (first character in the most significant byte) plus 47, or the
   same characters in the opposite byte order plus 47. */
#define KV_MODULE_DLL_MAGIC ((int32_t)(0x4B56504Cu + 47u))
#define KV_MODULE_DLL_MAGIC_SWAPPED ((int32_t)(0x4C50564Bu + 47u))

struct ModuleDllDescriptor {
    int32_t magic;                  /* offset 0 */
    ModuleDllDispatcher dispatcher; /* offset 4 */
    void* library_words_a[4];       /* the library's own */
    void* host;                     /* offset 24: set by Kelvortan after binding; leave it alone */
    void* library_words_b[4];       /* the library's own */
    ModuleDllProcess process;       /* offset 44 */
};

/* Pin record, filled by the library for kvm_pin_info (zeroed before). */
typedef struct ModuleDllPinInfo {
    /* The library's variable for the pin:
       audio  (5): the address of the library's float* (Kelvortan stores the
                   pin's sample buffer there when the engine opens);
       text   (1): the address of the library's char* (Kelvortan keeps it
                   pointing at a copy of the pin's text, see kvh_text_changed;
                   null until then and after close);
       enum   (0): an int16_t; bool (4): a uint8_t; double (3): a double;
       float  (6): a float;
       MIDI   (2): not read (MIDI arrives as events, leaves by kvh_midi_out). */
    void* variable;
    int32_t direction;        /* KV_DR_* */
    int32_t datatype;         /* KV_DT_* */
    const char* name;
    const char* default_text; /* value text, for audio pins in volts */
    const char* list;         /* enum list ("a,b,c" or "range 0,10") */
    int32_t flags;            /* KV_PIN_* */
    int32_t unused;
} ModuleDllPinInfo;

/* Information record, filled by the library for kvm_get_info (zeroed
   before). A null id makes Kelvortan ask kvm_get_name and kvm_get_id. */
typedef struct ModuleDllInfo {
    const char* name;        /* shown name */
    const char* id;          /* the module id patches store: keep it stable */
    const char* description; /* shown by the module's help command */
    int32_t flags;           /* KV_ENGINE_* */
    int32_t unused;
} ModuleDllInfo;

/* One engine event, handed over with kvm_event before the block's process
   call, in time order. */
typedef struct ModuleDllEvent {
    int32_t time_stamp; /* absolute sample time of the engine clock */
    int32_t type;       /* KV_EVENT_* */
    int32_t parm1;      /* stream state: the new state; MIDI: the MIDI word */
    int32_t parm2;      /* MIDI: the ordinal of the MIDI input (see below) */
    int32_t payload;    /* stream state: the index of the input pin */
    int32_t reserved;   /* 0 */
} ModuleDllEvent;

/* Opcodes Kelvortan sends to the dispatcher. */
enum {
    kvm_open = 0,        /* value 1; after kvm_sample_rate and kvm_block_size */
    kvm_close = 1,       /* the last call the descriptor gets */
    kvm_sample_rate = 2, /* opt: the engine's sample rate */
    kvm_block_size = 3,  /* value: the engine's sub-block size */
    kvm_get_id = 4,      /* ptr: 100-byte text buffer (old libraries) */
    kvm_get_name = 5,    /* ptr: zeroed 100-byte text buffer (old libraries) */
    kvm_pin_info = 6,    /* index: pin number from 0; ptr: zeroed ModuleDllPinInfo;
                            answer 0 when there is no such pin */
    kvm_event = 7,       /* ptr: a ModuleDllEvent */
    kvm_wake = 8,        /* the object was woken, or resumed while awake */
    kvm_get_info = 9,    /* ptr: zeroed ModuleDllInfo */
    kvm_idle_query = 10  /* answer 1: the object may sleep */
};

/* Opcodes the library sends to the host callback. Pin numbers are those of
   kvm_pin_info; a number that is no pin of the right kind answers 0. */
enum {
    kvh_set_output_state = 0, /* index: output pin; value: KV_ST_*; ptr: time stamp
                                 (ignored when before the object's clock) */
    kvh_input_fed = 1,        /* index: input pin; answer 1 when a wire feeds it */
    kvh_text_changed = 2,     /* index: text pin: the library's char* is set to a
                                 fresh copy of the pin's text (at most 1000
                                 characters); value is not read */
    kvh_sample_time = 3,      /* answer: the object's clock */
    kvh_midi_out = 4,         /* index: MIDI output pin; value: MIDI word; ptr: time stamp */
    kvh_audio_inputs = 5,     /* answer: number of audio input pins */
    kvh_audio_outputs = 6,    /* answer: number of audio output pins */
    kvh_pin_buffer = 7,       /* index: audio pin; answer: its sample buffer */
    kvh_sub_block_start = 8,  /* answer: the engine's sub-block start time */
    kvh_time_info = 9,        /* value: VstTimeInfo flags; answer: a VstTimeInfo* or 0 */
    kvh_sleep = 10,           /* the object sleeps until an event wakes it; answer 1 */
    kvh_vendor_text = 11,     /* ptr: buffer of at least 50 bytes; answer 1 */
    kvh_voice0_descriptor = 12,      /* ptr: ModuleDllDescriptor**; answer 1 */
    kvh_next_clone_descriptor = 13,  /* ptr: ModuleDllDescriptor** (null at the end); answer 1 */
    kvh_pin_count = 14        /* answer: the object's number of pins */
};

/* Pin directions, datatypes, flags; stream states; event types. */
enum { KV_DR_IN = 0, KV_DR_OUT = 1, KV_DR_CONTAINER_IO = 2, KV_DR_PARAMETER = 3 };
enum {
    KV_DT_ENUM = 0,
    KV_DT_TEXT = 1,
    KV_DT_MIDI = 2,
    KV_DT_DOUBLE = 3,
    KV_DT_BOOL = 4,
    KV_DT_AUDIO = 5,
    KV_DT_FLOAT = 6
};
enum {
    KV_PIN_RENAME = 0x4,         /* the pin's name can be edited */
    KV_PIN_FILENAME = 0x10,      /* a text pin holding a file name */
    KV_PIN_HIDDEN = 0x100,
    KV_PIN_VOICE_NEUTRAL = 0x200 /* a per-voice signal here does not make the module per-voice */
};
enum { KV_ST_STOP = 0, KV_ST_ONE_OFF = 1, KV_ST_RUN = 2 };
enum {
    KV_EVENT_STATE_CHANGE = 0,
    KV_EVENT_MIDI = 2,
    KV_EVENT_UI_NOTIFY = 5,
    KV_EVENT_PROGRAM_CHANGE = 6
};
/* Engine flags a library may ask for in ModuleDllInfo.flags; others are
   ignored. */
enum {
    KV_ENGINE_DISPLAY = 0x2,          /* only watches a signal */
    KV_ENGINE_KEEP_WITH_VOICE = 0x20, /* never suspended with its voice */
    KV_ENGINE_VOICE_STOP = 0x40,      /* per-voice marks stop here */
    KV_ENGINE_NEVER_SUSPEND = 0x200,
    KV_ENGINE_SORT_EARLY = 0x2000
};

#ifdef __cplusplus
}
#endif

#endif
