#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/gen_stats.h>
#include <linux/if_addr.h>
#include <linux/if_arp.h>
#include <linux/if_link.h>
#include <linux/nexthop.h>
#include <linux/pkt_sched.h>
#include <linux/rtnetlink.h>

#include "platform/linux/rtnl_records.h"
#include "support/payload_builder.h"

namespace vesmo::linux_iphlp {
namespace {

using testsupport::PayloadBuilder;

ifinfomsg LinkHeader(int index, unsigned short type = ARPHRD_ETHER, unsigned flags = IFF_UP) {
    ifinfomsg h{};
    h.ifi_family = AF_UNSPEC;
    h.ifi_index = index;
    h.ifi_type = type;
    h.ifi_flags = flags;
    return h;
}

rtnl_link_stats64 SampleStats() {
    rtnl_link_stats64 s{};
    s.rx_packets = 10;
    s.tx_packets = 20;
    s.rx_bytes = 5378639205ull;  // beyond 32 bits
    s.tx_bytes = 4000;
    s.rx_errors = 1;
    s.tx_errors = 2;
    s.rx_dropped = 3;
    s.tx_dropped = 4;
    s.multicast = 5;
    s.rx_missed_errors = 6;
    s.rx_nohandler = 7;
    return s;
}

TEST(ParseLinkMessage, ReadsEveryFieldOfAFullMessage) {
    rtnl_link_stats64 stats = SampleStats();
    PayloadBuilder p;
    p.Header(LinkHeader(7))
        .Str(IFLA_IFNAME, "veth-a")
        .U32(IFLA_MTU, 9000)
        .U8(IFLA_OPERSTATE, IF_OPER_UP)
        .U8(IFLA_CARRIER, 1)
        .Attr(IFLA_ADDRESS, {0x02, 0, 0, 0, 0, 0x0a})
        .Str(IFLA_IFALIAS, "uplink")
        .Attr(IFLA_STATS64, &stats, sizeof stats);
    auto link = ParseLinkMessage(p.span());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->index, 7u);
    EXPECT_EQ(link->hardware_type, ARPHRD_ETHER);
    EXPECT_EQ(link->name, "veth-a");
    EXPECT_EQ(link->mtu, 9000u);
    EXPECT_EQ(link->operstate, IF_OPER_UP);
    EXPECT_EQ(link->carrier, 1);
    ASSERT_TRUE(link->address);
    EXPECT_EQ(*link->address, (std::vector<std::uint8_t>{0x02, 0, 0, 0, 0, 0x0a}));
    EXPECT_EQ(link->alias, "uplink");
    ASSERT_TRUE(link->counters);
    EXPECT_EQ(link->counters->rx_bytes, 5378639205ull);
    EXPECT_EQ(link->counters->rx_nohandler, 7u);
    EXPECT_EQ(link->counters->multicast, 5u);
}

struct AddressCase {
    const char* what;
    std::vector<std::uint8_t> attribute;  // empty: no IFLA_ADDRESS at all
    bool present;
};

class LinkAddress : public ::testing::TestWithParam<AddressCase> {};

TEST_P(LinkAddress, KeepsThePayloadAsTheKernelGaveIt) {
    const AddressCase& c = GetParam();
    PayloadBuilder p;
    p.Header(LinkHeader(3)).Str(IFLA_IFNAME, "x");
    if (c.present) p.Attr(IFLA_ADDRESS, c.attribute.data(), c.attribute.size());
    auto link = ParseLinkMessage(p.span());
    ASSERT_TRUE(link);
    ASSERT_EQ(link->address.has_value(), c.present);
    if (c.present) {
        EXPECT_EQ(*link->address, c.attribute);
    }
}

std::vector<std::uint8_t> InfinibandAddress() {
    std::vector<std::uint8_t> a(20);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<std::uint8_t>(0x80 + i);
    return a;
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkAddress,
                         ::testing::Values(AddressCase{"tun", {}, false},
                                           AddressCase{"gre", {10, 0, 0, 1}, true},
                                           AddressCase{"infiniband", InfinibandAddress(), true},
                                           AddressCase{"lo", {0, 0, 0, 0, 0, 0}, true}),
                         [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(ParseLinkMessage, ATruncatedAttributeEndsTheWalkWithoutReadingPastTheEnd) {
    PayloadBuilder p;
    p.Header(LinkHeader(4)).Str(IFLA_IFNAME, "eth1").U32(IFLA_MTU, 1500);
    // IFLA_ADDRESS claims 10 bytes of payload but only 2 follow.
    std::uint16_t head[2] = {14, IFLA_ADDRESS};
    p.Raw(head, sizeof head).Raw("\x01\x02", 2);
    auto link = ParseLinkMessage(p.span());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->name, "eth1");
    EXPECT_EQ(link->mtu, 1500u);
    EXPECT_FALSE(link->address);
}

TEST(ParseLinkMessage, AShortMtuOrOperstateIsLeftOut) {
    PayloadBuilder p;
    p.Header(LinkHeader(4)).Attr(IFLA_MTU, {0xdc, 0x05}).Attr(IFLA_OPERSTATE, nullptr, 0);
    auto link = ParseLinkMessage(p.span());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->mtu, 0u);
    EXPECT_FALSE(link->operstate);
}

TEST(ParseLinkMessage, RejectsAPayloadShorterThanItsHeaderOrWithoutIndex) {
    PayloadBuilder p;
    p.Raw("\0\0\0\0", 4);
    EXPECT_FALSE(ParseLinkMessage(p.span()));
    PayloadBuilder zero;
    zero.Header(LinkHeader(0));
    EXPECT_FALSE(ParseLinkMessage(zero.span()));
}

TEST(ParseLinkMessage, CountersOfAnOlderKernelWithoutRxNohandlerStillRead) {
    rtnl_link_stats64 stats = SampleStats();
    PayloadBuilder p;
    p.Header(LinkHeader(2)).Attr(IFLA_STATS64, &stats, offsetof(rtnl_link_stats64, rx_nohandler));
    auto link = ParseLinkMessage(p.span());
    ASSERT_TRUE(link && link->counters);
    EXPECT_EQ(link->counters->rx_bytes, 5378639205ull);
    EXPECT_EQ(link->counters->rx_nohandler, 0u);
}

TEST(ParseLinkMessage, CountersCutShortAreNotTaken) {
    rtnl_link_stats64 stats = SampleStats();
    PayloadBuilder p;
    p.Header(LinkHeader(2)).Attr(IFLA_STATS64, &stats, 24);
    auto link = ParseLinkMessage(p.span());
    ASSERT_TRUE(link);
    EXPECT_FALSE(link->counters);
}

TEST(ParseStatsMessage, ReadsTheLink64Counters) {
    if_stats_msg h{};
    h.ifindex = 12;
    h.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    rtnl_link_stats64 stats = SampleStats();
    PayloadBuilder p;
    p.Header(h).Attr(IFLA_STATS_LINK_64, &stats, sizeof stats);
    auto record = ParseStatsMessage(p.span());
    ASSERT_TRUE(record && record->octets);
    EXPECT_EQ(record->index, 12u);
    EXPECT_EQ(record->octets->rx_bytes, 5378639205ull);
    EXPECT_EQ(record->octets->tx_bytes, 4000u);
}

TEST(ParseStatsMessage, CutShortCountersAreNotTaken) {
    if_stats_msg h{};
    h.ifindex = 12;
    rtnl_link_stats64 stats = SampleStats();
    PayloadBuilder p;
    p.Header(h).Attr(IFLA_STATS_LINK_64, &stats, 40);
    auto record = ParseStatsMessage(p.span());
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->octets);
}

std::uint32_t Ip(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

TEST(ParseAddressMessage, PrefersTheLocalAddressOfAPointToPointLink) {
    ifaddrmsg h{};
    h.ifa_family = AF_INET;
    h.ifa_prefixlen = 32;
    h.ifa_index = 5;
    h.ifa_flags = IFA_F_PERMANENT;
    std::uint32_t peer = Ip("10.0.0.2"), local = Ip("10.0.0.1");
    ifa_cacheinfo info{};
    info.ifa_valid = 3600;
    info.ifa_prefered = 1800;
    info.cstamp = 1000;
    info.tstamp = 2500;  // the lifetimes were set again after the address was made
    PayloadBuilder p;
    p.Header(h)
        .Attr(IFA_ADDRESS, &peer, 4)
        .Attr(IFA_LOCAL, &local, 4)
        .Attr(IFA_CACHEINFO, &info, sizeof info);
    auto a = ParseAddressMessage(p.span());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->index, 5u);
    EXPECT_EQ(a->prefix_length, 32);
    EXPECT_EQ(a->ipv4, local);
    EXPECT_EQ(a->valid_seconds, 3600u);
    EXPECT_EQ(a->preferred_seconds, 1800u);
    EXPECT_EQ(a->lifetime_stamp, 2500u);
    EXPECT_TRUE(a->flags & IFA_F_PERMANENT);
}

TEST(ParseAddressMessage, TakesTheAddressWhenThereIsNoLocalOne) {
    ifaddrmsg h{};
    h.ifa_family = AF_INET;
    h.ifa_prefixlen = 24;
    h.ifa_index = 2;
    std::uint32_t address = Ip("192.168.1.9");
    std::uint32_t extended = IFA_F_NOPREFIXROUTE;
    PayloadBuilder p;
    p.Header(h).Attr(IFA_ADDRESS, &address, 4).U32(IFA_FLAGS, extended);
    auto a = ParseAddressMessage(p.span());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->ipv4, address);
    EXPECT_EQ(a->flags, extended);
    EXPECT_FALSE(a->lifetime_stamp);
}

rtmsg DefaultRouteHeader() {
    rtmsg h{};
    h.rtm_family = AF_INET;
    h.rtm_dst_len = 0;
    h.rtm_table = RT_TABLE_MAIN;
    h.rtm_type = RTN_UNICAST;
    return h;
}

TEST(ParseRouteMessage, ReadsASingleHop) {
    std::uint32_t gw = Ip("10.77.0.2");
    PayloadBuilder p;
    p.Header(DefaultRouteHeader())
        .U32(RTA_TABLE, RT_TABLE_MAIN)
        .U32(RTA_OIF, 3)
        .Attr(RTA_GATEWAY, &gw, 4);
    auto r = ParseRouteMessage(p.span());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->table, static_cast<std::uint32_t>(RT_TABLE_MAIN));
    ASSERT_EQ(r->hops.size(), 1u);
    EXPECT_EQ(r->hops[0].out_index, 3u);
    EXPECT_EQ(r->hops[0].ipv4_gateway, gw);
}

TEST(ParseRouteMessage, ReadsEveryHopOfAMultipathRoute) {
    std::uint32_t gw1 = Ip("10.77.0.3"), gw2 = Ip("10.78.0.2");
    PayloadBuilder hops;
    for (auto [index, gw] : {std::pair{3, gw1}, std::pair{4, gw2}}) {
        PayloadBuilder attrs;
        attrs.Attr(RTA_GATEWAY, &gw, 4);
        rtnexthop nh{};
        nh.rtnh_len = static_cast<unsigned short>(sizeof nh + attrs.bytes().size());
        nh.rtnh_ifindex = index;
        hops.Raw(&nh, sizeof nh).Raw(attrs.bytes().data(), attrs.bytes().size());
    }
    PayloadBuilder p;
    p.Header(DefaultRouteHeader()).Attr(RTA_MULTIPATH, hops);
    auto r = ParseRouteMessage(p.span());
    ASSERT_TRUE(r);
    ASSERT_EQ(r->hops.size(), 2u);
    EXPECT_EQ(r->hops[0].out_index, 3u);
    EXPECT_EQ(r->hops[0].ipv4_gateway, gw1);
    EXPECT_EQ(r->hops[1].out_index, 4u);
    EXPECT_EQ(r->hops[1].ipv4_gateway, gw2);
}

TEST(ParseRouteMessage, AMultipathHopLongerThanTheListEndsIt) {
    rtnexthop nh{};
    nh.rtnh_len = 200;
    nh.rtnh_ifindex = 3;
    PayloadBuilder hops;
    hops.Raw(&nh, sizeof nh);
    PayloadBuilder p;
    p.Header(DefaultRouteHeader()).Attr(RTA_MULTIPATH, hops);
    auto r = ParseRouteMessage(p.span());
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->hops.empty());
}

TEST(ParseRouteMessage, KeepsTheNexthopObjectId) {
    PayloadBuilder p;
    p.Header(DefaultRouteHeader()).U32(RTA_NH_ID, 42);
    auto r = ParseRouteMessage(p.span());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->nexthop_id, 42u);
    EXPECT_TRUE(r->hops.empty());
}

TEST(ParseNexthopMessage, ReadsAHopAndAGroup) {
    nhmsg h{};
    h.nh_family = AF_INET;
    std::uint32_t gw = Ip("10.1.0.1");
    PayloadBuilder single;
    single.Header(h).U32(NHA_ID, 1).U32(NHA_OIF, 6).Attr(NHA_GATEWAY, &gw, 4);
    auto one = ParseNexthopMessage(single.span());
    ASSERT_TRUE(one);
    EXPECT_EQ(one->id, 1u);
    EXPECT_EQ(one->hop.out_index, 6u);
    EXPECT_EQ(one->hop.ipv4_gateway, gw);

    nexthop_grp members[2] = {};
    members[0].id = 1;
    members[1].id = 2;
    h.nh_family = AF_UNSPEC;
    PayloadBuilder group;
    group.Header(h).U32(NHA_ID, 9).Attr(NHA_GROUP, members, sizeof members);
    auto g = ParseNexthopMessage(group.span());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->group, (std::vector<std::uint32_t>{1, 2}));
}

TEST(ParseQdiscMessage, ReadsTheQueueLengthFromStats2OrTheOldStats) {
    tcmsg h{};
    h.tcm_ifindex = 8;
    h.tcm_parent = TC_H_ROOT;
    gnet_stats_queue queue{};
    queue.qlen = 17;
    queue.backlog = 9000;
    PayloadBuilder stats2;
    stats2.Attr(TCA_STATS_QUEUE, &queue, sizeof queue);
    PayloadBuilder p;
    p.Header(h).Str(TCA_KIND, "pfifo_fast").Attr(TCA_STATS2, stats2);
    auto q = ParseQdiscMessage(p.span());
    ASSERT_TRUE(q);
    EXPECT_EQ(q->index, 8u);
    EXPECT_EQ(q->queue_length, 17u);

    tc_stats old{};
    old.qlen = 3;
    PayloadBuilder legacy;
    legacy.Header(h).Attr(TCA_STATS, &old, sizeof old);
    auto q2 = ParseQdiscMessage(legacy.span());
    ASSERT_TRUE(q2);
    EXPECT_EQ(q2->queue_length, 3u);
}

}  // namespace
}  // namespace vesmo::linux_iphlp
