#pragma once
// The band-limited table sets every table oscillator of the process reads.
// They do not depend on the sample rate (band limits are phase increments),
// so each set is built once per process, on first use, thread-safely, and
// is never rebuilt or freed while engines run.
#include "modules/dsp/wavetable_set.h"

struct osc_wavetables {
    osc_wavetables();

    wavetable_set sine;
    wavetable_set smoothed_saw;
    wavetable_set plain_saw;
    wavetable_set triangle;
    // 514 zeros, read above the top band of every set.
    Uwavetable silence;
};

// The sine, saw and triangle sets and the silence table. The first call
// (an oscillator's opening) builds them and seeds the process's shared
// pseudo-random generator from the current time.
const osc_wavetables& shared_osc_wavetables();

// The cosine set of the phase-distortion oscillator; the first call (its
// opening) builds it and seeds the shared pseudo-random generator.
const wavetable_set& shared_cosine_wavetables();
