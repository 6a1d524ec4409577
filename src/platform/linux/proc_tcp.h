// The rows of the kernel's /proc/net/tcp text, for when sock_diag is not there.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/iphlp/iphlp_types.h"

namespace vesmo::linux_iphlp {

// Parses the text of /proc/net/tcp: the address is the raw 32-bit value in hexadecimal (already
// the network-order word, kept as it is), the port is in host order, the state in Linux numbering.
// The header line and lines that do not parse are skipped.
std::vector<iphlp::MIB_TCPROW> ParseProcNetTcp(std::string_view text);

// The same for /proc/net/tcp6: the address is four such words, each kept as it is (so the 16
// bytes come out in network order). The text names no interface, so scope ids are 0.
std::vector<iphlp::MIB_TCP6ROW> ParseProcNetTcp6(std::string_view text);

// How many IPv6 TCP sockets are hashed now: "inuse" of the "TCP6:" line of /proc/net/sockstat6.
std::optional<std::size_t> ParseSockstat6TcpCount(std::string_view text);

// How many IPv4 TCP sockets the table has about now, from the "TCP:" line of /proc/net/sockstat:
// the hashed sockets ("inuse") plus those in TIME_WAIT ("tw"). Half-open requests are not
// counted. Nothing when the line is not there.
std::optional<std::size_t> ParseSockstatTcpCount(std::string_view text);

}  // namespace vesmo::linux_iphlp
