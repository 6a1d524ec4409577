// The sock_diag (inet_diag) queries for IPv4 and IPv6 TCP sockets: the request, and the table row
// of one answer message. Pure, so the row rules are tested with crafted messages.
#pragma once

#include <linux/netlink.h>

#include <cstdint>
#include <optional>

#include "platform/iphlp/iphlp_types.h"
#include "platform/linux/netlink_socket.h"

namespace vesmo::linux_iphlp {

// States 1..12 of Linux: every TCP socket that /proc/net/tcp and ss list. Bound-only sockets
// (a state bit newer kernels added above these) stay out.
inline constexpr std::uint32_t kTcpStateMask = 0x1FFE;

// A dump request for every IPv4 TCP socket in kTcpStateMask, with no extensions: the table needs
// only the base message, and asking for less keeps the kernel's answer small.
NetlinkRequest MakeTcpDumpRequest();
// The same for IPv6 TCP sockets (an IPv4 peer of a [::] listener shows as ::ffff:a.b.c.d here).
NetlinkRequest MakeTcp6DumpRequest();

// The row of one SOCK_DIAG_BY_FAMILY answer; nothing for another family or a short message.
std::optional<iphlp::MIB_TCPROW> TcpRowOfDiagMessage(const nlmsghdr& message);
std::optional<iphlp::MIB_TCP6ROW> Tcp6RowOfDiagMessage(const nlmsghdr& message);

// The scope id a row keeps for an address: the socket's interface for a link-local address,
// else 0.
iphlp::DWORD ScopeIdOf(const iphlp::IN6_ADDR& address, std::uint32_t interface_index);

}  // namespace vesmo::linux_iphlp
