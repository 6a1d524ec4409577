// How much each TCP socket moved between two readings of the socket table. Sockets are told apart
// by the kernel's cookie, which no other socket gets while the system runs.
//
// The rule: a socket seen before grows by the difference of its counters. A socket seen for the
// first time counts from this reading on, except one that opened since the previous reading,
// which counts in full. A socket opened since then is one absent from the previous reading whose
// cookie is above every cookie of the first reading and of every socket given up since: the
// kernel hands cookies out in rising order when a socket is first listed or reported, so a socket
// that existed at an earlier reading, and was listed there, has a cookie no higher than the ones
// seen then. A closed socket's final counters (from the kernel's notice) complete its growth when
// it was seen before; one never seen (opened and closed between two readings) cannot be told
// whose it was, and stays out.
#pragma once

#include <cstdint>
#include <unordered_map>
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
    void Raise(std::uint64_t cookie);
    std::unordered_map<std::uint64_t, Base> bases_;
    std::uint64_t reading_ = 0;  // readings since the last Forget
    std::uint64_t ceiling_ = 0;  // sockets at or below this cookie may be older than a reading
};

}  // namespace programs
