// The rtnetlink queries the module makes, each one request on the given socket, parsed into
// plain records. Failures give the negative errno of the kernel or of the socket.
#pragma once

#include <cstdint>
#include <functional>
#include <variant>
#include <vector>

#include "platform/linux/netlink_socket.h"
#include "platform/linux/rtnl_records.h"

namespace vesmo::linux_iphlp {

template <typename T>
struct Result {
    T value{};
    int error = 0;  // 0 or a negative errno
    bool ok() const { return error == 0; }
};

// Every link; without counters unless asked, which keeps the dump small.
Result<std::vector<LinkRecord>> DumpLinks(NetlinkSocket& socket, bool with_counters);
// One link by index, with its counters; -ENODEV when there is none.
Result<LinkRecord> GetLink(NetlinkSocket& socket, std::uint32_t index);
// Every address of every link (IPv4 only).
Result<std::vector<AddressRecord>> DumpIPv4Addresses(NetlinkSocket& socket);
// Every IPv4 route (all tables: the caller picks).
Result<std::vector<RouteRecord>> DumpIPv4Routes(NetlinkSocket& socket);
Result<std::vector<NexthopRecord>> DumpNexthops(NetlinkSocket& socket);
// Packets in the root queue of one link; 0 for a link without a queue (noqueue).
std::uint64_t RootQueueLength(NetlinkSocket& socket, std::uint32_t index);
// The 64-bit octet counters of one link from one RTM_GETSTATS; -ENODEV when there is none.
Result<LinkStatsRecord> GetLinkCounters(NetlinkSocket& socket, std::uint32_t index);
// One RTM_GETSTATS dump of the 64-bit counters of every link, each handed to on_link.
int DumpLinkCounters(NetlinkSocket& socket,
                     const std::function<void(const LinkStatsRecord&)>& on_link);

}  // namespace vesmo::linux_iphlp
