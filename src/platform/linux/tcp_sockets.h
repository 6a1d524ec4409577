// The sock_diag query for the socket table of per-program traffic: every TCP socket with its
// owner, inode, control group and byte counters, and the record of one answer message (of a dump
// or of the kernel's notice that a socket closed: both are inet_diag messages). Pure, so the
// record's rules are tested with crafted messages.
#pragma once

#include <linux/netlink.h>

#include <cstdint>
#include <optional>

#include "platform/iphlp/iphlp_types.h"
#include "platform/linux/netlink_socket.h"

namespace vesmo::linux_iphlp {

// A dump of every TCP socket of one family (AF_INET, AF_INET6) in states 1..12, asking for
// tcp_info, which carries the 64-bit byte counters. The control group comes with every socket.
NetlinkRequest MakeTcpSocketDumpRequest(std::uint8_t family);

// The record of one SOCK_DIAG_BY_FAMILY message; nothing for another type, family or protocol,
// or a short message. Counters only when tcp_info is there and long enough to hold them (a
// TIME_WAIT or half-open socket has none).
std::optional<iphlp::VESMO_TCPSOCKET> TcpSocketOfDiagMessage(const nlmsghdr& message);

}  // namespace vesmo::linux_iphlp
