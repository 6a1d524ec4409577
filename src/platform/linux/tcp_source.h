// Where the TCP table's rows come from: sock_diag, or /proc/net/tcp where sock_diag is missing.
#pragma once

#include <optional>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/linux/fs_root.h"

namespace vesmo::linux_iphlp {

enum class TcpSource {
    kAuto,  // sock_diag, falling back to /proc/net/tcp when it fails
    kProc,  // /proc/net/tcp only
};

// Name of the environment variable that chooses the source ("proc"); only the module reads it.
inline constexpr const char* kTcpSourceVariable = "VESMO_IPHLP_TCP_SOURCE";

// "proc" chooses /proc/net/tcp; unset or anything else the automatic choice.
TcpSource TcpSourceFromVariable(const char* value);

// The IPv4 rows of one sock_diag dump of this network namespace, unsorted; nothing when the
// kernel has no sock_diag for TCP or the dump fails. expected_rows only sizes the first allocation.
std::optional<std::vector<iphlp::MIB_TCPROW>> ReadTcpRowsFromDiag(std::size_t expected_rows = 0);

// The rows of /proc/net/tcp under the root, unsorted; nothing when it cannot be read.
std::optional<std::vector<iphlp::MIB_TCPROW>> ReadTcpRowsFromProc(const FsRoot& root);

std::optional<std::vector<iphlp::MIB_TCPROW>> ReadTcpRows(const FsRoot& root, TcpSource source);

// About how many rows the table has, from /proc/net/sockstat under the root, at a tiny fraction
// of the cost of reading them; nothing when it cannot be read.
std::optional<std::size_t> EstimateTcpRowCount(const FsRoot& root);

// GetTcpTable over the chosen source: ERROR_INVALID_PARAMETER without a size variable,
// ERROR_NOT_SUPPORTED when no source can be read, otherwise as WriteTcpTable; sorted when
// `order` is non-zero. The size query (no buffer) answers from the estimate with room to spare
// when there is one, so the two calls of the convention cost about one table read.
iphlp::DWORD FillTcpTable(const FsRoot& root, TcpSource source, iphlp::MIB_TCPTABLE* table,
                          iphlp::ULONG* size, iphlp::BOOL order);

// The IPv6 table the same way: sock_diag for AF_INET6, else /proc/net/tcp6; the size query
// answers from /proc/net/sockstat6 and the TIME_WAIT count of /proc/net/sockstat.
std::optional<std::vector<iphlp::MIB_TCP6ROW>> ReadTcp6Rows(const FsRoot& root, TcpSource source);
iphlp::DWORD FillTcp6Table(const FsRoot& root, TcpSource source, iphlp::MIB_TCP6TABLE* table,
                           iphlp::ULONG* size, iphlp::BOOL order);

}  // namespace vesmo::linux_iphlp
