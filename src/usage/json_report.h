// The history for scripts: one JSON object with every adapter's last days and periods, and the
// sum's.
#pragma once

#include <string>

#include "usage/history.h"

namespace usage {

// {"adapters":[{"id":…,"name":…,"days":[{"date":…,"received":…,"sent":…}],
//   "periods":[{"start":…,"received":…,"sent":…}]}],"sum":{"days":[…],"periods":[…]}}
// with the last kShownDays days and kShownPeriods periods, oldest first.
std::string UsageJson(const History& history, Date today);

// text as a JSON string, quotes included; bytes that are not UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

}  // namespace usage
