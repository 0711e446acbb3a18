/*
 * Builds a graph of oscillators and their input sources, then renders it block by block into float
 * vectors. Oscillators and sources are added and wired first, open then applies the defaults to
 * each oscillator and opens the engine, and the run methods come last. One run renders a chosen
 * oscillator, the other gathers all of them from the same blocks.
 */
#pragma once
// An engine with one "Oscillator" (or more) and sources for its inputs.
#include <string>
#include <vector>

#include "dsp_support.h"
#include "modules/dsp/ug_oscillator2.h"
#include "modules/dsp/wavetable_set.h"

namespace dsp_test {

struct OscRig {
    explicit OscRig(float rate = 44100.0f, int block = 16, bench::TestApplication* app = nullptr)
        : rig(block, rate, app) {}

    ug_oscillator2* add_osc() {
        oscs.push_back(rig.root->add(new ug_oscillator2(), 5));
        return oscs.back();
    }
    template <class T>
    T* add_source(T* src) {
        // The count rises first, so sources get 11, 12 and so on, apart from the 5 of the
        // oscillators.
        return rig.root->add(src, 10 + static_cast<int32_t>(++sources));
    }
    void wire(ug_base* src, ug_oscillator2* osc, int pin) { ug_base::connect_plugs(src->get_plug(0), osc->get_plug(pin)); }
    void open() {
        for (ug_oscillator2* o : oscs) apply_defaults(o);
        rig.open();
    }
    std::vector<float> run(int blocks, int which = 0) {
        return render(rig, oscs[static_cast<size_t>(which)]->get_plug(ug_oscillator2::PN_AUDIO_OUT), blocks);
    }
    // Runs the blocks and collects every oscillator's output.
    std::vector<std::vector<float>> run_all(int blocks) {
        std::vector<std::vector<float>> outs(oscs.size());
        const int g = rig.master.sub_block_size();
        for (int b = 0; b < blocks; ++b) {
            rig.master.run_sub_blocks(g);
            for (size_t i = 0; i < oscs.size(); ++i) {
                const float* buf = oscs[i]->get_plug(ug_oscillator2::PN_AUDIO_OUT)->get_buffer();
                // Copied at once, since the next block reuses the buffer.
                outs[i].insert(outs[i].end(), buf, buf + g);
            }
        }
        return outs;
    }

    bench::Rig rig;
    std::vector<ug_oscillator2*> oscs;
    int sources = 0;
};

inline float table_at(const Uwavetable* t, uint32_t phase) { return wavetable_read(t->float_data(), phase); }

}  // namespace dsp_test
