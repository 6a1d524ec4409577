// The sock_diag (inet_diag) query for IPv4 TCP sockets: the request, and the table row of one
// answer message. Pure, so the row rules are tested with crafted messages.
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

// The row of one SOCK_DIAG_BY_FAMILY answer; nothing for another family or a short message.
std::optional<iphlp::MIB_TCPROW> TcpRowOfDiagMessage(const nlmsghdr& message);

}  // namespace vesmo::linux_iphlp
