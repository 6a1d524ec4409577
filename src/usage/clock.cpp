/*
 * Turns the kernel's clocks into a Moment: wall seconds give the local day and the part of it gone
 * by, and boot time is passed along unchanged.
 */
#include "usage/clock.h"

#include <time.h>

namespace usage {

Moment LocalMoment(std::int64_t wall_time, std::int64_t boot_ns) {
    const time_t t = static_cast<time_t>(wall_time);
    struct tm local {};
    localtime_r(&t, &local);
    Moment m;
    m.boot_ns = boot_ns;
    m.wall_time = wall_time;
    m.date = Date{std::chrono::year{local.tm_year + 1900},
                  std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                  std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
    // Taken from the local clock reading: 18:00:00 gives 64800 / 86400.0 = 0.75.
    m.day_fraction = (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) / 86400.0;
    return m;
}

std::int64_t BootNs() {
    struct timespec boot {};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return static_cast<std::int64_t>(boot.tv_sec) * 1000000000 + boot.tv_nsec;
}

Moment Now() { return LocalMoment(static_cast<std::int64_t>(::time(nullptr)), BootNs()); }

}  // namespace usage
