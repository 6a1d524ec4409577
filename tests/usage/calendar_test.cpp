/*
 * Checks the date arithmetic behind billing periods. A period starts on the billing day, or on the
 * month's last day in a shorter month. Each table row takes a date to its period's start, then
 * that start to the next one. The second test covers date text, day counts and the range of
 * billing days.
 */
#include "usage/calendar.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/usage_fixture.h"

namespace {

using testsupport::Day;

TEST(Calendar, PeriodsStartOnTheBillingDayOrTheMonthsLastDay) {
    struct Case {
        usage::Date date;
        int billing_day;
        usage::Date start, next;
    } cases[] = {
        {Day(2027, 1, 3), 1, Day(2027, 1, 1), Day(2027, 2, 1)},
        {Day(2027, 1, 3), 15, Day(2026, 12, 15), Day(2027, 1, 15)},
        {Day(2027, 1, 15), 15, Day(2027, 1, 15), Day(2027, 2, 15)},
        {Day(2027, 2, 28), 31, Day(2027, 2, 28), Day(2027, 3, 31)},
        {Day(2027, 3, 1), 31, Day(2027, 2, 28), Day(2027, 3, 31)},
        {Day(2028, 2, 29), 30, Day(2028, 2, 29), Day(2028, 3, 30)},
        {Day(2028, 2, 28), 30, Day(2028, 1, 30), Day(2028, 2, 29)},
        {Day(2027, 4, 30), 31, Day(2027, 4, 30), Day(2027, 5, 31)},
        {Day(2027, 12, 31), 31, Day(2027, 12, 31), Day(2028, 1, 31)},
    };
    for (const Case& c : cases) {
        const usage::Date start = usage::PeriodStart(c.date, c.billing_day);
        EXPECT_EQ(start, c.start) << usage::DateText(c.date) << " day " << c.billing_day;
        // The billing day is passed again because a start can be cut short: from 28 February with
        // day 31 the next start is 31 March, not 28 March.
        EXPECT_EQ(usage::NextPeriodStart(start, c.billing_day), c.next) << usage::DateText(c.date);
    }
    EXPECT_EQ(usage::EarlierPeriodStart(Day(2027, 3, 31), 31, 1), Day(2027, 2, 28));
    EXPECT_EQ(usage::EarlierPeriodStart(Day(2027, 1, 15), 15, 12), Day(2026, 1, 15));
}

TEST(Calendar, DatesReadBackAndNothingElseReads) {
    EXPECT_EQ(usage::DateText(Day(2027, 1, 3)), "2027-01-03");
    EXPECT_EQ(usage::ParseDate("2027-01-03"), Day(2027, 1, 3));
    for (const char* bad : {"2027-02-30", "2027-1-03", "20270103", "2027-01-0x", "", "2027-13-01"})
        EXPECT_FALSE(usage::ParseDate(bad)) << bad;
    // 31 days to 31 January, 28 to 28 February and 1 to 1 March make 60.
    EXPECT_EQ(usage::DaysBetween(Day(2026, 12, 31), Day(2027, 3, 1)), 60);
    EXPECT_EQ(usage::AddDays(Day(2028, 2, 28), 1), Day(2028, 2, 29));
    // 0 and 32 lie just outside 1 to 31, and both become 1.
    EXPECT_EQ(usage::ValidBillingDay(0), 1);
    EXPECT_EQ(usage::ValidBillingDay(32), 1);
    EXPECT_EQ(usage::ValidBillingDay(31), 31);
}

}  // namespace
