#include "platform/linux/tcp_source.h"

#include <linux/netlink.h>

#include <string_view>

#include "platform/linux/inet_diag.h"
#include "platform/linux/netlink_socket.h"
#include "platform/linux/proc_tcp.h"
#include "platform/linux/tcp_table.h"

namespace vesmo::linux_iphlp {

TcpSource TcpSourceFromVariable(const char* value) {
    return value != nullptr && std::string_view(value) == "proc" ? TcpSource::kProc
                                                                 : TcpSource::kAuto;
}

std::optional<std::vector<iphlp::MIB_TCPROW>> ReadTcpRowsFromDiag(std::size_t expected_rows) {
    auto socket = NetlinkSocket::Open(NETLINK_SOCK_DIAG);
    if (!socket) return std::nullopt;
    NetlinkRequest request = MakeTcpDumpRequest();
    std::vector<iphlp::MIB_TCPROW> rows;
    rows.reserve(expected_rows + expected_rows / 8);
    const int error = socket->Query(request, [&rows](const nlmsghdr& message) {
        if (auto row = TcpRowOfDiagMessage(message)) rows.push_back(*row);
    });
    if (error != 0) return std::nullopt;
    return rows;
}

std::optional<std::vector<iphlp::MIB_TCPROW>> ReadTcpRowsFromProc(const FsRoot& root) {
    const auto text = ReadTextFile(root, "/proc/net/tcp");
    if (!text) return std::nullopt;
    return ParseProcNetTcp(*text);
}

std::optional<std::size_t> EstimateTcpRowCount(const FsRoot& root) {
    const auto text = ReadTextFile(root, "/proc/net/sockstat");
    return text ? ParseSockstatTcpCount(*text) : std::nullopt;
}

std::optional<std::vector<iphlp::MIB_TCPROW>> ReadTcpRows(const FsRoot& root, TcpSource source) {
    if (source == TcpSource::kAuto) {
        if (auto rows = ReadTcpRowsFromDiag(EstimateTcpRowCount(root).value_or(0))) return rows;
    }
    return ReadTcpRowsFromProc(root);
}

iphlp::DWORD FillTcpTable(const FsRoot& root, TcpSource source, iphlp::MIB_TCPTABLE* table,
                          iphlp::ULONG* size, iphlp::BOOL order) {
    if (size == nullptr) return iphlp::ERROR_INVALID_PARAMETER;
    if (table == nullptr) {
        if (const auto estimate = EstimateTcpRowCount(root)) {
            *size = TcpTableSizeWithSlack(*estimate);
            return iphlp::ERROR_INSUFFICIENT_BUFFER;
        }
    }
    auto rows = ReadTcpRows(root, source);
    if (!rows) return iphlp::ERROR_NOT_SUPPORTED;
    // Only a table that will be handed over is worth sorting.
    if (order != 0 && table != nullptr && *size >= TcpTableSize(rows->size())) {
        SortTcpRows(*rows);
    }
    return WriteTcpTable(*rows, table, size);
}

namespace {

std::optional<std::vector<iphlp::MIB_TCP6ROW>> ReadTcp6RowsFromDiag(std::size_t expected_rows) {
    auto socket = NetlinkSocket::Open(NETLINK_SOCK_DIAG);
    if (!socket) return std::nullopt;
    NetlinkRequest request = MakeTcp6DumpRequest();
    std::vector<iphlp::MIB_TCP6ROW> rows;
    rows.reserve(expected_rows + expected_rows / 8);
    const int error = socket->Query(request, [&rows](const nlmsghdr& message) {
        if (auto row = Tcp6RowOfDiagMessage(message)) rows.push_back(*row);
    });
    if (error != 0) return std::nullopt;
    return rows;
}

// Hashed IPv6 sockets plus every TIME_WAIT one (sockstat does not split those by family).
std::optional<std::size_t> EstimateTcp6RowCount(const FsRoot& root) {
    const auto v6 = ReadTextFile(root, "/proc/net/sockstat6");
    const auto v4 = EstimateTcpRowCount(root);
    const auto inuse = v6 ? ParseSockstat6TcpCount(*v6) : std::nullopt;
    if (!inuse || !v4) return std::nullopt;
    return *inuse + *v4;
}

}  // namespace

std::optional<std::vector<iphlp::MIB_TCP6ROW>> ReadTcp6Rows(const FsRoot& root, TcpSource source) {
    if (source == TcpSource::kAuto) {
        if (auto rows = ReadTcp6RowsFromDiag(EstimateTcp6RowCount(root).value_or(0))) return rows;
    }
    const auto text = ReadTextFile(root, "/proc/net/tcp6");
    if (!text) return std::nullopt;
    return ParseProcNetTcp6(*text);
}

iphlp::DWORD FillTcp6Table(const FsRoot& root, TcpSource source, iphlp::MIB_TCP6TABLE* table,
                           iphlp::ULONG* size, iphlp::BOOL order) {
    if (size == nullptr) return iphlp::ERROR_INVALID_PARAMETER;
    if (table == nullptr) {
        if (const auto estimate = EstimateTcp6RowCount(root)) {
            *size = Tcp6TableSizeWithSlack(*estimate);
            return iphlp::ERROR_INSUFFICIENT_BUFFER;
        }
    }
    auto rows = ReadTcp6Rows(root, source);
    if (!rows) return iphlp::ERROR_NOT_SUPPORTED;
    if (order != 0 && table != nullptr && *size >= Tcp6TableSize(rows->size())) {
        SortTcpRows(*rows);
    }
    return WriteTcp6Table(*rows, table, size);
}

}  // namespace vesmo::linux_iphlp
