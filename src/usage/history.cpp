/*
 * Works out what is shown of a history, from plain data and without changing it. Summarize looks
 * up the subject's billing day and member adapters, lays out empty days and periods, then pours
 * each stored day into the slots it belongs to; the totals and the projection are read from the
 * filled slots. The days in the history must reach back to FirstDayNeeded, or the oldest periods
 * come out short.
 */
#include "usage/history.h"

#include <algorithm>

namespace usage {

AllowanceSetting AllowanceOf(const History& history, const std::string& subject) {
    const auto it = history.allowances.find(subject);
    return it == history.allowances.end() ? AllowanceSetting{} : it->second;
}

std::vector<std::int64_t> SumMembers(const History& history) {
    const bool any_device = std::any_of(history.adapters.begin(), history.adapters.end(),
                                        [](const StoredAdapter& a) { return a.has_device; });
    std::vector<std::int64_t> members;
    for (const StoredAdapter& a : history.adapters)
        if (a.has_device || !any_device) members.push_back(a.id);
    return members;
}

std::vector<std::int64_t> SubjectMembers(const History& history, const std::string& subject) {
    if (subject == kSumSubject) return SumMembers(history);
    for (const StoredAdapter& a : history.adapters)
        if (a.key == subject) return {a.id};
    return {};
}

// For 2027-01-03 the period from day 31 began on 2026-12-31, and twelve periods earlier is
// 2025-12-31; that is before the first shown day, 2026-12-04, so it is the answer.
Date FirstDayNeeded(Date today) {
    // Twelve periods back from a billing day late in the month reach into the thirteenth month.
    const Date periods = EarlierPeriodStart(PeriodStart(today, 31), 31, kShownPeriods);
    const Date days = AddDays(today, 1 - kShownDays);
    return std::min(periods, days);
}

Summary Summarize(const History& history, const std::string& subject, Date today,
                  double day_fraction) {
    const int billing_day = AllowanceOf(history, subject).billing_day;
    const std::vector<std::int64_t> members = SubjectMembers(history, subject);
    Summary s;
    s.period_start = PeriodStart(today, billing_day);
    s.next_period_start = NextPeriodStart(s.period_start, billing_day);
    const Date first_day = AddDays(today, 1 - kShownDays);
    // Every slot exists from the start, so days without a stored row show as 0 and the last slot
    // is today.
    for (int i = 0; i < kShownDays; ++i) s.days.push_back({AddDays(first_day, i), {}});
    for (int i = kShownPeriods - 1; i >= 0; --i)
        s.periods.push_back({EarlierPeriodStart(s.period_start, billing_day, i), {}});
    for (const DayAmount& d : history.days) {
        if (std::find(members.begin(), members.end(), d.adapter) == members.end()) continue;
        if (d.date > today) continue;  // a clock set back leaves later days as they were
        const auto add = [&d](Amount& a) {
            a.received += d.received;
            a.sent += d.sent;
        };
        // The index is the distance from the oldest shown day; an older day falls outside the list
        // but can still count in a period.
        const int day_index = DaysBetween(first_day, d.date);
        if (day_index >= 0 && day_index < kShownDays) add(s.days[static_cast<std::size_t>(day_index)].amount);
        // The last period whose start is not after the day.
        for (auto p = s.periods.rbegin(); p != s.periods.rend(); ++p) {
            if (p->date <= d.date) {
                add(p->amount);
                break;
            }
        }
    }
    s.today = s.days.back().amount;
    s.this_period = s.periods.back().amount;
    s.previous_period = s.periods[s.periods.size() - 2].amount;
    const double length = DaysBetween(s.period_start, s.next_period_start);
    // An hour at least: the first minutes of a period say little of its pace.
    const double passed =
        std::max(DaysBetween(s.period_start, today) + std::clamp(day_fraction, 0.0, 1.0), 1.0 / 24);
    // With 7.5 days of a 30-day period gone the factor is 4, so 5 GB so far projects to 20 GB.
    const long double projected =
        static_cast<long double>(s.this_period.Total()) * std::min(length / passed, 1e6);
    // The bound lies just under 2^64, so the cast cannot go out of range.
    s.projected = projected >= 1.8e19L ? UINT64_MAX : static_cast<std::uint64_t>(projected);
    return s;
}

std::vector<int> ReachedPercents(std::uint64_t total, std::uint64_t allowance) {
    std::vector<int> reached;
    if (allowance == 0) return reached;
    // A total of 850 against 1000 compares 85000 with 80000 and 90000, so only 80 is reached. Long
    // double keeps the products from wrapping as 64-bit integers would.
    for (int percent : kWarningPercents)
        if (static_cast<long double>(total) * 100 >= static_cast<long double>(allowance) * percent)
            reached.push_back(percent);
    return reached;
}

}  // namespace usage
