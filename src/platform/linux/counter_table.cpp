// VesmoGetIfCounterTable: the octet counters of every link from one RTM_GETSTATS dump, so a
// sampling tick costs one kernel query however many adapters it sums; VesmoGetIfCounters: one
// link's, for a tick that watches one adapter. Both on the thread's kept socket.
#include <linux/rtnetlink.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include "platform/linux/entry_points.h"
#include "platform/linux/kept_socket.h"
#include "platform/linux/rtnl_queries.h"

namespace vesmo::linux_iphlp {

using namespace iphlp;

std::size_t CounterTableSize(std::size_t rows) {
    std::size_t size = offsetof(VESMO_IFCOUNTERTABLE, table) + rows * sizeof(VESMO_IFCOUNTERS);
    return size < sizeof(VESMO_IFCOUNTERTABLE) ? sizeof(VESMO_IFCOUNTERTABLE) : size;
}

DWORD ReadIfCounterTable(VESMO_IFCOUNTERTABLE* table, ULONG* size) {
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    NetlinkSocket* socket = KeptRouteSocket();
    if (socket == nullptr) return ERROR_GEN_FAILURE;
    // Rows go straight into the caller's table while they fit; only the ones beyond it are
    // counted, so a big enough buffer costs no allocation.
    std::size_t capacity = 0;
    if (table != nullptr && *size >= offsetof(VESMO_IFCOUNTERTABLE, table))
        capacity = (*size - offsetof(VESMO_IFCOUNTERTABLE, table)) / sizeof(VESMO_IFCOUNTERS);
    std::size_t rows = 0;
    int error = DumpLinkCounters(*socket, [&](const LinkStatsRecord& link) {
        if (!link.octets) return;
        if (rows < capacity) {
            VESMO_IFCOUNTERS& row = table->table[rows];
            row.dwIndex = link.index;
            row.dwCounterBits = 64;
            row.qwInOctets = link.octets->rx_bytes;
            row.qwOutOctets = link.octets->tx_bytes;
        }
        ++rows;
    });
    if (error != 0) {
        DropKeptRouteSocket();
        return ERROR_GEN_FAILURE;
    }
    std::size_t needed = CounterTableSize(rows);
    if (table == nullptr || *size < needed) {
        *size = static_cast<ULONG>(needed);
        return ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = static_cast<DWORD>(rows);
    return NO_ERROR;
}

DWORD ReadIfCounters(VESMO_IFCOUNTERS* row) {
    if (row == nullptr) return ERROR_INVALID_PARAMETER;
    NetlinkSocket* socket = KeptRouteSocket();
    if (socket == nullptr) return ERROR_GEN_FAILURE;
    Result<LinkStatsRecord> link = GetLinkCounters(*socket, row->dwIndex);
    if (link.error == -ENODEV) return ERROR_NOT_FOUND;
    if (!link.ok()) {
        DropKeptRouteSocket();
        return ERROR_GEN_FAILURE;
    }
    row->dwCounterBits = 64;
    row->qwInOctets = link.value.octets->rx_bytes;
    row->qwOutOctets = link.value.octets->tx_bytes;
    return NO_ERROR;
}

}  // namespace vesmo::linux_iphlp
