// How the kernel's counters become bytes on a day: growth since the counters the store kept,
// with reboots, resets and impossible jumps told apart. Plain rules over plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "usage/calendar.h"

namespace usage {

// One adapter at one reading.
struct AdapterSample {
    std::string key;   // who it is: see AdapterKeys
    std::string name;  // what it is called now
    bool has_device = false;
    std::uint64_t received = 0;  // the kernel's counters
    std::uint64_t sent = 0;
    std::uint32_t counter_bits = 64;
    std::uint64_t speed_bps = 0;  // 0: unknown
    // When it was read, if earlier than its observation: the last reading of an adapter that
    // has gone since. -1: at the observation's moment.
    std::int64_t read_boot_ns = -1;
};

// The adapters read at one moment, and that moment on each clock.
struct Observation {
    std::string boot_id;
    std::int64_t boot_ns = 0;    // time since boot (CLOCK_BOOTTIME), suspend included
    std::int64_t wall_time = 0;  // seconds since the epoch
    Date date;                   // the local calendar day at that moment
    std::vector<AdapterSample> adapters;
};

// What the store keeps of an adapter's last reading.
struct KeptCounters {
    std::string boot_id;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    std::int64_t boot_ns = 0;
};

enum class GrowthKind {
    kFirstSight,  // a store's very first reading: the counters become the baseline
    kNew,         // an adapter the store has not seen: everything since it was made
    kGrowth,      // growth since the kept counters
    kReboot,      // another boot: the counters since boot
    kReset,       // a counter went down: growth from zero
    kStale,       // older than what is kept (another instance wrote a later reading)
};

struct Growth {
    GrowthKind kind = GrowthKind::kGrowth;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
    bool received_dropped = false;  // more than the link could carry: not counted
    bool sent_dropped = false;
};

// The growth one sample adds. kept: what the store holds for the adapter (nothing: not seen
// yet); first_sight: the store holds no adapter at all yet, so what the kernel counted before
// the store existed is not put on today.
Growth CountGrowth(const std::optional<KeptCounters>& kept, const AdapterSample& sample,
                   const std::string& boot_id, std::int64_t boot_ns, bool first_sight);

// The most bytes a link of speed_bps can carry in one direction over elapsed_ns, with room for
// counters and clocks read a little apart: a quarter more, and one second's worth.
std::uint64_t MostPlausibleGrowth(std::uint64_t speed_bps, std::int64_t elapsed_ns);

// Who a listed adapter is, across renames and new indexes: its hardware address text, or its name
// when it has none. An address several adapters share (a VLAN or a bridge takes its card's) names
// only the one with a device behind it, when exactly one has; the others are "<address>/<name>".
struct ListedAdapter {
    std::string address_text;  // empty: no address
    std::string name;
    bool has_device = false;
};
std::vector<std::string> AdapterKeys(const std::vector<ListedAdapter>& adapters);

}  // namespace usage
