// "Delay" and "Delay2": echo timing and feedback, the line length and read
// offset rules, interpolation, the eight block routines, the silence
// countdown and a delay-time change on a running line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "dsp_support.h"
#include "modules/dsp/ug_delay.h"

namespace delay_test {

using namespace bench;
using namespace dsp_test;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Sets the delay time directly (any float, NaN too) and sizes the line:
// the line for the new time is offered first, as the GUI thread does.
template <class Base>
struct TimedDelay : Base {
    void use_time(float seconds) {
        char text[64];
        std::snprintf(text, sizeof text, "%.9g", static_cast<double>(seconds));
        this->prepare_value_text(*this->get_plug(ug_delay::PN_DELAY_TIME), text);
        apply_time(seconds);
    }
    // The new time as the audio thread meets it, without an offer.
    void apply_time(float seconds) {
        this->delay_time_ = seconds;
        this->allocate_buffer();
    }
};

// A delay between a scripted "Signal In" and a probe, with optional sources
// on "Modulation" and "Feedback" and value texts for the rest.
template <class D = ug_delay>
struct DelayRig {
    explicit DelayRig(Segments in, int host_block = 64) : rig(host_block) {
        delay = rig.root->add(new TimedDelay<D>(), 2);
        feed(ug_delay::PN_SIGNAL_IN, std::move(in));
    }
    void feed(int pin, Segments s) {
        auto* src = rig.root->add(new FunctionSource(std::move(s)), 4);
        ug_base::connect_plugs(src->out(), delay->get_plug(pin));
    }
    void open(std::vector<std::pair<int, std::string>> texts = {}) {
        probe = rig.root->add(new RecordingProbe(), 1);
        ug_base::connect_plugs(out(), probe->in());
        apply_defaults(delay);
        for (const auto& [pin, text] : texts) set_input(delay, pin, text);
        rig.open();
    }
    UPlug* out() const { return delay->get_plug(ug_delay::PN_SIGNAL_OUT); }
    std::vector<float> run(size_t samples) {
        const int g = rig.master.sub_block_size();
        return render(rig, out(), static_cast<int>((samples + static_cast<size_t>(g) - 1) / static_cast<size_t>(g)));
    }
    // Times at which the output was announced static.
    std::vector<uint32_t> one_off_times() const {
        std::vector<uint32_t> t;
        for (const Entry& e : probe->log)
            if (e.kind == 'S' && e.offset == ST_ONE_OFF) t.push_back(e.time);
        return t;
    }
    Rig rig;
    TimedDelay<D>* delay;
    RecordingProbe* probe = nullptr;
};

Segments impulse() { return {{0, ST_RUN, [](uint32_t t) { return t == 0 ? 1.0f : 0.0f; }}}; }
Segments wave() {
    return {{0, ST_RUN, [](uint32_t t) { return 0.4f * std::sin(0.01f * static_cast<float>(t)) + 0.001f * (t % 7); }}};
}

}  // namespace

// "Delay" with its defaults at 44.1 kHz: a line of 11025 samples read at
// n = 1, so an echo every 11024 + 1 samples after the first at 11024; with
// Feedback 5 V each echo has half the level of the one before.
TEST(Delay, EchoTrainAtTheDefaults) {
    DelayRig<> t(impulse());
    t.open({{ug_delay::PN_FEEDBACK, "5"}});
    EXPECT_EQ(t.delay->length(), 11025);
    EXPECT_EQ(t.delay->read_offset(), 1);
    const auto y = t.run(34000);
    const std::pair<size_t, float> echoes[] = {{11024, 1.0f}, {22049, 0.5f}, {33074, 0.25f}};
    for (size_t i = 0; i < y.size(); ++i) {
        float want = 0.0f;
        for (const auto& [at, level] : echoes)
            if (i == at) want = level;
        ASSERT_EQ(y[i], want) << "sample " << i;
    }
}

// At no delay ("Delay" at -5 V, "Delay2" at 0 V) the input passes
// undelayed.
TEST(Delay, NoDelayPassesTheInput) {
    auto check = [](auto& t) {
        const auto y = t.run(2000);
        for (size_t i = 0; i < y.size(); ++i)
            ASSERT_EQ(y[i], 0.4f * std::sin(0.01f * static_cast<float>(i)) + 0.001f * (i % 7)) << "sample " << i;
    };
    DelayRig<> a(wave());
    a.open({{ug_delay::PN_MODULATION, "-5"}});
    check(a);
    EXPECT_EQ(a.delay->read_offset(), a.delay->length());
    DelayRig<ug_delay2> b(wave());
    b.open({{ug_delay::PN_MODULATION, "0"}});
    check(b);
    EXPECT_EQ(b.delay->length(), 44100);
    EXPECT_EQ(b.delay->read_offset(), b.delay->length());
}

// The line length: the delay time clamped to 0 .. 10 s before it becomes a
// count (NaN as 0), at least one sample. The line is as long as the
// longest time so far: a shorter time keeps it.
TEST(Delay, LineLength) {
    const struct {
        float seconds;
        int32_t length;
        int32_t capacity;
    } cases[] = {{0.25f, 11025, 11025},   {0.0f, 1, 11025},        {-1.0f, 1, 11025},       {kNaN, 1, 11025},
                 {1e-6f, 1, 11025},       {0.5f, 22050, 22050},    {20.0f, 441000, 441000}, {1e30f, 441000, 441000},
                 {kInf, 441000, 441000},  {-kInf, 1, 441000},      {10.0f, 441000, 441000}};
    DelayRig<> t(impulse());
    t.open();
    EXPECT_EQ(t.delay->capacity(), 11025);
    for (const auto& c : cases) {
        t.delay->use_time(c.seconds);
        EXPECT_EQ(t.delay->length(), c.length) << c.seconds << " s";
        EXPECT_EQ(t.delay->capacity(), c.capacity) << c.seconds << " s";
    }
}

// The read offset from the modulation: n = trunc((base - m) x length) with
// its fraction, n clamped to 1 .. length; a clamped offset has no fraction
// (no extrapolation), NaN counts as 0 V.
TEST(Delay, ReadOffset) {
    const struct {
        bool delay2;
        float m;
        int32_t n;
        float fraction;
    } cases[] = {
        {false, 0.5f, 1, 0.0f},      {false, -0.5f, 11025, 0.0f}, {false, 0.0f, 5512, 0.5f},
        {false, 0.6f, 1, 0.0f},      {false, -0.6f, 11025, 0.0f}, {false, kNaN, 5512, 0.5f},
        {false, kInf, 1, 0.0f},      {false, -kInf, 11025, 0.0f}, {false, 0.49996f, 1, 0.0f},
        {true, 1.0f, 1, 0.0f},       {true, 0.0f, 11025, 0.0f},   {true, 0.5f, 5512, 0.5f},
        {true, 1.5f, 1, 0.0f},       {true, -0.5f, 11025, 0.0f},
    };
    DelayRig<> a(impulse());
    a.open({{ug_delay::PN_DELAY_TIME, "0.25"}});
    DelayRig<ug_delay2> b(impulse());
    b.open({{ug_delay::PN_DELAY_TIME, "0.25"}});
    for (const auto& c : cases) {
        ug_delay* d = c.delay2 ? static_cast<ug_delay*>(b.delay) : a.delay;
        d->set_read_offset(c.m);
        EXPECT_EQ(d->read_offset(), c.n) << (c.delay2 ? "Delay2 " : "Delay ") << c.m;
        EXPECT_FLOAT_EQ(d->fraction(), c.fraction) << (c.delay2 ? "Delay2 " : "Delay ") << c.m;
    }
}

// With "Interpolate Output" and a read position halfway between two
// samples, the output is their mean.
TEST(Delay, InterpolationAtHalfASample) {
    DelayRig<> t({{0, ST_RUN, [](uint32_t i) { return 1e-4f * static_cast<float>(i); }}});
    t.open({{ug_delay::PN_INTERPOLATE, "1"}, {ug_delay::PN_MODULATION, "0"}});
    const auto y = t.run(7000);
    ASSERT_FLOAT_EQ(t.delay->fraction(), 0.5f);
    for (size_t i = 5600; i < y.size(); ++i)
        ASSERT_NEAR(y[i], 1e-4 * (static_cast<double>(i) - 5512.5), 2e-6) << "sample " << i;
}

// The routines for a streaming "Modulation" or "Feedback" give the same
// samples as the static ones for the same values, with and without
// interpolation.
TEST(Delay, StreamingRoutinesMatchTheStaticOnes) {
    for (bool interpolate : {false, true}) {
        std::vector<float> reference;
        for (int variant = 0; variant < 4; ++variant) {
            const bool mod_streams = variant & 1;
            const bool fb_streams = variant & 2;
            SCOPED_TRACE(std::string(interpolate ? "interpolated" : "plain") + (mod_streams ? ", modulation" : "") +
                         (fb_streams ? ", feedback" : ""));
            DelayRig<> t(wave());
            t.feed(ug_delay::PN_MODULATION, constant(0.123f, mod_streams));
            t.feed(ug_delay::PN_FEEDBACK, constant(0.3f, fb_streams));
            t.open({{ug_delay::PN_DELAY_TIME, "0.01"}, {ug_delay::PN_INTERPOLATE, interpolate ? "1" : "0"}});
            const auto y = t.run(3000);
            if (variant == 0) {
                reference = y;
                continue;
            }
            ASSERT_EQ(y.size(), reference.size());
            for (size_t i = 0; i < y.size(); ++i) ASSERT_EQ(y[i], reference[i]) << "sample " << i;
        }
    }
}

// A shorter time keeps the line and clears it as it is written again: in
// every routine the samples after the change are those of a new line of
// that time (a delay opened shorter and made longer), although the kept
// line still held the earlier signal. (No feedback, so that the output
// before the change, which differs, does not come back.)
TEST(Delay, AKeptLinePlaysAsANewLine) {
    for (int variant = 0; variant < 8; ++variant) {
        const bool interpolate = variant & 1;
        const bool mod_streams = variant & 2;
        const bool fb_streams = variant & 4;
        SCOPED_TRACE(std::string(interpolate ? "interpolated" : "plain") + (mod_streams ? ", modulation" : "") +
                     (fb_streams ? ", feedback" : ""));
        std::vector<float> after[2];
        for (int k = 0; k < 2; ++k) {
            const char* opened = k == 0 ? "0.02" : "0.005";
            DelayRig<> t(wave());
            t.feed(ug_delay::PN_MODULATION, constant(0.123f, mod_streams));
            t.feed(ug_delay::PN_FEEDBACK, constant(0.0f, fb_streams));
            t.open({{ug_delay::PN_DELAY_TIME, opened}, {ug_delay::PN_INTERPOLATE, interpolate ? "1" : "0"}});
            t.run(1024);
            set_input(t.delay, ug_delay::PN_DELAY_TIME, "0.01");
            after[k] = t.run(3000);
            EXPECT_EQ(t.delay->length(), 440);
            EXPECT_EQ(t.delay->capacity(), k == 0 ? 881 : 440);
        }
        ASSERT_EQ(after[0].size(), after[1].size());
        for (size_t i = 0; i < after[0].size(); ++i) ASSERT_EQ(after[0][i], after[1][i]) << "sample " << i;
        EXPECT_NE(after[0].back(), 0.0f);
    }
}

// When "Signal In" stops streaming the module keeps running until one line
// length of silent output has come out, then its output goes static and it
// sleeps: one line length after the input stopped when the line was
// silent, one line length after the last echo's block otherwise.
TEST(Delay, SleepsOneLineLengthAfterTheSilence) {
    const struct {
        const char* what;
        std::function<float(uint32_t)> input;
        uint32_t one_off;
    } cases[] = {
        {"silent line", [](uint32_t) { return 0.0f; }, 126 + 11025},
        {"an echo to play out", [](uint32_t t) { return t == 0 ? 1.0f : 0.0f; }, 11025 + 11025},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DelayRig<> t({{0, ST_RUN, c.input}, {126, ST_ONE_OFF, [](uint32_t) { return 0.0f; }}}, 441);
        t.open();
        ASSERT_EQ(t.rig.master.sub_block_size(), 63);
        const auto y = t.run(c.one_off + 126);
        EXPECT_EQ(t.one_off_times(), std::vector<uint32_t>{c.one_off});
        EXPECT_FALSE(in_active_list(t.rig.master, t.delay));
        for (size_t i = 11025; i < y.size(); ++i) ASSERT_EQ(y[i], 0.0f) << i;
    }
}

// A "Delay Time (secs)" change while playing clears the line: silence
// until the new line has filled (0.01 s is 440 samples and 0.02 s 881: the
// time is a float, truncated). A longer time plays from a new line, a
// shorter one from the line it has, cleared.
TEST(Delay, DelayTimeChangeClearsTheLine) {
    const struct {
        const char* from;
        const char* to;
        int32_t before;  // the delay in samples before the change
        int32_t after;
        int32_t capacity;
    } cases[] = {{"0.01", "0.02", 439, 880, 881}, {"0.02", "0.01", 880, 439, 881}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " s to " + c.to + " s");
        DelayRig<> t({{0, ST_RUN, [](uint32_t) { return 0.5f; }}});
        t.open({{ug_delay::PN_DELAY_TIME, c.from}});
        auto y = t.run(1024);
        EXPECT_EQ(y.back(), 0.5f);
        set_input(t.delay, ug_delay::PN_DELAY_TIME, c.to);
        const auto after = t.run(2048);
        y.insert(y.end(), after.begin(), after.end());
        EXPECT_EQ(t.delay->length(), c.after + 1);
        EXPECT_EQ(t.delay->capacity(), c.capacity);
        for (size_t i = static_cast<size_t>(c.before); i < y.size(); ++i) {
            const float want = i < 1024 || i >= 1024 + static_cast<size_t>(c.after) ? 0.5f : 0.0f;
            ASSERT_EQ(y[i], want) << "sample " << i;
        }
    }
}

// A delay at 10 s plays 10 s, opened so or set so while playing (the line
// for the new time is made on the posting thread and taken at the next
// block): at Modulation 5 V an impulse comes out 441000 - 1 samples later,
// and nothing else.
TEST(Delay, TenSecondsPlayTenSeconds) {
    for (bool while_playing : {false, true}) {
        SCOPED_TRACE(while_playing ? "set while playing" : "opened at 10 s");
        DelayRig<> t({{0, ST_RUN, [](uint32_t i) { return i == 2048 ? 1.0f : 0.0f; }}});
        t.open({{ug_delay::PN_DELAY_TIME, while_playing ? "0.25" : "10"}});
        std::vector<float> y = t.run(1024);
        if (while_playing) t.delay->get_plug(ug_delay::PN_DELAY_TIME)->post_value_text("10");
        const std::vector<float> rest = t.run(2048 + 441000);
        y.insert(y.end(), rest.begin(), rest.end());
        EXPECT_EQ(t.delay->length(), 441000);
        EXPECT_EQ(t.delay->capacity(), 441000);
        for (size_t i = 0; i < y.size(); ++i) ASSERT_EQ(y[i], i == 2048 + 440999 ? 1.0f : 0.0f) << "sample " << i;
    }
}

// A line offered is taken at the next time change, whether that time needs
// it or not; without one the line in use serves when it is long enough,
// else the delay is as long as the line.
TEST(Delay, LineWithoutAnOffer) {
    DelayRig<> t(impulse());
    t.open();
    ASSERT_EQ(t.delay->capacity(), 11025);
    t.delay->apply_time(2.0f);
    EXPECT_EQ(t.delay->length(), 11025);
    EXPECT_EQ(t.delay->capacity(), 11025);
    t.delay->prepare_value_text(*t.delay->get_plug(ug_delay::PN_DELAY_TIME), "1");
    EXPECT_TRUE(t.delay->handover().has_offer());
    t.delay->apply_time(0.1f);
    EXPECT_EQ(t.delay->length(), 4410);
    EXPECT_EQ(t.delay->capacity(), 44100);
    EXPECT_FALSE(t.delay->handover().has_offer());
    EXPECT_TRUE(t.delay->handover().has_given_back());
    t.delay->apply_time(2.0f);
    EXPECT_EQ(t.delay->length(), 44100);
    EXPECT_EQ(t.delay->capacity(), 44100);
}

namespace {
// A float output that sets "Delay Time (secs)" through a wire.
class TimeSource : public ug_base {
public:
    ug_base* create() override { return new TimeSource(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(&seconds, "Out", DR_OUT, DT_FLOAT, "", "", 0, ""));
    }
    float seconds = 0.5f;
};
}  // namespace

// A time fed by a wire may change on the audio thread: the line has the
// largest length from the start, and every time is played from it.
TEST(Delay, WiredTimeHasTheLargestLine) {
    DelayRig<> t(impulse());
    auto* source = t.rig.root->add(new TimeSource(), 5);
    ug_base::connect_plugs(source->get_plug(0), t.delay->get_plug(ug_delay::PN_DELAY_TIME));
    t.open();
    t.run(128);
    EXPECT_EQ(t.delay->length(), 22050);
    EXPECT_EQ(t.delay->capacity(), 441000);
    source->seconds = 9.0f;
    source->get_plug(0)->set_pin_state(t.rig.master.master_clock(), ST_ONE_OFF);
    t.run(128);
    EXPECT_EQ(t.delay->length(), 396900);
    EXPECT_EQ(t.delay->capacity(), 441000);
}

}  // namespace delay_test
