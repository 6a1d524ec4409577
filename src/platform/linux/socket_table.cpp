// VesmoGetTcpSocketTable: every TCP socket of the namespace from one sock_diag dump per family on
// the thread's kept socket, then the sockets that closed meanwhile, from the kernel's notices.
#include <netinet/in.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "platform/linux/entry_points.h"
#include "platform/linux/kept_socket.h"
#include "platform/linux/tcp_sockets.h"

namespace vesmo::linux_iphlp {

using namespace iphlp;

namespace {
// Closed sockets nobody asks for are not kept without end.
constexpr std::size_t kMostPendingClosed = 200000;
}  // namespace

std::size_t SocketTableSize(std::size_t rows) {
    const std::size_t size = offsetof(VESMO_TCPSOCKETTABLE, table) + rows * sizeof(VESMO_TCPSOCKET);
    return std::max(size, sizeof(VESMO_TCPSOCKETTABLE));
}

DWORD ReadTcpSocketTable(VESMO_TCPSOCKETTABLE* table, ULONG* size) {
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    NetlinkSocket* socket = KeptDiagSocket();
    if (socket == nullptr) return ERROR_NOT_SUPPORTED;
    const ClosedSocketWatch watch = KeptClosedSocketWatch();
    // Rows go straight into the caller's table while they fit: a big enough buffer, kept by the
    // caller between ticks, costs one dump and no allocation.
    std::size_t capacity = 0;
    if (table != nullptr && *size >= offsetof(VESMO_TCPSOCKETTABLE, table))
        capacity = (*size - offsetof(VESMO_TCPSOCKETTABLE, table)) / sizeof(VESMO_TCPSOCKET);
    std::size_t rows = 0;
    for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
        NetlinkRequest request = MakeTcpSocketDumpRequest(family);
        const int error = socket->Query(request, [&](const nlmsghdr& message) {
            const auto row = TcpSocketOfDiagMessage(message);
            if (!row) return;
            if (rows < capacity) table->table[rows] = *row;
            ++rows;
        });
        // A kernel without IPv6 has nothing to dump for it; any other failure fails the table.
        if (error != 0 && !(family == AF_INET6 && error == -EAFNOSUPPORT)) {
            DropKeptDiagSocket();
            return ERROR_GEN_FAILURE;
        }
    }
    // After the dump: a socket that closes during it is then either in the dump with counters
    // that its notice completes, or only in the notice.
    if (watch.notices != nullptr) {
        watch.notices->Drain([&watch](const VESMO_TCPSOCKET& closed) {
            if (watch.pending.size() < kMostPendingClosed) watch.pending.push_back(closed);
        });
    }
    const std::size_t needed = SocketTableSize(rows + watch.pending.size());
    if (table == nullptr || *size < needed) {
        // Room for some more, so sockets that open before the next call still fit.
        *size = static_cast<ULONG>(SocketTableSize(rows + watch.pending.size() + rows / 8 + 64));
        return ERROR_INSUFFICIENT_BUFFER;
    }
    std::copy(watch.pending.begin(), watch.pending.end(), table->table + rows);
    table->dwNumEntries = static_cast<DWORD>(rows + watch.pending.size());
    table->dwFlags = watch.notices != nullptr ? VESMO_TABLE_CLOSED_SOCKETS : 0;
    watch.pending.clear();
    return NO_ERROR;
}

}  // namespace vesmo::linux_iphlp
