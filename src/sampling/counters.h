// Reading the octet counters of the chosen adapters and turning them into growth per interval.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/iphlp/iphlp_types.h"

namespace sampling {

// One adapter's counters at one reading.
struct AdapterReading {
    std::uint32_t index = 0;
    bool ok = false;
    std::uint64_t in_octets = 0;
    std::uint64_t out_octets = 0;
    std::uint32_t counter_bits = 64;  // width of the source's counters: 32 or 64
};

struct Reading {
    std::vector<AdapterReading> adapters;
    int failures = 0;
    // Sums of the current readings (what the hint and the tip show).
    std::uint64_t in_total = 0;
    std::uint64_t out_total = 0;
};

// The entry points a reading may use. counter_table may be null: then every adapter is read
// on its own, with if_counters (only the octets) where the module has it, else with if_entry.
struct CounterSource {
    iphlp::GetIfEntryFn if_entry = nullptr;
    iphlp::VesmoGetIfCounterTableFn counter_table = nullptr;
    iphlp::VesmoGetIfCountersFn if_counters = nullptr;
};

// Reads the adapters with the given interface indexes, in order. A failing or missing adapter
// is counted in failures and contributes nothing. With more than one adapter the bulk table is
// used when the module has it, so a tick costs one kernel query however many adapters there are.
class CounterReader {
  public:
    explicit CounterReader(CounterSource source) : source_(source) {}
    Reading Read(const std::vector<std::uint32_t>& indexes);

  private:
    bool ReadTable(const std::vector<std::uint32_t>& indexes, Reading& reading);
    CounterSource source_;
    std::vector<unsigned char> table_buffer_;  // kept between ticks to spare an allocation
};

struct Growth {
    std::uint64_t in_octets = 0;
    std::uint64_t out_octets = 0;
};

// Growth of one counter since its baseline: modulo 2^32 for a 32-bit source (a decrease is a
// wrap); for a 64-bit source a decrease means the counter was reset, so the growth is its value.
std::uint64_t CounterGrowth(std::uint64_t baseline, std::uint64_t current, std::uint32_t bits);

// Each adapter keeps its own baseline, so one adapter's failure or reset never shows as negative
// or as a spike in the sum.
class Baselines {
  public:
    // Forgets every baseline and takes the reading as the new one.
    void Rebase(const Reading& reading);
    // Growth since the baselines, summed over the adapters; then the reading becomes the baseline.
    // A failed adapter adds nothing and loses its baseline, so its next good reading starts afresh.
    Growth Advance(const Reading& reading);
    // Drops one adapter's baseline (it went away under that index).
    void Forget(std::uint32_t index);

  private:
    struct Base {
        std::uint32_t index;
        std::uint64_t in, out;
    };
    // In the order of the last reading: the next one comes in the same order, so each adapter
    // finds its baseline at its own position (a thousand map lookups cost more than the dump).
    const Base* Find(std::size_t position, std::uint32_t index) const;
    std::vector<Base> bases_;
    std::vector<Base> next_;  // kept to spare an allocation per tick
};

// Bits per second from a growth in bytes over a time in milliseconds.
double RateFromGrowth(std::uint64_t growth_octets, double elapsed_ms);

// Milliseconds that really passed between two readings on a monotonic clock. A stalled thread
// makes a tick late, so the nominal interval would overstate that sample and understate the next.
// A clock that did not move gives nothing to divide by: then the nominal interval stands in.
double ElapsedMs(std::chrono::steady_clock::time_point from,
                 std::chrono::steady_clock::time_point to, std::uint32_t interval_ms);

}  // namespace sampling
