#include "platform/linux/tcp_table.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>

namespace vesmo::linux_iphlp {

using iphlp::DWORD;
using iphlp::MIB_TCPROW;
using iphlp::MIB_TCPTABLE;
using iphlp::ULONG;

DWORD PublishedTcpState(unsigned linux_state) {
    // Index: Linux TCP_ESTABLISHED (1) .. TCP_NEW_SYN_RECV (12).
    static constexpr std::array<DWORD, 13> kPublished = {
        0,
        iphlp::MIB_TCP_STATE_ESTAB,       // ESTABLISHED
        iphlp::MIB_TCP_STATE_SYN_SENT,    // SYN_SENT
        iphlp::MIB_TCP_STATE_SYN_RCVD,    // SYN_RECV
        iphlp::MIB_TCP_STATE_FIN_WAIT1,   // FIN_WAIT1
        iphlp::MIB_TCP_STATE_FIN_WAIT2,   // FIN_WAIT2
        iphlp::MIB_TCP_STATE_TIME_WAIT,   // TIME_WAIT
        iphlp::MIB_TCP_STATE_CLOSED,      // CLOSE
        iphlp::MIB_TCP_STATE_CLOSE_WAIT,  // CLOSE_WAIT
        iphlp::MIB_TCP_STATE_LAST_ACK,    // LAST_ACK
        iphlp::MIB_TCP_STATE_LISTEN,      // LISTEN
        iphlp::MIB_TCP_STATE_CLOSING,     // CLOSING
        iphlp::MIB_TCP_STATE_SYN_RCVD,    // NEW_SYN_RECV: a request socket, half open
    };
    return linux_state < kPublished.size() ? kPublished[linux_state] : 0;
}

DWORD PortField(std::uint16_t host_order_port) { return htons(host_order_port); }

namespace {

// The row's sort key as numbers, so comparing them compares the network-order bytes.
struct RowKey {
    std::uint64_t local;   // address << 16 | port
    std::uint64_t remote;  // address << 16 | port
    auto operator<=>(const RowKey&) const = default;
};

RowKey KeyOf(const MIB_TCPROW& row) {
    auto endpoint = [](DWORD addr, DWORD port) {
        return (std::uint64_t{ntohl(addr)} << 16) | ntohs(static_cast<std::uint16_t>(port));
    };
    return {endpoint(row.dwLocalAddr, row.dwLocalPort),
            endpoint(row.dwRemoteAddr, row.dwRemotePort)};
}

}  // namespace

void SortTcpRows(std::vector<MIB_TCPROW>& rows) {
    // Sorting keys beside their rows keeps the byte swaps out of the comparisons.
    std::vector<std::pair<RowKey, MIB_TCPROW>> keyed;
    keyed.reserve(rows.size());
    for (const MIB_TCPROW& row : rows) keyed.emplace_back(KeyOf(row), row);
    std::sort(keyed.begin(), keyed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i] = keyed[i].second;
}

ULONG TcpTableSize(std::size_t row_count) {
    const std::size_t bytes = offsetof(MIB_TCPTABLE, table) + row_count * sizeof(MIB_TCPROW);
    return static_cast<ULONG>(std::max(bytes, sizeof(MIB_TCPTABLE)));
}

ULONG TcpTableSizeWithSlack(std::size_t row_count) {
    return TcpTableSize(row_count + row_count / 16 + 16);
}

DWORD WriteTcpTable(const std::vector<MIB_TCPROW>& rows, MIB_TCPTABLE* table, ULONG* size) {
    if (size == nullptr) return iphlp::ERROR_INVALID_PARAMETER;
    if (table == nullptr || *size < TcpTableSize(rows.size())) {
        *size = TcpTableSizeWithSlack(rows.size());
        return iphlp::ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = static_cast<DWORD>(rows.size());
    if (!rows.empty()) std::memcpy(table->table, rows.data(), rows.size() * sizeof(MIB_TCPROW));
    return iphlp::NO_ERROR;
}

}  // namespace vesmo::linux_iphlp
