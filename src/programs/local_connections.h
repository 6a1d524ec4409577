// Connections whose both ends are on this host (over loopback, or to one of its own addresses):
// their bytes never cross an adapter, so they are no program's network traffic.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "platform/iphlp/iphlp_types.h"

namespace programs {

// Whether the remote end is a loopback address (127.0.0.0/8, ::1, ::ffff:127.0.0.0/104).
bool RemoteIsLoopback(const iphlp::VESMO_TCPSOCKET& socket);

// The cookies of the live sockets that are local: a loopback peer, or a peer whose own socket is
// in the same table (its ends mirror this one's). IPv4 ends and their ::ffff: forms are alike.
std::unordered_set<std::uint64_t> LocalConnections(const std::vector<iphlp::VESMO_TCPSOCKET>& rows);

}  // namespace programs
