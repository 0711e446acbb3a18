#pragma once
// Stream states of pins: how a pin's value changes.
#include <cstdint>

enum state_type : int32_t {
    ST_STOP = 0,     // settled, nothing pending
    ST_ONE_OFF = 1,  // changed once at a given sample, constant afterwards
    ST_RUN = 2,      // streaming
};

// "ST_STOP", "ST_ONE_OFF", "ST_RUN", or "GetStatString ERROR".
const char* GetStatString(int32_t state);
