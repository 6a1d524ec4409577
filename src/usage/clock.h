// The moment an observation is taken, on the clocks the counting needs: time since boot for the
// time that passed (it ignores a clock that is set), and the local calendar day to put growth on.
#pragma once

#include <cstdint>

#include "usage/calendar.h"

namespace usage {

struct Moment {
    std::int64_t boot_ns = 0;    // CLOCK_BOOTTIME: the same for every process of one boot
    std::int64_t wall_time = 0;  // seconds since the epoch
    Date date;                   // the local day
    double day_fraction = 0;     // how much of the local day has passed, 0..1
};

Moment Now();
// The time since boot alone: for a tick, which needs no calendar.
std::int64_t BootNs();
// The local day and its fraction at a wall time.
Moment LocalMoment(std::int64_t wall_time, std::int64_t boot_ns);

}  // namespace usage
