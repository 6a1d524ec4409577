// Plain records of what rtnetlink says about links, addresses, routes, next hops, queues and
// counters, and the pure parsers that make them from a message payload (what follows nlmsghdr).
// Each parser gives nothing when the fixed family header is missing; a truncated or absent
// attribute leaves its field empty.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/netlink_attributes.h"

namespace vesmo::linux_iphlp {

// The 64-bit counters of one link (IFLA_STATS64 or IFLA_STATS_LINK_64), the fields we use.
struct LinkCounters {
    std::uint64_t rx_packets = 0;
    std::uint64_t tx_packets = 0;
    std::uint64_t rx_bytes = 0;
    std::uint64_t tx_bytes = 0;
    std::uint64_t rx_errors = 0;
    std::uint64_t tx_errors = 0;
    std::uint64_t rx_dropped = 0;
    std::uint64_t tx_dropped = 0;
    std::uint64_t multicast = 0;
    std::uint64_t rx_missed_errors = 0;
    std::uint64_t rx_nohandler = 0;
};

struct LinkRecord {
    std::uint32_t index = 0;
    std::uint16_t hardware_type = 0;  // ARPHRD_*
    std::uint32_t flags = 0;          // IFF_*
    std::string name;
    std::uint32_t mtu = 0;
    std::optional<std::uint8_t> operstate;  // IF_OPER_*
    std::optional<std::uint8_t> carrier;
    std::optional<std::vector<std::uint8_t>> address;  // as long as the kernel gives it
    std::string alias;
    std::optional<LinkCounters> counters;
};
std::optional<LinkRecord> ParseLinkMessage(Bytes payload);

// RTM_NEWSTATS with IFLA_STATS_LINK_64: only the octets, since this is read at every tick for
// every link and copying the whole structure would cost more than the rest of the parse.
struct LinkOctets {
    std::uint64_t rx_bytes = 0;
    std::uint64_t tx_bytes = 0;
};
struct LinkStatsRecord {
    std::uint32_t index = 0;
    std::optional<LinkOctets> octets;
};
std::optional<LinkStatsRecord> ParseStatsMessage(Bytes payload);

// RTM_NEWADDR; only IPv4 addresses carry an address value.
struct AddressRecord {
    std::uint32_t index = 0;
    std::uint8_t family = 0;
    std::uint8_t prefix_length = 0;
    std::uint32_t flags = 0;            // IFA_F_*, from IFA_FLAGS when present
    std::optional<std::uint32_t> ipv4;  // network byte order: IFA_LOCAL, else IFA_ADDRESS
    std::uint32_t valid_seconds = 0xFFFFFFFFu;
    std::uint32_t preferred_seconds = 0xFFFFFFFFu;
    // IFA_CACHEINFO tstamp: when the lifetimes were last set (a DHCP client does so at each
    // renewal), in hundredths of a second since boot, wrapping at 32 bits.
    std::optional<std::uint32_t> lifetime_stamp;
};
std::optional<AddressRecord> ParseAddressMessage(Bytes payload);

struct RouteHop {
    std::uint32_t out_index = 0;
    std::optional<std::uint32_t> ipv4_gateway;  // network byte order
};

// RTM_NEWROUTE: the hops from RTA_OIF/RTA_GATEWAY or from RTA_MULTIPATH.
struct RouteRecord {
    std::uint8_t family = 0;
    std::uint8_t destination_length = 0;
    std::uint32_t table = 0;  // RTA_TABLE, else rtm_table
    std::uint8_t type = 0;    // RTN_*
    std::vector<RouteHop> hops;
    std::optional<std::uint32_t> nexthop_id;  // RTA_NH_ID: the route uses a next-hop object
};
std::optional<RouteRecord> ParseRouteMessage(Bytes payload);

// RTM_NEWNEXTHOP: one hop, or a group of other next-hop objects.
struct NexthopRecord {
    std::uint32_t id = 0;
    RouteHop hop;
    std::vector<std::uint32_t> group;
};
std::optional<NexthopRecord> ParseNexthopMessage(Bytes payload);

// RTM_NEWQDISC: the packets waiting in the queue.
struct QdiscRecord {
    std::uint32_t index = 0;
    std::uint32_t parent = 0;
    std::optional<std::uint32_t> queue_length;
};
std::optional<QdiscRecord> ParseQdiscMessage(Bytes payload);

}  // namespace vesmo::linux_iphlp
