// Local calendar days and the months from a billing day that the history is told in.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace usage {

using Date = std::chrono::year_month_day;

// "2027-01-03".
std::string DateText(Date date);
// The date a text of DateText's form names; nothing for any other text or no such day.
std::optional<Date> ParseDate(std::string_view text);

Date AddDays(Date date, int days);
int DaysBetween(Date from, Date to);  // to - from, in days

// The day a period starts in the month of `month`: the billing day (1..31), or the month's last
// day when the month is shorter.
Date PeriodStartInMonth(std::chrono::year_month month, int billing_day);
// The start of the period that holds date, and of the one after it.
Date PeriodStart(Date date, int billing_day);
Date NextPeriodStart(Date period_start, int billing_day);
// The start of the period `back` periods before the one that starts at period_start.
Date EarlierPeriodStart(Date period_start, int billing_day, int back);

// A billing day as given: 1..31, anything else falls back to 1.
int ValidBillingDay(long long day);

}  // namespace usage
