#include "usage/calendar.h"

#include <charconv>
#include <cstdio>

namespace usage {

using namespace std::chrono;

std::string DateText(Date date) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<Date> ParseDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int y = 0;
    unsigned m = 0, d = 0;
    const auto number = [&](std::size_t at, std::size_t length, auto& value) {
        const char* end = text.data() + at + length;
        const auto [ptr, ec] = std::from_chars(text.data() + at, end, value);
        return ec == std::errc() && ptr == end;
    };
    if (!number(0, 4, y) || !number(5, 2, m) || !number(8, 2, d)) return std::nullopt;
    const Date date{year{y}, month{m}, day{d}};
    if (!date.ok()) return std::nullopt;
    return date;
}

Date AddDays(Date date, int days) { return Date{sys_days{date} + std::chrono::days{days}}; }

int DaysBetween(Date from, Date to) {
    return static_cast<int>((sys_days{to} - sys_days{from}).count());
}

Date PeriodStartInMonth(year_month month, int billing_day) {
    const day last_day = (month / std::chrono::last).day();
    const day wanted{static_cast<unsigned>(ValidBillingDay(billing_day))};
    return Date{month.year(), month.month(), wanted > last_day ? last_day : wanted};
}

Date PeriodStart(Date date, int billing_day) {
    const year_month month{date.year(), date.month()};
    const Date here = PeriodStartInMonth(month, billing_day);
    if (here <= date) return here;
    return PeriodStartInMonth(month - months{1}, billing_day);
}

Date NextPeriodStart(Date period_start, int billing_day) {
    const year_month month{period_start.year(), period_start.month()};
    return PeriodStartInMonth(month + months{1}, billing_day);
}

Date EarlierPeriodStart(Date period_start, int billing_day, int back) {
    const year_month month{period_start.year(), period_start.month()};
    return PeriodStartInMonth(month - months{back}, billing_day);
}

int ValidBillingDay(long long day) { return day >= 1 && day <= 31 ? static_cast<int>(day) : 1; }

}  // namespace usage
