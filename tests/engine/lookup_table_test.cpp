/*
 * Follows a lookup table through the route a unit takes: the registry hands out one table per
 * exact name and rate, the first user fills it and marks it filled, and later users only read it.
 * The sinc kernel is checked by its sums and symmetry and then weight by weight against its
 * formula. The last test runs two masters with different rates on one application, first in turn
 * and then on two threads. There RateUnit counts its own errors and samples, which the test reads
 * after both threads are joined.
 */
#include "engine/lookup_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "engine/lookup_registry.h"
#include "engine/sinc_table.h"
#include "test_bench.h"

namespace lookup_table_test {

using namespace bench;

// The last argument picks the kind of table: true gives a ULookup_Integer, false a ULookup. A new
// table arrives unfilled, and it is the caller who allocates it and sets the flag that later
// callers test.
TEST(SharedTables, SharingRules) {
    lookup_table_registry reg;
    LookupTable* a = reg.get_table("osc pitch lookup", 44100, true);
    EXPECT_NE(dynamic_cast<ULookup_Integer*>(a), nullptr);
    EXPECT_FALSE(a->is_filled());
    a->allocate_int(4);
    a->set_filled(true);
    // Same name and rate: one table, already filled.
    LookupTable* b = reg.get_table("osc pitch lookup", 44100, true);
    EXPECT_EQ(a, b);
    EXPECT_TRUE(b->is_filled());
    // Another rate: another table, and the first keeps its contents.
    LookupTable* c = reg.get_table("osc pitch lookup", 48000, true);
    EXPECT_NE(c, a);
    EXPECT_FALSE(c->is_filled());
    EXPECT_TRUE(a->is_filled());
    // Names are exact.
    EXPECT_NE(reg.get_table("Osc pitch lookup", 44100, true), a);
    LookupTable* f = reg.get_table("curve", -1, false);
    EXPECT_NE(dynamic_cast<ULookup*>(f), nullptr);
    EXPECT_EQ(reg.get_table("curve", -1, false), f);
    // The four are "osc pitch lookup" at 44100 and at 48000, "Osc pitch lookup" at 44100, and
    // "curve" at -1. The repeated requests added nothing.
    EXPECT_EQ(reg.size(), 4u);
}

TEST(SharedTables, ThroughTheUnitGenerator) {
    Rig rig(16, 44100.0f);
    auto* u = rig.root->add(new RecordingProbe(), 1);
    LookupTable* t = u->get_shared_table("fade", 44100);
    EXPECT_EQ(u->get_shared_table("fade", 44100), t);
    EXPECT_NE(u->get_shared_int_table("fade int", 44100), t);
    EXPECT_EQ(&rig.app.tables, &rig.app.shared_tables());
}

TEST(LookupTable, SetValueFlushesTinyValues) {
    ULookup t;
    t.allocate(4);
    struct Case { float in, out; } cases[] = {{1e-21f, 0}, {-1e-21f, 0}, {-1e-19f, -1e-19f}, {0.5f, 0.5f}, {0, 0}};
    // A magnitude of 1e-21 is stored as exact zero while 1e-19 passes unchanged, so the cut-off
    // lies between the two and applies to both signs.
    for (const Case& c : cases) {
        t.set_value(0, c.in);
        EXPECT_EQ(t.get_value(0), c.out) << c.in;
    }
    t.set_int_value(1, -7);
    EXPECT_EQ(t.get_int_value(1), -7);
}

// With 513 entries, x from 0 to 1 spans 512 intervals, and each entry equals its index, so the
// result is the position itself: 0.5 x 512 = 256, and 0.25 + 0.5/512 lands halfway between entries
// 128 and 129. Input outside the range is held at the nearer end, and NaN reads as entry 0.
TEST(LookupTable, InterpolateStaysInsideTheTable) {
    ULookup t;
    t.allocate(513);
    for (int i = 0; i < 513; ++i) t.set_value(i, static_cast<float>(i));
    struct Case { float x, want; } cases[] = {
        {0.5f, 256}, {-0.2f, 0}, {0.0f, 0}, {1.0f, 512}, {0.25f + 0.5f / 512, 128.5f}, {1.5f, 512}, {1e9f, 512},
        {NAN, 0}, {-INFINITY, 0}, {INFINITY, 512},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(t.interpolate(c.x), c.want) << c.x;
    ULookup small;
    small.allocate(3);
    for (int i = 0; i < 3; ++i) small.set_value(i, 10.0f * i);
    EXPECT_FLOAT_EQ(small.interpolate(1.0f), 20.0f);  // a short table is not read past its end
    // With no entries allocated there is nothing to interpolate between, and the result is 0.
    ULookup empty;
    EXPECT_EQ(empty.interpolate(0.5f), 0.0f);
}

TEST(LookupTable, WavetableBands) {
    Uwavetable w;
    EXPECT_EQ(w.band_high, 0xFFFFFFFFu);
    EXPECT_EQ(w.band_low, 0u);
    EXPECT_EQ(w.next_band_high, 0u);
    EXPECT_FALSE(w.is_filled());
    auto* r = new ULookup();
    r->allocate(10);
    r->release();
}

TEST(SincTable, KernelPhases) {
    Rig rig(16);
    auto* u = rig.root->add(new RecordingProbe(), 1);
    const float* k = u->get_sinc_interpolation_table();
    EXPECT_EQ(u->get_sinc_interpolation_table(), k);  // filled once, shared
    LookupTable* t = u->get_shared_table(kSincTableName, -1);
    EXPECT_TRUE(t->is_filled());
    // Weight j of phase q sits at k[8 * q + j]. Phases 0 to 32 take 33 x 8 = 264 entries, and the
    // table must hold at least one more.
    EXPECT_GE(t->size(), 265);
    EXPECT_EQ(k[3], 1.0f);
    for (int j = 0; j < 8; ++j) {
        if (j == 3) continue;
        EXPECT_NEAR(k[j], 0.0f, 1e-6) << j;
    }
    // Weights that sum to 1 let a constant signal through at its own level, whatever the phase.
    for (int q = 0; q <= 32; ++q) {
        double sum = 0;
        for (int j = 0; j < 8; ++j) sum += k[8 * q + j];
        EXPECT_NEAR(sum, 1.0, 1e-5) << q;
    }
    // Phase 32 is phase 0 moved by one tap.
    EXPECT_EQ(k[256], 0.0f);
    EXPECT_EQ(k[260], 1.0f);
    // Phase 16 is symmetric about its middle.
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(k[8 * 16 + j], k[8 * 16 + 7 - j], 1e-6) << j;
    // Every weight from the window formula at d = (j - 3) - p/32, scaled to sum 1.
    const double pi = 3.14159265358979323846;
    // Phases 0 and 32 are left out because d becomes 0 there, at j = 3 and j = 4, and the formula
    // would divide 0 by 0. In between, d stays within 4 on either side, so the squared cosine
    // never passes its zero.
    for (int p = 1; p < 32; ++p) {
        double w[8], s = 0;
        for (int j = 0; j < 8; ++j) {
            const double d = (j - 3) - p / 32.0;
            const double c = std::cos(pi * d / 8);
            w[j] = c * c * std::sin(pi * d) / (pi * d);
            s += w[j];
        }
        for (int j = 0; j < 8; ++j) EXPECT_NEAR(k[8 * p + j], w[j] / s, 1e-5) << p << "/" << j;
    }
    for (int i = 0; i < t->size(); ++i) EXPECT_FALSE(std::fpclassify(k[i]) == FP_SUBNORMAL) << i;
}

namespace {
// Reads a table keyed by its engine's rate (entry i = i x 1000 / rate) and
// writes it, at its own sub-block size, to its output; checks both on every
// pass.
class RateUnit : public ug_base {
public:
    RateUnit() { set_block_routine(&RateUnit::render); }
    ug_base* create() override { return new RateUnit(); }
    void declare_pins(InterfaceObjectArray& list) override {
        pin_list_add(list, InterfaceObject(nullptr, "Out", DR_OUT, DT_FSAMPLE, "0", "", 0, "", &out_));
    }
    void open() override {
        ug_base::open();
        rate_ = sample_rate();
        table_ = get_shared_table("rate test table", static_cast<int32_t>(rate_));
        // Only the first unit to open at a given rate fills the table. The flag is set last, after
        // every entry is written.
        if (!table_->is_filled()) {
            table_->allocate(513);
            for (int i = 0; i < 513; ++i) table_->set_value(i, static_cast<float>(i) * 1000.0f / rate_);
            table_->set_filled(true);
        }
        block_ = get_plug(0)->get_sample_block()->size();
    }
    void render(int offset, int count) {
        if (offset + count > block_ || block_ != sub_block_size()) ++errors;
        for (int i = 0; i < count; ++i) {
            const float v = table_->interpolate(0.5f);
            // The comparison can be exact: x = 0.5 lands on entry 256, which open() computed with
            // the same operations in the same order. At 44100 that is about 5.805, at 48000 about
            // 5.333, so reading the other engine's table counts as an error.
            if (v != 256.0f * 1000.0f / rate_) ++errors;
            out_[offset + i] = v;
        }
        samples += count;
    }
    float* out_ = nullptr;
    float rate_ = 0;
    LookupTable* table_ = nullptr;
    int block_ = 0;
    long samples = 0;
    int errors = 0;
};
}  // namespace

TEST(TwoMasters, DifferentRatesAndBlockSizesSideBySide) {
    TestApplication shared;  // even one registry keeps the two rates apart
    Rig a(64, 44100.0f, &shared);
    Rig b(441, 48000.0f, &shared);
    ASSERT_EQ(a.master.sub_block_size(), 64);
    // 441 is not used whole as a sub-block but cut into 7 x 63.
    ASSERT_EQ(b.master.sub_block_size(), 63);
    auto* ua = a.root->add(new RateUnit(), 1);
    auto* ub = b.root->add(new RateUnit(), 1);
    // Both units open, and so fill their tables, before a thread starts; render() only reads them.
    a.open();
    b.open();
    EXPECT_NE(ua->table_, ub->table_);
    // Interleaved on one thread.
    for (int i = 0; i < 20; ++i) {
        a.master.run_sub_blocks(64);
        b.master.run_sub_blocks(441);
    }
    // And at once on two threads.
    std::thread ta([&] {
        for (int i = 0; i < 200; ++i) a.master.run_sub_blocks(64);
    });
    std::thread tb([&] {
        for (int i = 0; i < 200; ++i) b.master.run_sub_blocks(441);
    });
    ta.join();
    tb.join();
    EXPECT_EQ(ua->errors, 0);
    EXPECT_EQ(ub->errors, 0);
    // 20 interleaved passes and 200 threaded ones make 220, each covering the full host block.
    EXPECT_EQ(ua->samples, 220L * 64);
    EXPECT_EQ(ub->samples, 220L * 441);
    EXPECT_EQ(ua->get_plug(0)->get_sample_block()->size(), 64);
    EXPECT_EQ(ub->get_plug(0)->get_sample_block()->size(), 63);
}

}  // namespace lookup_table_test
