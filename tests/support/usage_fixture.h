// Observations at set moments for the usage tests (the test's clock); a folder for the store
// comes from TempDir.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "usage/counting.h"

namespace testsupport {

inline usage::Date Day(int y, unsigned m, unsigned d) {
    return usage::Date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

inline constexpr std::int64_t kSecond = 1000000000;

// One adapter's counters at second `at` since boot on local day `date`.
inline usage::Observation Seen(usage::Date date, std::int64_t at, std::vector<usage::AdapterSample> adapters,
                               const std::string& boot = "boot-1") {
    usage::Observation o;
    o.boot_id = boot;
    o.boot_ns = at * kSecond;
    o.wall_time = 1800000000 + at;
    o.date = date;
    o.adapters = std::move(adapters);
    return o;
}

inline usage::AdapterSample Eth(std::uint64_t received, std::uint64_t sent, const std::string& key = "00-A0-C9-12-34-56",
                                const std::string& name = "eth0") {
    usage::AdapterSample a;
    a.key = key;
    a.name = name;
    a.has_device = true;
    a.received = received;
    a.sent = sent;
    return a;
}

}  // namespace testsupport
