/*
 * Finds connections that stay on this host in two passes over one socket table: the first stores a
 * key of both ends for each live row, the second looks up each live row's key with its ends
 * swapped. A hit means the peer's socket is listed here too, and a loopback remote address is
 * enough by itself. Addresses are first brought to one 16-byte form, so that keys can be compared
 * and hashed as plain bytes.
 */
#include "programs/local_connections.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>

namespace programs {

namespace {

using Address = std::array<std::uint8_t, 16>;

// Every address in its IPv6 form, an IPv4 one as ::ffff:a.b.c.d.
Address Normal(std::uint32_t family, const iphlp::BYTE (&bytes)[16]) {
    Address address{};
    if (family == 4) {
        address[10] = address[11] = 0xFF;
        std::memcpy(address.data() + 12, bytes, 4);
    } else {
        std::memcpy(address.data(), bytes, 16);
    }
    return address;
}

bool IsLoopback(const Address& a) {
    static constexpr Address kLoopback6 = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    // Byte 12 means 127.x.x.x only behind the ::ffff: prefix; in an ordinary IPv6 address the same
    // value says nothing, so the prefix is tested as well.
    const bool mapped = std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
                        a[10] == 0xFF && a[11] == 0xFF;
    return a == kLoopback6 || (mapped && a[12] == 127);
}

// local address, local port, remote address, remote port: 36 bytes.
using Ends = std::array<std::uint8_t, 36>;

Ends EndsOf(const Address& local, std::uint32_t local_port, const Address& remote,
            std::uint32_t remote_port) {
    Ends ends{};
    std::memcpy(ends.data(), local.data(), 16);
    // Takes the first two bytes of the wider field as they lie in memory. Both ports are treated
    // alike, so a swapped key still matches.
    std::memcpy(ends.data() + 16, &local_port, 2);
    std::memcpy(ends.data() + 18, remote.data(), 16);
    std::memcpy(ends.data() + 34, &remote_port, 2);
    return ends;
}

struct EndsHash {
    std::size_t operator()(const Ends& ends) const {
        return std::hash<std::string_view>()(
            std::string_view(reinterpret_cast<const char*>(ends.data()), ends.size()));
    }
};

bool Live(const iphlp::VESMO_TCPSOCKET& row) { return (row.dwFlags & iphlp::VESMO_SOCKET_CLOSED) == 0; }

}  // namespace

bool RemoteIsLoopback(const iphlp::VESMO_TCPSOCKET& socket) {
    return IsLoopback(Normal(socket.dwFamily, socket.RemoteAddr));
}

std::unordered_set<std::uint64_t> LocalConnections(const std::vector<iphlp::VESMO_TCPSOCKET>& rows) {
    std::unordered_set<Ends, EndsHash> ends;
    ends.reserve(rows.size());
    for (const auto& row : rows) {
        if (!Live(row)) continue;
        ends.insert(EndsOf(Normal(row.dwFamily, row.LocalAddr), row.dwLocalPort,
                           Normal(row.dwFamily, row.RemoteAddr), row.dwRemotePort));
    }
    std::unordered_set<std::uint64_t> local;
    for (const auto& row : rows) {
        if (!Live(row)) continue;
        const Address remote = Normal(row.dwFamily, row.RemoteAddr);
        if (IsLoopback(remote) ||
            ends.count(EndsOf(remote, row.dwRemotePort, Normal(row.dwFamily, row.LocalAddr),
                              row.dwLocalPort)) != 0)
            local.insert(row.qwCookie);
    }
    return local;
}

}  // namespace programs
