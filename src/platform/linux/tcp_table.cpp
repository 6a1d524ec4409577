#include "platform/linux/tcp_table.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstring>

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

// The sort key is the 12 bytes of the four fields in network order, most significant first;
// each byte is read straight from the record.
constexpr std::array<std::size_t, 12> kKeyByteOffsets = {
    offsetof(MIB_TCPROW, dwLocalAddr),      offsetof(MIB_TCPROW, dwLocalAddr) + 1,
    offsetof(MIB_TCPROW, dwLocalAddr) + 2,  offsetof(MIB_TCPROW, dwLocalAddr) + 3,
    offsetof(MIB_TCPROW, dwLocalPort),      offsetof(MIB_TCPROW, dwLocalPort) + 1,
    offsetof(MIB_TCPROW, dwRemoteAddr),     offsetof(MIB_TCPROW, dwRemoteAddr) + 1,
    offsetof(MIB_TCPROW, dwRemoteAddr) + 2, offsetof(MIB_TCPROW, dwRemoteAddr) + 3,
    offsetof(MIB_TCPROW, dwRemotePort),     offsetof(MIB_TCPROW, dwRemotePort) + 1,
};
constexpr std::size_t kKeyBytes = kKeyByteOffsets.size();

std::uint8_t KeyByte(const MIB_TCPROW& row, std::size_t digit) {
    return reinterpret_cast<const std::uint8_t*>(&row)[kKeyByteOffsets[digit]];
}

}  // namespace

void SortTcpRows(std::vector<MIB_TCPROW>& rows) {
    // A least-significant-byte-first radix sort: linear in the rows, and a byte that every row
    // shares (most of them: a host has few addresses) costs only its count.
    const std::size_t n = rows.size();
    if (n < 2) return;
    std::vector<std::array<std::uint32_t, 256>> counts(kKeyBytes);
    for (auto& c : counts) c.fill(0);
    for (const MIB_TCPROW& row : rows) {
        for (std::size_t d = 0; d < kKeyBytes; ++d) ++counts[d][KeyByte(row, d)];
    }
    std::vector<MIB_TCPROW> scratch(n);
    std::vector<MIB_TCPROW>* from = &rows;
    std::vector<MIB_TCPROW>* to = &scratch;
    for (std::size_t d = kKeyBytes; d-- > 0;) {
        auto& count = counts[d];
        if (std::find(count.begin(), count.end(), n) != count.end()) continue;  // all alike
        std::array<std::uint32_t, 256> next{};
        std::uint32_t at = 0;
        for (std::size_t b = 0; b < 256; ++b) {
            next[b] = at;
            at += count[b];
        }
        for (const MIB_TCPROW& row : *from) (*to)[next[KeyByte(row, d)]++] = row;
        std::swap(from, to);
    }
    if (from != &rows) rows.swap(*from);
}

ULONG TcpTableSize(std::size_t row_count) {
    const std::size_t bytes = offsetof(MIB_TCPTABLE, table) + row_count * sizeof(MIB_TCPROW);
    return static_cast<ULONG>(std::max(bytes, sizeof(MIB_TCPTABLE)));
}

ULONG TcpTableSizeWithSlack(std::size_t row_count) {
    return TcpTableSize(row_count + row_count / 8 + 64);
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
