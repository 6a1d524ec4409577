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

// Offsets of the key bytes in the record, most significant first: the four fields in network
// order, each byte read straight from the record.
template <std::size_t N>
using KeyOffsets = std::array<std::size_t, N>;

template <std::size_t N>
constexpr KeyOffsets<N> Span(std::size_t first) {
    KeyOffsets<N> offsets{};
    for (std::size_t i = 0; i < N; ++i) offsets[i] = first + i;
    return offsets;
}

template <std::size_t A, std::size_t B>
constexpr KeyOffsets<A + B> Join(const KeyOffsets<A>& a, const KeyOffsets<B>& b) {
    KeyOffsets<A + B> joined{};
    for (std::size_t i = 0; i < A; ++i) joined[i] = a[i];
    for (std::size_t i = 0; i < B; ++i) joined[A + i] = b[i];
    return joined;
}

// Ports: network order in the low 16 bits, so their first two bytes in memory.
constexpr auto kKey4 = Join(
    Join(Span<4>(offsetof(MIB_TCPROW, dwLocalAddr)), Span<2>(offsetof(MIB_TCPROW, dwLocalPort))),
    Join(Span<4>(offsetof(MIB_TCPROW, dwRemoteAddr)), Span<2>(offsetof(MIB_TCPROW, dwRemotePort))));
constexpr auto kKey6 = Join(Join(Span<16>(offsetof(iphlp::MIB_TCP6ROW, LocalAddr)),
                                 Span<2>(offsetof(iphlp::MIB_TCP6ROW, dwLocalPort))),
                            Join(Span<16>(offsetof(iphlp::MIB_TCP6ROW, RemoteAddr)),
                                 Span<2>(offsetof(iphlp::MIB_TCP6ROW, dwRemotePort))));

template <typename Row, std::size_t N>
void RadixSort(std::vector<Row>& rows, const KeyOffsets<N>& key) {
    // A least-significant-byte-first radix sort: linear in the rows, and a byte that every row
    // shares (most of them: a host has few addresses) costs only its count.
    const std::size_t n = rows.size();
    if (n < 2) return;
    auto byte_of = [&key](const Row& row, std::size_t digit) {
        return reinterpret_cast<const std::uint8_t*>(&row)[key[digit]];
    };
    std::vector<std::array<std::uint32_t, 256>> counts(N);
    for (auto& c : counts) c.fill(0);
    for (const Row& row : rows) {
        for (std::size_t d = 0; d < N; ++d) ++counts[d][byte_of(row, d)];
    }
    std::vector<Row> scratch(n);
    std::vector<Row>* from = &rows;
    std::vector<Row>* to = &scratch;
    for (std::size_t d = N; d-- > 0;) {
        auto& count = counts[d];
        if (std::find(count.begin(), count.end(), n) != count.end()) continue;  // all alike
        std::array<std::uint32_t, 256> next{};
        std::uint32_t at = 0;
        for (std::size_t b = 0; b < 256; ++b) {
            next[b] = at;
            at += count[b];
        }
        for (const Row& row : *from) (*to)[next[byte_of(row, d)]++] = row;
        std::swap(from, to);
    }
    if (from != &rows) rows.swap(*from);
}

// Room for the rows there are now and some more, so a few connections that open between the size
// query and the second call still fit.
std::size_t RowsWithSlack(std::size_t rows) { return rows + rows / 8 + 64; }

template <typename Table, typename Row>
ULONG TableSize(std::size_t row_count) {
    const std::size_t bytes = offsetof(Table, table) + row_count * sizeof(Row);
    return static_cast<ULONG>(std::max(bytes, sizeof(Table)));
}

template <typename Table, typename Row>
DWORD WriteTable(const std::vector<Row>& rows, Table* table, ULONG* size) {
    if (size == nullptr) return iphlp::ERROR_INVALID_PARAMETER;
    if (table == nullptr || *size < TableSize<Table, Row>(rows.size())) {
        *size = TableSize<Table, Row>(RowsWithSlack(rows.size()));
        return iphlp::ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = static_cast<DWORD>(rows.size());
    if (!rows.empty()) std::memcpy(table->table, rows.data(), rows.size() * sizeof(Row));
    return iphlp::NO_ERROR;
}

}  // namespace

void SortTcpRows(std::vector<MIB_TCPROW>& rows) { RadixSort(rows, kKey4); }
void SortTcpRows(std::vector<iphlp::MIB_TCP6ROW>& rows) { RadixSort(rows, kKey6); }

ULONG TcpTableSize(std::size_t row_count) { return TableSize<MIB_TCPTABLE, MIB_TCPROW>(row_count); }

ULONG TcpTableSizeWithSlack(std::size_t row_count) {
    return TcpTableSize(RowsWithSlack(row_count));
}

DWORD WriteTcpTable(const std::vector<MIB_TCPROW>& rows, MIB_TCPTABLE* table, ULONG* size) {
    return WriteTable(rows, table, size);
}

ULONG Tcp6TableSize(std::size_t row_count) {
    return TableSize<iphlp::MIB_TCP6TABLE, iphlp::MIB_TCP6ROW>(row_count);
}

ULONG Tcp6TableSizeWithSlack(std::size_t row_count) {
    return Tcp6TableSize(RowsWithSlack(row_count));
}

DWORD WriteTcp6Table(const std::vector<iphlp::MIB_TCP6ROW>& rows, iphlp::MIB_TCP6TABLE* table,
                     ULONG* size) {
    return WriteTable(rows, table, size);
}

}  // namespace vesmo::linux_iphlp
