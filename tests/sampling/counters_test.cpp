#include "sampling/counters.h"

#include <gtest/gtest.h>

#include "sampling/rate_history.h"
#include "support/scripted.h"

namespace sampling {
namespace {

TEST(AutoScale, FirstStepAboveTheMaximum) {
    struct Case {
        double max;
        double scale;
    };
    for (const Case c :
         {Case{0, 100}, Case{100, 500}, Case{1000, 5000}, Case{12345, 50000}, Case{999999, 1000000},
          Case{1000000, 5000000}, Case{5e14, 1e15}, Case{9e20, 1e15}, Case{-5000, 100}}) {
        std::array<double, kHistorySize> ring{};
        ring[7] = c.max;
        EXPECT_EQ(AutoScale(ring), c.scale) << c.max;
    }
}

TEST(RateHistory, WritePositionCycles) {
    RateHistory h;
    h.Advance();
    EXPECT_EQ(h.history_pos, 1);  // the first tick writes slot 1
    for (int i = 0; i < 18; ++i) h.Advance();
    EXPECT_EQ(h.history_pos, 19);
    h.Advance();
    EXPECT_EQ(h.history_pos, 0);  // the twentieth writes slot 0
    EXPECT_EQ(h.SlotOf(0), 1);
    EXPECT_EQ(h.SlotOf(19), 0);
}

TEST(ScatterRandom, StaysInRange) {
    ScatterRandom r(12345);
    for (int i = 0; i < 10000; ++i) {
        const int v = r.Next();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, kRandomMax);
    }
}

TEST(CounterGrowth, WidthRules) {
    EXPECT_EQ(CounterGrowth(4294967000u, 704, 32), 1000u);  // a 32-bit wrap
    EXPECT_EQ(CounterGrowth(100, 50, 32), 4294967246u);     // 32-bit decrease stays a wrap
    EXPECT_EQ(CounterGrowth(5000000000ull, 5000001000ull, 64), 1000u);
    EXPECT_EQ(CounterGrowth(5000000000ull, 300, 64), 300u);  // a reset counts from zero
}

TEST(RateFromGrowth, BitsPerSecond) {
    EXPECT_DOUBLE_EQ(RateFromGrowth(1250, 1000), 10000.0);
    EXPECT_DOUBLE_EQ(RateFromGrowth(1250, 5000), 2000.0);
    EXPECT_DOUBLE_EQ(RateFromGrowth(1250, 0), 0.0);
}

Reading Of(std::vector<std::pair<std::uint32_t, std::uint64_t>> adapters) {
    Reading r;
    for (auto [index, in] : adapters) {
        AdapterReading a;
        a.index = index;
        a.ok = in != 0;  // 0 stands for a failed reading here
        a.in_octets = in;
        r.adapters.push_back(a);
    }
    return r;
}

TEST(Baselines, EachAdapterFindsItsOwnWhateverTheOrder) {
    Baselines bases;
    bases.Rebase(Of({{2, 100}, {3, 1000}, {4, 10000}}));
    // One adapter failed in the middle: the ones after it still find their own.
    EXPECT_EQ(bases.Advance(Of({{2, 101}, {3, 0}, {4, 10004}})).in_octets, 1u + 4u);
    // Another order, and the failed one back: a new baseline for it.
    EXPECT_EQ(bases.Advance(Of({{4, 10010}, {3, 5000}, {2, 103}})).in_octets, 6u + 2u);
    EXPECT_EQ(bases.Advance(Of({{2, 110}, {3, 5020}, {4, 10010}})).in_octets, 7u + 20u);
    bases.Forget(3);
    EXPECT_EQ(bases.Advance(Of({{2, 111}, {3, 6000}, {4, 10011}})).in_octets, 1u + 1u);
}

// Readings through the scripted module, as the window makes them.
class ScriptedCounters : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(script_.Loaded());
        script_.AddAdapter(2, "eth0", "00-11-22-33-44-55", "10.0.0.2/24");
        script_.AddAdapter(3, "eth1", "00-11-22-33-44-66", "");
    }
    // The bulk table, or one call per adapter: the whole row, or the octets alone.
    enum class Way { kRows, kTable, kOctets };
    CounterSource Source(Way way) const {
        CounterSource source{script_.Proc<iphlp::GetIfEntryFn>(iphlp::kGetIfEntry)};
        if (way == Way::kTable)
            source.counter_table =
                script_.Proc<iphlp::VesmoGetIfCounterTableFn>(iphlp::kVesmoGetIfCounterTable);
        if (way == Way::kOctets)
            source.if_counters =
                script_.Proc<iphlp::VesmoGetIfCountersFn>(iphlp::kVesmoGetIfCounters);
        return source;
    }
    testsupport::Scripted script_;
};

TEST_F(ScriptedCounters, FailingAdapterAddsNothingAndNeverSpikes) {
    for (const Way way : {Way::kRows, Way::kTable, Way::kOctets}) {
        SCOPED_TRACE(static_cast<int>(way));
        CounterReader reader(Source(way));
        Baselines bases;
        script_.SetCounters(2, 1000, 100);
        script_.SetCounters(3, 5000, 500);
        bases.Rebase(reader.Read({2, 3}));

        script_.SetCounters(2, 2000, 200);
        script_.SetCounters(3, 6000, 600);
        script_.SetFailing(3, true);
        Reading r = reader.Read({2, 3});
        EXPECT_EQ(r.failures, 1);
        EXPECT_EQ(r.in_total, 2000u);  // totals: the current readings that succeeded
        Growth g = bases.Advance(r);
        EXPECT_EQ(g.in_octets, 1000u);
        EXPECT_EQ(g.out_octets, 100u);

        // Back again with a much larger counter: a new baseline, not everything since boot.
        script_.SetFailing(3, false);
        script_.SetCounters(2, 3000, 300);
        script_.SetCounters(3, 9000000, 900);
        g = bases.Advance(reader.Read({2, 3}));
        EXPECT_EQ(g.in_octets, 1000u);
        EXPECT_EQ(g.out_octets, 100u);

        script_.SetCounters(3, 9001000, 1000);
        g = bases.Advance(reader.Read({2, 3}));
        EXPECT_EQ(g.in_octets, 1000u);
        EXPECT_EQ(g.out_octets, 100u);
    }
}

TEST_F(ScriptedCounters, SixtyFourBitCountersAndResets) {
    CounterReader reader(Source(Way::kOctets));
    Baselines bases;
    script_.SetCounters(2, 6000000000ull, 0);
    bases.Rebase(reader.Read({2}));
    script_.SetCounters(2, 6000001250ull, 0);
    Growth g = bases.Advance(reader.Read({2}));
    EXPECT_EQ(g.in_octets, 1250u);  // beyond 2^32, no truncation
    script_.SetCounters(2, 40, 0);  // reset to a small value
    g = bases.Advance(reader.Read({2}));
    EXPECT_EQ(g.in_octets, 40u);
}

TEST_F(ScriptedCounters, ThirtyTwoBitSourceWraps) {
    script_.SetCounterBits(2, 32);
    CounterReader reader(Source(Way::kRows));
    Baselines bases;
    script_.SetCounters(2, 4294967000ull, 0);
    bases.Rebase(reader.Read({2}));
    script_.SetCounters(2, 4294967296ull + 704, 0);  // served modulo 2^32 as 704
    const Growth g = bases.Advance(reader.Read({2}));
    EXPECT_EQ(g.in_octets, 1000u);
}

TEST_F(ScriptedCounters, UnknownIndexFails) {
    for (const Way way : {Way::kRows, Way::kOctets}) {
        CounterReader reader(Source(way));
        const Reading r = reader.Read({99});
        EXPECT_EQ(r.failures, 1);
        EXPECT_EQ(r.in_total, 0u);
    }
}

}  // namespace
}  // namespace sampling
