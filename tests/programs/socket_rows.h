// Small socket rows for the tests of per-program traffic.
#pragma once

#include <arpa/inet.h>

#include <cstring>

#include "platform/iphlp/iphlp_types.h"

namespace programs::test {

// An established IPv4 socket a.b.c.d:port → remote:port with counters.
inline iphlp::VESMO_TCPSOCKET Socket4(std::uint64_t cookie, const char* local, unsigned lport,
                                      const char* remote, unsigned rport, std::uint64_t received,
                                      std::uint64_t sent) {
    // Every field starts out cleared, so the inode, uid and others not set below hold 0 unless a
    // test fills them in.
    iphlp::VESMO_TCPSOCKET row{};
    row.dwFamily = 4;
    row.dwState = iphlp::MIB_TCP_STATE_ESTAB;
    inet_pton(AF_INET, local, row.LocalAddr);
    inet_pton(AF_INET, remote, row.RemoteAddr);
    // Addresses and ports are both kept in network byte order, so code that reads a port from the
    // row has to convert it back with ntohs.
    row.dwLocalPort = htons(static_cast<std::uint16_t>(lport));
    row.dwRemotePort = htons(static_cast<std::uint16_t>(rport));
    row.qwCookie = cookie;
    row.qwBytesReceived = received;
    row.qwBytesSent = sent;
    row.dwFlags = iphlp::VESMO_SOCKET_HAS_COUNTERS;
    return row;
}

// A socket to a remote web server, by cookie and counters.
inline iphlp::VESMO_TCPSOCKET Remote(std::uint64_t cookie, std::uint64_t received, std::uint64_t sent) {
    // The local port is derived from the cookie and stays within 40000 to 59999: cookie 5 gives
    // 40005, and cookie 20005 gives 40005 again. Beyond 20000 sockets only the cookie tells rows
    // apart.
    return Socket4(cookie, "192.0.2.10", 40000 + static_cast<unsigned>(cookie % 20000),
                   "198.51.100.7", 443, received, sent);
}

// Works on a copy, so the caller's open row stays usable. The counters and their flag survive as
// the final figures, while inode and uid go to 0, leaving nothing that links the socket to a
// process.
inline iphlp::VESMO_TCPSOCKET Closed(iphlp::VESMO_TCPSOCKET row) {
    row.dwFlags |= iphlp::VESMO_SOCKET_CLOSED;
    row.qwInode = 0;
    row.dwUid = 0;
    return row;
}

// The flag and the counts are dropped together, so a reader sees a row without counters and not
// one that moved 0 bytes.
inline iphlp::VESMO_TCPSOCKET TimeWait(iphlp::VESMO_TCPSOCKET row) {
    row.dwFlags &= ~iphlp::VESMO_SOCKET_HAS_COUNTERS;
    row.dwState = iphlp::MIB_TCP_STATE_TIME_WAIT;
    row.qwBytesReceived = row.qwBytesSent = 0;
    return row;
}

}  // namespace programs::test
