// The IPv4 TCP table as the published record has it: state numbers, byte orders, order of rows,
// and laying the rows out in the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/iphlp/iphlp_types.h"

namespace vesmo::linux_iphlp {

// The published state number of a Linux TCP state (include/net/tcp_states.h numbering),
// or 0 for a number Linux does not define.
iphlp::DWORD PublishedTcpState(unsigned linux_state);

// A port in host order as the record holds it: network order in the low 16 bits, so its first
// two bytes in memory are the high and the low byte of the number.
iphlp::DWORD PortField(std::uint16_t host_order_port);

// Orders rows on (local address, local port, remote address, remote port), each compared as the
// number its network-order bytes spell.
void SortTcpRows(std::vector<iphlp::MIB_TCPROW>& rows);
void SortTcpRows(std::vector<iphlp::MIB_TCP6ROW>& rows);

// Bytes a table of row_count rows takes (never less than the record itself).
iphlp::ULONG TcpTableSize(std::size_t row_count);

// Room to offer a caller who asks for the size: the table as it is now and some more, so a few
// connections that open before the second call still fit.
iphlp::ULONG TcpTableSizeWithSlack(std::size_t row_count);

// Writes the rows into the caller's buffer by the two-call convention. A missing or small buffer
// gives ERROR_INSUFFICIENT_BUFFER and the size needed in *size (at least the slack size); a
// missing size gives ERROR_INVALID_PARAMETER. On success *size is left as the caller passed it.
iphlp::DWORD WriteTcpTable(const std::vector<iphlp::MIB_TCPROW>& rows, iphlp::MIB_TCPTABLE* table,
                           iphlp::ULONG* size);

// The same for the IPv6 table.
iphlp::ULONG Tcp6TableSize(std::size_t row_count);
iphlp::ULONG Tcp6TableSizeWithSlack(std::size_t row_count);
iphlp::DWORD WriteTcp6Table(const std::vector<iphlp::MIB_TCP6ROW>& rows,
                            iphlp::MIB_TCP6TABLE* table, iphlp::ULONG* size);

}  // namespace vesmo::linux_iphlp
