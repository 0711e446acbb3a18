#pragma once
// Datatypes, directions and flags of pins.
#include <cstdint>

enum PinDatatype : int32_t {
    DT_ENUM = 0,
    DT_TEXT = 1,
    DT_MIDI = 2,
    DT_DOUBLE = 3,
    DT_BOOL = 4,
    DT_FSAMPLE = 5,  // audio stream, 1.0 = 10 V
    DT_FLOAT = 6,
    DT_KNOB = 7,     // never on a pin: a parameter asking for a knob
};

enum PinDirection : int32_t {
    DR_IN = 0,
    DR_OUT = 1,
    DR_CONTAINER_IO = 2,
    DR_PARAMETER = 3,
};

enum PinFlags : uint32_t {
    IO_INPUT_MARK = 0x1,
    IO_ONE_VALUE_ALL_PROGRAMS = 0x2,
    IO_RENAME = 0x4,
    IO_AUTODUPLICATE = 0x8,
    IO_FILENAME = 0x10,
    IO_DOC_VALUED = 0x20,
    IO_DYNAMIC = 0x40,
    IO_INPUT_ARRAY = 0x80,
    IO_HIDDEN = 0x100,
    IO_VOICE_NEUTRAL = 0x200,
    IO_DOC_ONLY = 0x400,
};
