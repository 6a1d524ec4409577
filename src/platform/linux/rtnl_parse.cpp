#include <linux/gen_stats.h>
#include <linux/if_addr.h>
#include <linux/if_link.h>
#include <linux/nexthop.h>
#include <linux/pkt_sched.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstring>

#include "platform/linux/rtnl_records.h"

namespace vesmo::linux_iphlp {

namespace {

// Kernels before 4.6 end the structure after tx_compressed; older fields are all we need
// beyond rx_nohandler, which then reads 0.
constexpr std::size_t kMinLinkStats64 = offsetof(rtnl_link_stats64, rx_nohandler);

std::optional<LinkCounters> ParseLinkStats64(std::optional<Bytes> payload) {
    auto s = ReadStructPrefix<rtnl_link_stats64>(payload, kMinLinkStats64);
    if (!s) return std::nullopt;
    LinkCounters c;
    c.rx_packets = s->rx_packets;
    c.tx_packets = s->tx_packets;
    c.rx_bytes = s->rx_bytes;
    c.tx_bytes = s->tx_bytes;
    c.rx_errors = s->rx_errors;
    c.tx_errors = s->tx_errors;
    c.rx_dropped = s->rx_dropped;
    c.tx_dropped = s->tx_dropped;
    c.multicast = s->multicast;
    c.rx_missed_errors = s->rx_missed_errors;
    c.rx_nohandler = s->rx_nohandler;
    return c;
}

RouteHop ParseHop(std::uint32_t out_index, Bytes attributes) {
    AttributeTable attrs(attributes, RTA_MAX);
    return RouteHop{out_index, ReadU32(attrs.Get(RTA_GATEWAY))};
}

}  // namespace

std::optional<LinkRecord> ParseLinkMessage(Bytes payload) {
    auto header = ReadFamilyHeader<ifinfomsg>(payload);
    if (!header || header->ifi_index <= 0) return std::nullopt;
    AttributeTable attrs(AttributesAfter<ifinfomsg>(payload), IFLA_MAX);
    LinkRecord link;
    link.index = static_cast<std::uint32_t>(header->ifi_index);
    link.hardware_type = header->ifi_type;
    link.flags = header->ifi_flags;
    link.name = ReadString(attrs.Get(IFLA_IFNAME)).value_or("");
    link.mtu = ReadU32(attrs.Get(IFLA_MTU)).value_or(0);
    link.operstate = ReadU8(attrs.Get(IFLA_OPERSTATE));
    link.carrier = ReadU8(attrs.Get(IFLA_CARRIER));
    if (auto address = attrs.Get(IFLA_ADDRESS))
        link.address = std::vector<std::uint8_t>(address->begin(), address->end());
    link.alias = ReadString(attrs.Get(IFLA_IFALIAS)).value_or("");
    link.counters = ParseLinkStats64(attrs.Get(IFLA_STATS64));
    return link;
}

std::optional<LinkStatsRecord> ParseStatsMessage(Bytes payload) {
    auto header = ReadFamilyHeader<if_stats_msg>(payload);
    if (!header || header->ifindex == 0) return std::nullopt;
    LinkStatsRecord record{header->ifindex, std::nullopt};
    ForEachAttribute(AttributesAfter<if_stats_msg>(payload), [&](std::uint16_t type, Bytes value) {
        if (type != IFLA_STATS_LINK_64 || record.octets || value.size() < kMinLinkStats64) return;
        LinkOctets octets;
        std::memcpy(&octets.rx_bytes, value.data() + offsetof(rtnl_link_stats64, rx_bytes), 8);
        std::memcpy(&octets.tx_bytes, value.data() + offsetof(rtnl_link_stats64, tx_bytes), 8);
        record.octets = octets;
    });
    return record;
}

std::optional<AddressRecord> ParseAddressMessage(Bytes payload) {
    auto header = ReadFamilyHeader<ifaddrmsg>(payload);
    if (!header) return std::nullopt;
    AttributeTable attrs(AttributesAfter<ifaddrmsg>(payload), IFA_MAX);
    AddressRecord a;
    a.index = header->ifa_index;
    a.family = header->ifa_family;
    a.prefix_length = header->ifa_prefixlen;
    a.flags = ReadU32(attrs.Get(IFA_FLAGS)).value_or(header->ifa_flags);
    if (a.family == AF_INET) {
        a.ipv4 = ReadU32(attrs.Get(IFA_LOCAL));
        if (!a.ipv4) a.ipv4 = ReadU32(attrs.Get(IFA_ADDRESS));
    }
    if (auto info = ReadStructPrefix<ifa_cacheinfo>(attrs.Get(IFA_CACHEINFO))) {
        a.valid_seconds = info->ifa_valid;
        a.preferred_seconds = info->ifa_prefered;
        a.lifetime_stamp = info->tstamp;
    }
    return a;
}

std::optional<RouteRecord> ParseRouteMessage(Bytes payload) {
    auto header = ReadFamilyHeader<rtmsg>(payload);
    if (!header) return std::nullopt;
    AttributeTable attrs(AttributesAfter<rtmsg>(payload), RTA_MAX);
    RouteRecord r;
    r.family = header->rtm_family;
    r.destination_length = header->rtm_dst_len;
    r.table = ReadU32(attrs.Get(RTA_TABLE)).value_or(header->rtm_table);
    r.type = header->rtm_type;
    r.nexthop_id = ReadU32(attrs.Get(RTA_NH_ID));
    if (auto multipath = attrs.Get(RTA_MULTIPATH)) {
        // A list of rtnexthop, each followed by its own attributes within rtnh_len.
        Bytes rest = *multipath;
        while (rest.size() >= sizeof(rtnexthop)) {
            rtnexthop hop;
            std::memcpy(&hop, rest.data(), sizeof hop);
            if (hop.rtnh_len < sizeof(rtnexthop) || hop.rtnh_len > rest.size()) break;
            Bytes hop_attributes = rest.subspan(RTNH_ALIGN(sizeof(rtnexthop)),
                                                hop.rtnh_len - RTNH_ALIGN(sizeof(rtnexthop)));
            r.hops.push_back(
                ParseHop(static_cast<std::uint32_t>(hop.rtnh_ifindex), hop_attributes));
            std::size_t step = RTNH_ALIGN(hop.rtnh_len);
            if (step >= rest.size()) break;
            rest = rest.subspan(step);
        }
    } else if (auto oif = ReadU32(attrs.Get(RTA_OIF))) {
        r.hops.push_back(RouteHop{*oif, ReadU32(attrs.Get(RTA_GATEWAY))});
    }
    return r;
}

std::optional<NexthopRecord> ParseNexthopMessage(Bytes payload) {
    auto header = ReadFamilyHeader<nhmsg>(payload);
    if (!header) return std::nullopt;
    AttributeTable attrs(AttributesAfter<nhmsg>(payload), NHA_MAX);
    auto id = ReadU32(attrs.Get(NHA_ID));
    if (!id) return std::nullopt;
    NexthopRecord n;
    n.id = *id;
    n.hop.out_index = ReadU32(attrs.Get(NHA_OIF)).value_or(0);
    if (header->nh_family == AF_INET) n.hop.ipv4_gateway = ReadU32(attrs.Get(NHA_GATEWAY));
    if (auto group = attrs.Get(NHA_GROUP)) {
        for (std::size_t at = 0; at + sizeof(nexthop_grp) <= group->size();
             at += sizeof(nexthop_grp)) {
            nexthop_grp member;
            std::memcpy(&member, group->data() + at, sizeof member);
            n.group.push_back(member.id);
        }
    }
    return n;
}

std::optional<QdiscRecord> ParseQdiscMessage(Bytes payload) {
    auto header = ReadFamilyHeader<tcmsg>(payload);
    if (!header || header->tcm_ifindex <= 0) return std::nullopt;
    AttributeTable attrs(AttributesAfter<tcmsg>(payload), TCA_MAX);
    QdiscRecord q;
    q.index = static_cast<std::uint32_t>(header->tcm_ifindex);
    q.parent = header->tcm_parent;
    if (auto stats2 = attrs.Get(TCA_STATS2)) {
        AttributeTable nested(*stats2, TCA_STATS_MAX);
        if (auto queue = ReadStructPrefix<gnet_stats_queue>(nested.Get(TCA_STATS_QUEUE)))
            q.queue_length = queue->qlen;
    }
    if (!q.queue_length) {
        if (auto old =
                ReadStructPrefix<tc_stats>(attrs.Get(TCA_STATS), offsetof(tc_stats, backlog)))
            q.queue_length = old->qlen;
    }
    return q;
}

}  // namespace vesmo::linux_iphlp
