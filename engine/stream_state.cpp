#include "engine/stream_state.h"

const char* GetStatString(int32_t state) {
    switch (state) {
        case ST_STOP: return "ST_STOP";
        case ST_ONE_OFF: return "ST_ONE_OFF";
        case ST_RUN: return "ST_RUN";
        default: return "GetStatString ERROR";
    }
}
