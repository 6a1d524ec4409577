// The history as read from the store, and what the dialog and the command line tell of it: the
// last days, the last periods, today's and the periods' totals, the projection and the warnings.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "usage/calendar.h"

namespace usage {

struct StoredAdapter {
    std::int64_t id = 0;
    std::string key;
    std::string name;  // the latest
    bool has_device = false;
};

struct DayAmount {
    std::int64_t adapter = 0;  // StoredAdapter::id
    Date date;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

// A monthly allowance and the day its periods start, for one subject.
struct AllowanceSetting {
    std::optional<std::uint64_t> bytes;  // nothing: no allowance
    int billing_day = 1;
};

// What is summed: one adapter (its key) or, for kSumSubject, the sum of all adapters.
inline const std::string kSumSubject;

struct History {
    std::vector<StoredAdapter> adapters;  // by first sight
    std::vector<DayAmount> days;          // from the day asked for on
    std::map<std::string, AllowanceSetting> allowances;  // by subject
};

AllowanceSetting AllowanceOf(const History& history, const std::string& subject);

// The adapters the sum counts, by the interface menu's rule: those with a device behind them when
// there is one, else all.
std::vector<std::int64_t> SumMembers(const History& history);
// The adapters a subject stands for (none for an unknown key).
std::vector<std::int64_t> SubjectMembers(const History& history, const std::string& subject);

struct Amount {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    std::uint64_t Total() const { return received + sent; }
};

struct DatedAmount {
    Date date;  // the day, or the first day of a period
    Amount amount;
};

inline constexpr int kShownDays = 31;
inline constexpr int kShownPeriods = 12;

struct Summary {
    std::vector<DatedAmount> days;     // the last kShownDays, today last
    std::vector<DatedAmount> periods;  // the last kShownPeriods, this one last
    Amount today;
    Amount this_period;
    Amount previous_period;
    Date period_start;
    Date next_period_start;
    std::uint64_t projected = 0;  // this period's total at its end, at the pace so far
};

// The first day a summary of today needs, whatever the billing day.
Date FirstDayNeeded(Date today);

// day_fraction: how much of today has passed (0..1), for the projection.
Summary Summarize(const History& history, const std::string& subject, Date today,
                  double day_fraction);

// Thresholds of the allowance, in percent, that warn once each per period.
inline constexpr int kWarningPercents[] = {80, 90, 100};

// The thresholds (of kWarningPercents) a total has reached.
std::vector<int> ReachedPercents(std::uint64_t total, std::uint64_t allowance);

}  // namespace usage
