// How much each TCP socket moved between two readings of the socket table. Sockets are told apart
// by the kernel's cookie, which no other socket gets while the system runs.
//
// The rule: a socket seen before grows by the difference of its counters. A socket seen for the
// first time counts from this reading on when this is the first reading (it may be old); after
// that, a socket absent from the previous reading opened since, and counts in full: a dump lists
// every TCP socket in every state, so one that existed then was in it. (Cookies cannot tell age:
// the kernel hands them out from per-processor batches, so a newer socket may have a lower one.)
// A closed socket's final counters (from the kernel's notice) complete its growth when it was seen
// before; one never seen (opened and closed between two readings) cannot be told whose it was,
// and stays out. A socket missing from two readings in a row is given up; should it come back,
// it starts afresh from its counters then, as a new one would not.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/iphlp/iphlp_types.h"

namespace programs {

struct SocketGrowth {
    std::uint64_t cookie = 0;
    std::uint64_t received = 0;
    std::uint64_t sent = 0;
};

class SocketCounters {
  public:
    // One reading: the live rows and the closed ones, in any order. Gives the sockets that grew.
    // The first reading (and the first after Forget) only sets the baselines.
    std::vector<SocketGrowth> Advance(const std::vector<iphlp::VESMO_TCPSOCKET>& rows);
    // After a reading that failed: the next one starts afresh.
    void Forget();
    // Whether the socket still has a baseline (it may still grow or close).
    bool Knows(std::uint64_t cookie) const { return bases_.count(cookie) != 0; }

  private:
    struct Base {
        std::uint64_t received = 0;
        std::uint64_t sent = 0;
        std::uint64_t last_seen = 0;  // the reading that last listed it
    };
    std::unordered_map<std::uint64_t, Base> bases_;
    std::unordered_set<std::uint64_t> given_up_;  // since the last reading: not new if they return
    std::uint64_t reading_ = 0;  // readings since the last Forget
};

}  // namespace programs
