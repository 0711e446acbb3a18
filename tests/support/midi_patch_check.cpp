#include "tests/support/midi_patch_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "tests/support/midi_patch.h"

namespace {

using Edges = std::vector<std::pair<int64_t, float>>;

std::string text(const char* format, double a = 0, double b = 0, double c = 0) {
    char line[200];
    std::snprintf(line, sizeof line, format, a, b, c);
    return line;
}

// Where the signal changes, with its new value.
Edges edges_of(const std::vector<float>& x) {
    Edges e;
    float last = 0.0f;
    for (size_t t = 0; t < x.size(); ++t) {
        if (std::fabs(x[t] - last) > 1e-6f) e.emplace_back(static_cast<int64_t>(t), x[t]);
        last = x[t];
    }
    return e;
}

bool is_note_on(const TimedMidi& m) { return (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] != 0; }
bool is_note_off(const TimedMidi& m) {
    return (m.bytes[0] & 0xF0) == 0x80 || ((m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] == 0);
}

struct Played {
    int64_t on;
    int64_t off;
};

// The frames of each hit: the song's note ons in order, each with the
// first unused note off of its note after it.
std::vector<Played> played_hits(const std::vector<TimedMidi>& song, std::vector<std::string>& wrong) {
    std::vector<Played> played;
    std::vector<bool> used(song.size(), false);
    size_t next_on = 0;
    for (const DrumHit& h : kDrumHits) {
        while (next_on < song.size() && !is_note_on(song[next_on])) ++next_on;
        if (next_on == song.size()) {
            wrong.push_back("the song holds fewer notes than the drum hits");
            return played;
        }
        const TimedMidi& on = song[next_on++];
        Played p{on.frame, -1};
        for (size_t i = 0; i < song.size(); ++i) {
            const TimedMidi& m = song[i];
            if (used[i] || !is_note_off(m) || m.frame < on.frame) continue;
            if (m.bytes[1] != h.note || (m.bytes[0] & 0x0F) != h.channel) continue;
            used[i] = true;
            p.off = m.frame;
            break;
        }
        played.push_back(p);
    }
    return played;
}

}  // namespace

Edges drum_trigger_edges(const std::vector<std::pair<int64_t, int64_t>>& hits, double rate, float level) {
    const int64_t delay = 3;
    const auto shortest = static_cast<int64_t>(rate * 0.02);
    Edges want;
    for (size_t i = 0; i < hits.size(); ++i) {
        const auto [on, off] = hits[i];
        const int64_t end = std::max(off + delay, on + shortest);
        if (!want.empty() && want.back().second > 0.0f) want.emplace_back(on, 0.0f);
        want.emplace_back(on + delay, level);
        if (i + 1 == hits.size() || hits[i + 1].first >= end) want.emplace_back(end, 0.0f);
    }
    return want;
}

std::vector<std::string> drum_patch_mismatches(const std::vector<std::vector<float>>& outputs, double rate,
                                               const std::vector<TimedMidi>& song) {
    std::vector<std::string> wrong;
    if (outputs.size() != static_cast<size_t>(kDrumPatchOutputs)) {
        wrong.push_back(text("%.0f outputs, %.0f expected", static_cast<double>(outputs.size()), kDrumPatchOutputs));
        return wrong;
    }
    const std::vector<Played> played = played_hits(song, wrong);
    if (!wrong.empty()) return wrong;
    const char* names[] = {"kick", "snare", "hi-hat", "clap", "crash and ride"};
    for (int k : {0, 1, 2, 4}) {
        // The drums of the output (the hi-hat's three notes are one drum),
        // each a pulse train, summed.
        std::map<int, std::vector<std::pair<int64_t, int64_t>>> drums;
        for (size_t i = 0; i < kDrumHits.size(); ++i)
            if (kDrumHits[i].output == k) drums[k == 2 ? 0 : kDrumHits[i].note].emplace_back(played[i].on, played[i].off);
        const std::vector<float>& output = outputs[static_cast<size_t>(k)];
        std::vector<float> sum(output.size(), 0.0f);
        for (const auto& [note, hits] : drums) {
            float level = 0.0f;
            size_t from = 0;
            for (const auto& [t, v] : drum_trigger_edges(hits, rate, 0.25f)) {
                for (size_t i = from; i < sum.size() && static_cast<int64_t>(i) < t; ++i) sum[i] += level;
                from = static_cast<size_t>(std::max<int64_t>(t, 0));
                level = v;
            }
            for (size_t i = from; i < sum.size(); ++i) sum[i] += level;
        }
        const Edges want = edges_of(sum);
        const Edges got = edges_of(output);
        bool same = got.size() == want.size();
        for (size_t i = 0; same && i < got.size(); ++i)
            same = got[i].first == want[i].first && std::fabs(got[i].second - want[i].second) < 1e-6f;
        if (same) continue;
        std::string line = std::string(names[k]) + ": edges";
        for (const auto& [t, v] : got) line += text(" %.0f:%.3f", static_cast<double>(t), v);
        line += ", expected";
        for (const auto& [t, v] : want) line += text(" %.0f:%.3f", static_cast<double>(t), v);
        wrong.push_back(line);
    }
    // The clap: a pulse at every rising half of the 4 Hz gate.
    const Edges clap = edges_of(outputs[3]);
    std::vector<int64_t> rises, falls;
    for (const auto& [t, v] : clap) (v > 0.0f ? rises : falls).push_back(t);
    const double period = rate / 4.0;
    const auto expected_count = static_cast<size_t>(static_cast<double>(outputs[3].size()) / period);
    if (rises.size() + 1 < expected_count || rises.size() > expected_count + 1)
        wrong.push_back(text("clap: %.0f pulses, about %.0f expected", static_cast<double>(rises.size()),
                             static_cast<double>(expected_count)));
    for (size_t i = 0; i + 1 < rises.size(); ++i) {
        const double spacing = static_cast<double>(rises[i + 1] - rises[i]);
        if (std::fabs(spacing - period) > 0.01 * period)
            wrong.push_back(text("clap: pulses %.0f apart at %.0f, %.0f expected", spacing,
                                 static_cast<double>(rises[i]), period));
    }
    for (size_t i = 0; i < rises.size() && i < falls.size(); ++i) {
        const double width = static_cast<double>(falls[i] - rises[i]);
        if (std::fabs(width - period / 2.0) > 0.01 * period)
            wrong.push_back(text("clap: a pulse of %.0f samples at %.0f, %.0f expected", width,
                                 static_cast<double>(rises[i]), period / 2.0));
    }
    return wrong;
}

std::vector<std::string> controllers_patch_mismatches(const std::vector<std::vector<float>>& outputs, double rate,
                                                      const std::vector<TimedMidi>& song) {
    std::vector<std::string> wrong;
    if (outputs.size() != static_cast<size_t>(kControllersPatchOutputs)) {
        wrong.push_back(text("%.0f outputs, %.0f expected", static_cast<double>(outputs.size()),
                             kControllersPatchOutputs));
        return wrong;
    }
    std::vector<int64_t> frames;  // of the wheel's messages, one a step
    for (const TimedMidi& m : song)
        if (m.bytes[0] == 0xB0 && m.bytes[1] == 1) frames.push_back(m.frame);
    if (frames.size() != kControllerSteps.size()) {
        wrong.push_back("the song's steps do not match the controller steps");
        return wrong;
    }
    const auto ramp = static_cast<int64_t>(rate) / 60;
    const char* names[] = {"wheel", "bender", "aftertouch"};
    int lsb = 0;
    float before[3] = {0.0f, 0.0f, 0.0f};
    for (size_t s = 0; s < kControllerSteps.size(); ++s) {
        const ControllerStep& step = kControllerSteps[s];
        if (step.wheel_lsb) lsb = step.wheel_lsb;
        const float want[3] = {static_cast<float>(step.wheel * 128 + lsb) / 16256.0f,
                               static_cast<float>((step.bend_msb - 64) * 128 + step.bend_lsb) / 8192.0f,
                               static_cast<float>(step.pressure) / 127.0f};
        const int64_t from = frames[s] + ramp;
        const int64_t to = s + 1 < frames.size() ? frames[s + 1] : static_cast<int64_t>(outputs[0].size());
        for (int k = 0; k < 3; ++k) {
            const std::vector<float>& y = outputs[static_cast<size_t>(k)];
            if (frames[s] > 0 && std::fabs(y[static_cast<size_t>(frames[s] - 1)] - before[k]) > 1e-5f)
                wrong.push_back(std::string(names[k]) +
                                text(": moved before the step at %.0f", static_cast<double>(frames[s])));
            const float mid = y[static_cast<size_t>(frames[s] + ramp / 2)];
            const float lo = std::min(before[k], want[k]) - 1e-5f, hi = std::max(before[k], want[k]) + 1e-5f;
            if (mid < lo || mid > hi)
                wrong.push_back(std::string(names[k]) + text(": %.5f halfway through the ramp from %.5f to %.5f", mid,
                                                              before[k], want[k]));
            for (int64_t t = from; t < to; ++t) {
                if (std::fabs(y[static_cast<size_t>(t)] - want[k]) > 1e-5f) {
                    wrong.push_back(std::string(names[k]) + text(": %.5f at %.0f, %.5f expected",
                                                                  y[static_cast<size_t>(t)], static_cast<double>(t),
                                                                  want[k]));
                    break;
                }
            }
            before[k] = want[k];
        }
    }
    return wrong;
}
