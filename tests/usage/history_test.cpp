/*
 * Checks how stored day rows become the figures for one adapter or for the sum. TwoAdapters
 * supplies rows on both sides of the period boundaries, and Summarize groups them by the subject's
 * billing day, counting back from today. ReachedPercents is checked apart, on plain used and
 * allowed amounts.
 */
#include "usage/history.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/usage_fixture.h"

namespace {

using testsupport::Day;

usage::History TwoAdapters() {
    usage::History h;
    h.adapters = {{1, "00-11-22-33-44-55", "eth0", true}, {2, "veth0", "veth0", false}};
    h.days = {
        {1, Day(2026, 12, 14), 7, 7},    // the period before the one before
        {1, Day(2026, 12, 15), 100, 10},  // the previous period's first day
        {1, Day(2027, 1, 14), 200, 20},   // its last day
        {1, Day(2027, 1, 15), 1000, 100}, // this period's first day
        {1, Day(2027, 1, 20), 2000, 200}, // today
        {2, Day(2027, 1, 20), 50000, 5000},
        {1, Day(2027, 1, 25), 99, 99},    // after today: a clock that was set back
    };
    h.allowances["00-11-22-33-44-55"] = {std::uint64_t{10000}, 15};
    return h;
}

TEST(Summarize, DaysPeriodsAndTotalsOfOneAdapter) {
    const usage::Summary s = usage::Summarize(TwoAdapters(), "00-11-22-33-44-55", Day(2027, 1, 20), 0.5);
    ASSERT_EQ(s.days.size(), 31u);
    // 31 days ending today: 11 in December from the 21st and 20 in January. Days without a row are
    // listed too.
    EXPECT_EQ(s.days.front().date, Day(2026, 12, 21));
    EXPECT_EQ(s.days.back().date, Day(2027, 1, 20));
    EXPECT_EQ(s.today.received, 2000u);
    EXPECT_EQ(s.today.sent, 200u);
    ASSERT_EQ(s.periods.size(), 12u);
    EXPECT_EQ(s.periods.back().date, Day(2027, 1, 15));
    EXPECT_EQ(s.periods.front().date, Day(2026, 2, 15));
    // 1000 + 100 + 2000 + 200; the row of 25 January lies in the same period but after today, so
    // it is left out.
    EXPECT_EQ(s.this_period.Total(), 3300u);
    EXPECT_EQ(s.previous_period.Total(), 330u);
    EXPECT_EQ(s.periods[s.periods.size() - 3].amount.Total(), 14u);
    // 5.5 days of a 31-day period gave 3300 bytes.
    EXPECT_EQ(s.next_period_start, Day(2027, 2, 15));
    // 15 to 19 January are five whole days and the 0.5 passed in is the elapsed part of today, so
    // the result is 18600.
    EXPECT_EQ(s.projected, static_cast<std::uint64_t>(3300 * 31 / 5.5));
}

TEST(Summarize, TheSumCountsAdaptersWithADeviceWhenThereIsOne) {
    usage::History h = TwoAdapters();
    EXPECT_EQ(usage::Summarize(h, usage::kSumSubject, Day(2027, 1, 20), 0).today.received, 2000u);
    // With no device left among the adapters, the sum takes them all: 2000 + 50000 = 52000.
    h.adapters[0].has_device = false;
    EXPECT_EQ(usage::Summarize(h, usage::kSumSubject, Day(2027, 1, 20), 0).today.received, 52000u);
    EXPECT_TRUE(usage::Summarize(h, "unknown", Day(2027, 1, 20), 0).days.back().amount.Total() == 0);
}

TEST(ReachedPercents, EachThresholdFromItsOwnShare) {
    EXPECT_EQ(usage::ReachedPercents(79, 100), std::vector<int>{});
    EXPECT_EQ(usage::ReachedPercents(80, 100), std::vector<int>({80}));
    EXPECT_EQ(usage::ReachedPercents(99, 100), std::vector<int>({80, 90}));
    EXPECT_EQ(usage::ReachedPercents(250, 100), std::vector<int>({80, 90, 100}));
    EXPECT_EQ(usage::ReachedPercents(250, 0), std::vector<int>{});
    // Used bytes times 100 would overflow 64 bits here, so the shares must be compared without
    // that product wrapping.
    EXPECT_EQ(usage::ReachedPercents(UINT64_MAX, UINT64_MAX / 2), std::vector<int>({80, 90, 100}));
}

}  // namespace
