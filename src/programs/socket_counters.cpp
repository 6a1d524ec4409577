#include "programs/socket_counters.h"

namespace programs {

namespace {

bool Closed(const iphlp::VESMO_TCPSOCKET& row) {
    return (row.dwFlags & iphlp::VESMO_SOCKET_CLOSED) != 0;
}
bool HasCounters(const iphlp::VESMO_TCPSOCKET& row) {
    return (row.dwFlags & iphlp::VESMO_SOCKET_HAS_COUNTERS) != 0;
}
// Counters only grow; one below its baseline adds nothing rather than a wrap's worth.
std::uint64_t Grown(std::uint64_t base, std::uint64_t now) { return now > base ? now - base : 0; }

}  // namespace

void SocketCounters::Forget() {
    bases_.clear();
    given_up_.clear();
    reading_ = 0;
}

std::vector<SocketGrowth> SocketCounters::Advance(const std::vector<iphlp::VESMO_TCPSOCKET>& rows) {
    ++reading_;
    const bool first = reading_ == 1;
    std::vector<SocketGrowth> grown;
    auto add = [&grown](std::uint64_t cookie, std::uint64_t received, std::uint64_t sent) {
        if (received != 0 || sent != 0) grown.push_back({cookie, received, sent});
    };
    // Live rows first: a socket listed and then reported closed in the same reading grows by
    // its listing, then by the rest its notice tells.
    for (const auto& row : rows) {
        if (Closed(row)) continue;
        const auto found = bases_.find(row.qwCookie);
        if (found != bases_.end()) {
            found->second.last_seen = reading_;
            if (!HasCounters(row)) continue;  // TIME_WAIT: its last counters come by notice
            add(row.qwCookie, Grown(found->second.received, row.qwBytesReceived),
                Grown(found->second.sent, row.qwBytesSent));
            found->second.received = row.qwBytesReceived;
            found->second.sent = row.qwBytesSent;
            continue;
        }
        if (!HasCounters(row)) continue;
        if (!first && given_up_.count(row.qwCookie) == 0)
            add(row.qwCookie, row.qwBytesReceived, row.qwBytesSent);
        bases_[row.qwCookie] = {row.qwBytesReceived, row.qwBytesSent, reading_};
    }
    for (const auto& row : rows) {
        if (!Closed(row)) continue;
        const auto found = bases_.find(row.qwCookie);
        if (found == bases_.end() || !HasCounters(row)) continue;
        add(row.qwCookie, Grown(found->second.received, row.qwBytesReceived),
            Grown(found->second.sent, row.qwBytesSent));
        bases_.erase(found);
    }
    // A socket missing from two readings in a row is given up: its notice, if any, is lost.
    given_up_.clear();
    for (auto it = bases_.begin(); it != bases_.end();) {
        if (reading_ - it->second.last_seen >= 2) {
            given_up_.insert(it->first);
            it = bases_.erase(it);
        } else {
            ++it;
        }
    }
    return grown;
}

}  // namespace programs
