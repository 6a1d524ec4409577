// The table of programs over one measured interval: each program's rates in bits per second over
// the time that really passed, and the rest row, what the adapters moved beyond what was given
// to programs (UDP, QUIC, connections too short to be seen, headers), never below zero.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "programs/owners.h"

namespace programs {

// What one program moved in the interval, and its connections at its end.
struct ProgramTraffic {
    Owner owner;
    std::set<std::uint32_t> pids;
    std::uint64_t received = 0;  // bytes
    std::uint64_t sent = 0;
    int connections = 0;
};

// Bytes the adapters of the sum moved in the same interval.
struct AdapterBytes {
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

struct ProgramRow {
    Owner owner;
    std::vector<std::uint32_t> pids;  // ascending
    double received_bps = 0;
    double sent_bps = 0;
    std::uint64_t received = 0;  // bytes in the interval
    std::uint64_t sent = 0;
    int connections = 0;
};

struct RestRow {
    double received_bps = 0;
    double sent_bps = 0;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

struct ProgramTable {
    double seconds = 0;
    std::vector<ProgramRow> programs;  // by the sum of the rates, highest first
    RestRow rest;
};

// Bits per second; nothing moves in no time.
double BitsPerSecond(std::uint64_t bytes, double seconds);

ProgramTable MakeProgramTable(const std::vector<ProgramTraffic>& traffic, double seconds,
                              const AdapterBytes& adapters);

// Highest sum of rates first; equal sums by name, then user, so the order does not flicker.
void SortByRate(std::vector<ProgramRow>& rows);

// Bytes of each program and of the rest since a moment (the dialog's opening).
class RunningTotals {
  public:
    void Add(const ProgramTable& table);
    std::pair<std::uint64_t, std::uint64_t> Of(const Owner& owner) const;  // received, sent
    std::pair<std::uint64_t, std::uint64_t> Rest() const { return rest_; }
    // The programs that moved something since the moment.
    std::vector<Owner> Owners() const;

  private:
    std::map<std::pair<std::string, std::string>, std::pair<Owner, std::pair<std::uint64_t, std::uint64_t>>> programs_;
    std::pair<std::uint64_t, std::uint64_t> rest_{0, 0};
};

}  // namespace programs
