#include "platform/linux/rtnl_queries.h"

#include <linux/if_link.h>
#include <linux/nexthop.h>
#include <linux/pkt_sched.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cerrno>

namespace vesmo::linux_iphlp {

namespace {

template <typename Record, typename Parse>
Result<std::vector<Record>> Collect(NetlinkSocket& socket, NetlinkRequest& request,
                                    std::uint16_t type, Parse parse) {
    Result<std::vector<Record>> result;
    result.error = socket.Query(request, [&](const nlmsghdr& msg) {
        if (msg.nlmsg_type != type) return;
        if (auto record = parse(MessagePayload(msg))) result.value.push_back(std::move(*record));
    });
    return result;
}

}  // namespace

Result<std::vector<LinkRecord>> DumpLinks(NetlinkSocket& socket, bool with_counters) {
    NetlinkRequest request(RTM_GETLINK, NLM_F_DUMP);
    ifinfomsg header{};
    header.ifi_family = AF_UNSPEC;
    request.FamilyHeader(header);
    if (!with_counters) request.AttributeU32(IFLA_EXT_MASK, RTEXT_FILTER_SKIP_STATS);
    return Collect<LinkRecord>(socket, request, RTM_NEWLINK, ParseLinkMessage);
}

Result<LinkRecord> GetLink(NetlinkSocket& socket, std::uint32_t index) {
    Result<LinkRecord> result;
    if (index == 0 || index > 0x7FFFFFFFu) {
        result.error = -ENODEV;
        return result;
    }
    NetlinkRequest request(RTM_GETLINK, 0);
    ifinfomsg header{};
    header.ifi_family = AF_UNSPEC;
    header.ifi_index = static_cast<int>(index);
    request.FamilyHeader(header);
    bool found = false;
    result.error = socket.Query(request, [&](const nlmsghdr& msg) {
        if (msg.nlmsg_type != RTM_NEWLINK || found) return;
        auto link = ParseLinkMessage(MessagePayload(msg));
        if (link && link->index == index) {
            result.value = std::move(*link);
            found = true;
        }
    });
    if (result.error == 0 && !found) result.error = -ENODEV;
    return result;
}

Result<std::vector<AddressRecord>> DumpIPv4Addresses(NetlinkSocket& socket) {
    NetlinkRequest request(RTM_GETADDR, NLM_F_DUMP);
    ifaddrmsg header{};
    header.ifa_family = AF_INET;
    request.FamilyHeader(header);
    return Collect<AddressRecord>(socket, request, RTM_NEWADDR, ParseAddressMessage);
}

Result<std::vector<RouteRecord>> DumpIPv4Routes(NetlinkSocket& socket) {
    NetlinkRequest request(RTM_GETROUTE, NLM_F_DUMP);
    rtmsg header{};
    header.rtm_family = AF_INET;
    request.FamilyHeader(header);
    return Collect<RouteRecord>(socket, request, RTM_NEWROUTE, ParseRouteMessage);
}

Result<std::vector<NexthopRecord>> DumpNexthops(NetlinkSocket& socket) {
    NetlinkRequest request(RTM_GETNEXTHOP, NLM_F_DUMP);
    nhmsg header{};
    header.nh_family = AF_UNSPEC;
    request.FamilyHeader(header);
    return Collect<NexthopRecord>(socket, request, RTM_NEWNEXTHOP, ParseNexthopMessage);
}

std::uint64_t RootQueueLength(NetlinkSocket& socket, std::uint32_t index) {
    // Asking for the root qdisc of one link spares a dump of every qdisc of the namespace.
    NetlinkRequest request(RTM_GETQDISC, 0);
    tcmsg header{};
    header.tcm_family = AF_UNSPEC;
    header.tcm_ifindex = static_cast<int>(index);
    header.tcm_parent = TC_H_ROOT;
    request.FamilyHeader(header);
    std::uint64_t length = 0;
    // A link without a queue (noqueue) answers with an error: nothing waits there.
    socket.Query(request, [&](const nlmsghdr& msg) {
        if (msg.nlmsg_type != RTM_NEWQDISC) return;
        auto qdisc = ParseQdiscMessage(MessagePayload(msg));
        if (qdisc && qdisc->index == index && qdisc->queue_length) length = *qdisc->queue_length;
    });
    return length;
}

Result<LinkStatsRecord> GetLinkCounters(NetlinkSocket& socket, std::uint32_t index) {
    Result<LinkStatsRecord> result;
    if (index == 0 || index > 0x7FFFFFFFu) {
        result.error = -ENODEV;
        return result;
    }
    // One link's statistics come as one small message: no acknowledgement to wait for.
    NetlinkRequest request(RTM_GETSTATS, 0, ReplyEnd::OneMessage);
    if_stats_msg header{};
    header.family = AF_UNSPEC;
    header.ifindex = index;
    header.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    request.FamilyHeader(header);
    bool found = false;
    result.error = socket.Query(request, [&](const nlmsghdr& msg) {
        if (msg.nlmsg_type != RTM_NEWSTATS || found) return;
        auto record = ParseStatsMessage(MessagePayload(msg));
        if (record && record->index == index && record->octets) {
            result.value = *record;
            found = true;
        }
    });
    if (result.error == 0 && !found) result.error = -ENODEV;
    return result;
}

int DumpLinkCounters(NetlinkSocket& socket,
                     const std::function<void(const LinkStatsRecord&)>& on_link) {
    NetlinkRequest request(RTM_GETSTATS, NLM_F_DUMP);
    if_stats_msg header{};
    header.family = AF_UNSPEC;
    header.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    request.FamilyHeader(header);
    return socket.Query(request, [&](const nlmsghdr& msg) {
        if (msg.nlmsg_type != RTM_NEWSTATS) return;
        if (auto record = ParseStatsMessage(MessagePayload(msg))) on_link(*record);
    });
}

}  // namespace vesmo::linux_iphlp
