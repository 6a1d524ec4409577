// GetAdaptersInfo: the adapter chain from one dump each of links, addresses and routes.
#include <linux/rtnetlink.h>

#include <ctime>

#include "platform/linux/adapter_list.h"
#include "platform/linux/entry_points.h"
#include "platform/linux/link_details.h"
#include "platform/linux/rtnl_queries.h"

namespace vesmo::linux_iphlp {

using namespace iphlp;

DWORD ReadAdaptersInfo(const FsRoot& root, IP_ADAPTER_INFO* buffer, ULONG* size) {
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    auto socket = NetlinkSocket::Open(NETLINK_ROUTE);
    if (!socket) return ERROR_GEN_FAILURE;
    auto links = DumpLinks(*socket, false);
    if (!links.ok()) return ERROR_GEN_FAILURE;
    auto addresses = DumpIPv4Addresses(*socket);
    if (!addresses.ok()) return ERROR_GEN_FAILURE;
    auto routes = DumpIPv4Routes(*socket);
    if (!routes.ok()) return ERROR_GEN_FAILURE;
    std::vector<NexthopRecord> nexthops;
    if (NeedsNexthopObjects(routes.value)) {
        auto objects = DumpNexthops(*socket);
        if (objects.ok()) nexthops = std::move(objects.value);
    }

    LinkDetails details(root);
    auto adapters = BuildAdapterModels(
        std::move(links.value), addresses.value, routes.value, nexthops,
        [&](const LinkRecord& link) { return details.DriverName(link.name, link.index); });
    if (adapters.empty()) return ERROR_NO_DATA;
    for (AdapterModel& a : adapters) a.has_device = details.HasDevice(a.name, a.index);

    std::size_t needed = AdapterChainSize(adapters);
    if (needed > 0xFFFFFFFFu) return ERROR_GEN_FAILURE;
    if (buffer == nullptr || *size < needed) {
        *size = static_cast<ULONG>(needed);
        return ERROR_BUFFER_OVERFLOW;
    }
    const LeaseClock clock = ReadLeaseClock();
    WriteAdapterChain(adapters, buffer, [&](IP_ADAPTER_INFO& record, const AdapterModel& model) {
        FillDhcpInfo(root, record, model.name, model.lifetimes, clock);
    });
    return NO_ERROR;
}

}  // namespace vesmo::linux_iphlp
