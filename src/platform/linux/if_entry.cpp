// GetIfEntry: one link's row from one RTM_GETLINK, its speed and driver, and its root queue.
#include <linux/rtnetlink.h>

#include <cerrno>

#include "platform/linux/entry_points.h"
#include "platform/linux/if_row_mapping.h"
#include "platform/linux/link_details.h"
#include "platform/linux/rtnl_queries.h"

namespace vesmo::linux_iphlp {

using namespace iphlp;

DWORD ReadIfEntry(const FsRoot& root, MIB_IFROW* row) {
    if (row == nullptr) return ERROR_INVALID_PARAMETER;
    auto socket = NetlinkSocket::Open(NETLINK_ROUTE);
    if (!socket) return ERROR_GEN_FAILURE;
    Result<LinkRecord> link = GetLink(*socket, row->dwIndex);
    if (link.error == -ENODEV) return ERROR_NOT_FOUND;
    if (!link.ok()) return ERROR_GEN_FAILURE;
    LinkDetails details(root);
    LinkExtras extras;
    extras.speed_bits =
        SpeedBitsFromMbps(details.SpeedMbps(link.value.name, link.value.index).value_or(0));
    if (link.value.alias.empty())
        extras.driver = details.DriverName(link.value.name, link.value.index);
    extras.queue_length = RootQueueLength(*socket, link.value.index);
    FillIfRow(link.value, extras, *row);
    return NO_ERROR;
}

}  // namespace vesmo::linux_iphlp
