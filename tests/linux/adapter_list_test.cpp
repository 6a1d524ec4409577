#include "platform/linux/adapter_list.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/if.h>
#include <linux/if_addr.h>
#include <linux/if_arp.h>
#include <linux/rtnetlink.h>

#include <memory>

namespace vesmo::linux_iphlp {
namespace {

using namespace iphlp;

std::uint32_t Ip(const char* text) {
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    return a.s_addr;
}

LinkRecord Link(std::uint32_t index, const char* name, std::uint16_t type = ARPHRD_ETHER) {
    LinkRecord l;
    l.index = index;
    l.name = name;
    l.hardware_type = type;
    l.flags = IFF_UP | (type == ARPHRD_LOOPBACK ? IFF_LOOPBACK : 0);
    l.address = std::vector<std::uint8_t>{2, 0, 0, 0, 0, static_cast<std::uint8_t>(index)};
    return l;
}

AddressRecord Address(std::uint32_t index, const char* ip, std::uint8_t prefix,
                      std::uint32_t flags = IFA_F_PERMANENT) {
    AddressRecord a;
    a.index = index;
    a.family = AF_INET;
    a.prefix_length = prefix;
    a.flags = flags;
    a.ipv4 = Ip(ip);
    return a;
}

RouteRecord DefaultRoute(std::vector<RouteHop> hops, std::uint32_t table = RT_TABLE_MAIN) {
    RouteRecord r;
    r.family = AF_INET;
    r.destination_length = 0;
    r.table = table;
    r.type = RTN_UNICAST;
    r.hops = std::move(hops);
    return r;
}

std::string NoDriver(const LinkRecord&) { return ""; }

TEST(BuildAdapterModels, ListsEveryLinkButLoopbackInIndexOrder) {
    std::vector<LinkRecord> links = {Link(4, "ifb1"), Link(1, "lo", ARPHRD_LOOPBACK),
                                     Link(2, "veth-a")};
    auto adapters = BuildAdapterModels(links, {}, {}, {}, NoDriver);
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0].index, 2u);
    EXPECT_EQ(adapters[0].name, "veth-a");
    EXPECT_EQ(adapters[1].index, 4u);
}

TEST(BuildAdapterModels, AnAddresslessLinkGetsTheZeroEntryAndNoGatewayAnEmptyOne) {
    auto adapters = BuildAdapterModels({Link(3, "ifb0")}, {}, {}, {}, NoDriver);
    ASSERT_EQ(adapters.size(), 1u);
    ASSERT_EQ(adapters[0].ipv4.size(), 1u);
    EXPECT_EQ(adapters[0].ipv4[0], (std::pair<std::string, std::string>{"0.0.0.0", "0.0.0.0"}));
    ASSERT_EQ(adapters[0].gateways.size(), 1u);
    EXPECT_EQ(adapters[0].gateways[0], "");
}

TEST(BuildAdapterModels, KeepsEachLinksAddressesWithMasksInDumpOrder) {
    std::vector<AddressRecord> addresses = {
        Address(2, "10.77.0.1", 24), Address(3, "10.78.0.1", 16), Address(2, "10.79.1.1", 30, 0)};
    auto adapters = BuildAdapterModels({Link(2, "a"), Link(3, "b")}, addresses, {}, {}, NoDriver);
    ASSERT_EQ(adapters[0].ipv4.size(), 2u);
    EXPECT_EQ(adapters[0].ipv4[0],
              (std::pair<std::string, std::string>{"10.77.0.1", "255.255.255.0"}));
    EXPECT_EQ(adapters[0].ipv4[1],
              (std::pair<std::string, std::string>{"10.79.1.1", "255.255.255.252"}));
    EXPECT_EQ(adapters[1].ipv4[0],
              (std::pair<std::string, std::string>{"10.78.0.1", "255.255.0.0"}));
    ASSERT_EQ(adapters[0].lifetimes.size(), 2u);
    EXPECT_FALSE(adapters[0].lifetimes[0].dynamic);
    EXPECT_TRUE(adapters[0].lifetimes[1].dynamic);
}

TEST(BuildAdapterModels, GatewaysComeFromMainTableDefaultRoutesPerOutputLink) {
    RouteRecord not_default = DefaultRoute({{2, Ip("10.77.0.9")}});
    not_default.destination_length = 24;
    RouteRecord ipv6 = DefaultRoute({{2, std::nullopt}});
    ipv6.family = AF_INET6;
    std::vector<RouteRecord> routes = {
        DefaultRoute({{2, Ip("10.77.0.2")}}),
        DefaultRoute({{2, Ip("10.77.0.3")}, {3, Ip("10.78.0.2")}}),  // multipath
        DefaultRoute({{2, Ip("10.77.0.2")}}),                        // same gateway, other metric
        DefaultRoute({{3, Ip("10.99.0.1")}}, 100),                   // other table
        DefaultRoute({{4, std::nullopt}}),                           // device route: no gateway
        not_default,
        ipv6,
    };
    auto adapters =
        BuildAdapterModels({Link(2, "a"), Link(3, "b"), Link(4, "c")}, {}, routes, {}, NoDriver);
    EXPECT_EQ(adapters[0].gateways, (std::vector<std::string>{"10.77.0.2", "10.77.0.3"}));
    EXPECT_EQ(adapters[1].gateways, (std::vector<std::string>{"10.78.0.2"}));
    EXPECT_EQ(adapters[2].gateways, (std::vector<std::string>{""}));
}

TEST(BuildAdapterModels, ResolvesNexthopObjectsAndGroups) {
    RouteRecord single = DefaultRoute({});
    single.nexthop_id = 1;
    RouteRecord grouped = DefaultRoute({});
    grouped.nexthop_id = 10;
    std::vector<NexthopRecord> objects = {
        NexthopRecord{1, {2, Ip("10.77.0.2")}, {}},
        NexthopRecord{2, {3, Ip("10.78.0.2")}, {}},
        NexthopRecord{3, {2, Ip("10.77.0.4")}, {}},
        NexthopRecord{10, {}, {2, 3}},
    };
    EXPECT_TRUE(NeedsNexthopObjects({single}));
    EXPECT_FALSE(NeedsNexthopObjects({DefaultRoute({{2, Ip("10.77.0.2")}})}));
    auto adapters =
        BuildAdapterModels({Link(2, "a"), Link(3, "b")}, {}, {single, grouped}, objects, NoDriver);
    EXPECT_EQ(adapters[0].gateways, (std::vector<std::string>{"10.77.0.2", "10.77.0.4"}));
    EXPECT_EQ(adapters[1].gateways, (std::vector<std::string>{"10.78.0.2"}));
}

TEST(BuildAdapterModels, DescribesByAliasOrByNameAndDriver) {
    LinkRecord aliased = Link(2, "eth0");
    aliased.alias = "uplink";
    int lookups = 0;
    auto adapters =
        BuildAdapterModels({aliased, Link(3, "eth1")}, {}, {}, {}, [&](const LinkRecord& l) {
            ++lookups;
            return l.name == "eth1" ? std::string("virtio_net") : std::string("never");
        });
    EXPECT_EQ(adapters[0].description, "uplink");
    EXPECT_EQ(adapters[1].description, "eth1 (virtio_net)");
    EXPECT_EQ(lookups, 1);  // an alias spares the driver query
}

TEST(BuildAdapterModels, CapsALongHardwareAddress) {
    LinkRecord ib = Link(5, "ib0", ARPHRD_INFINIBAND);
    ib.address = std::vector<std::uint8_t>(20, 0xab);
    LinkRecord tun = Link(6, "tun0", ARPHRD_NONE);
    tun.address.reset();
    auto adapters = BuildAdapterModels({ib, tun}, {}, {}, {}, NoDriver);
    EXPECT_EQ(adapters[0].address.length, 8u);
    EXPECT_EQ(adapters[0].type, MIB_IF_TYPE_OTHER);
    EXPECT_EQ(adapters[1].address.length, 0u);
}

// The chain is written into a buffer of exactly the size asked for, with guard bytes after it.
struct WrittenChain {
    std::vector<AdapterModel> adapters;
    std::size_t size = 0;
    std::unique_ptr<std::max_align_t[]> storage;
    const IP_ADAPTER_INFO* first() const {
        return reinterpret_cast<const IP_ADAPTER_INFO*>(storage.get());
    }
    const char* begin() const { return reinterpret_cast<const char*>(storage.get()); }
    bool Inside(const void* p, std::size_t n) const {
        auto* c = static_cast<const char*>(p);
        return c >= begin() && c + n <= begin() + size;
    }
};

WrittenChain Write(std::vector<AdapterModel> adapters) {
    WrittenChain w;
    w.adapters = std::move(adapters);
    w.size = AdapterChainSize(w.adapters);
    std::size_t slots = (w.size + 64) / sizeof(std::max_align_t) + 1;
    w.storage = std::make_unique<std::max_align_t[]>(slots);
    std::memset(w.storage.get(), 0xEE, slots * sizeof(std::max_align_t));
    WriteAdapterChain(w.adapters, w.storage.get(),
                      [](IP_ADAPTER_INFO& r, const AdapterModel&) { r.DhcpEnabled = 0; });
    return w;
}

TEST(WriteAdapterChain, EveryRecordAndListEntryLivesInsideTheBuffer) {
    std::vector<AddressRecord> addresses = {
        Address(2, "10.77.0.1", 24), Address(2, "10.79.1.1", 30), Address(2, "10.80.0.1", 8)};
    std::vector<RouteRecord> routes = {DefaultRoute({{2, Ip("10.77.0.2")}, {3, Ip("10.78.0.2")}}),
                                       DefaultRoute({{2, Ip("10.77.0.3")}})};
    auto w = Write(BuildAdapterModels({Link(2, "veth-a"), Link(3, "ifb0"), Link(4, "ifb1")},
                                      addresses, routes, {}, NoDriver));
    EXPECT_EQ(w.size, 3 * sizeof(IP_ADAPTER_INFO) + 3 * sizeof(IP_ADDR_STRING));

    std::vector<std::string> seen;
    for (const IP_ADAPTER_INFO* a = w.first(); a != nullptr; a = a->Next) {
        ASSERT_TRUE(w.Inside(a, sizeof *a));
        seen.push_back(a->AdapterName);
        for (const IP_ADDR_STRING* e = &a->IpAddressList; e != nullptr; e = e->Next)
            ASSERT_TRUE(w.Inside(e, sizeof *e));
        for (const IP_ADDR_STRING* e = &a->GatewayList; e != nullptr; e = e->Next)
            ASSERT_TRUE(w.Inside(e, sizeof *e));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"veth-a", "ifb0", "ifb1"}));

    const IP_ADAPTER_INFO& veth = *w.first();
    EXPECT_EQ(veth.Index, 2u);
    EXPECT_EQ(veth.ComboIndex, 2u);
    EXPECT_EQ(veth.Type, MIB_IF_TYPE_ETHERNET);
    EXPECT_EQ(veth.AddressLength, 6u);
    EXPECT_EQ(veth.Address[5], 2);
    std::vector<std::string> ips, masks, gateways;
    for (const IP_ADDR_STRING* e = &veth.IpAddressList; e; e = e->Next) {
        ips.push_back(e->IpAddress.String);
        masks.push_back(e->IpMask.String);
    }
    for (const IP_ADDR_STRING* e = &veth.GatewayList; e; e = e->Next)
        gateways.push_back(e->IpAddress.String);
    EXPECT_EQ(ips, (std::vector<std::string>{"10.77.0.1", "10.79.1.1", "10.80.0.1"}));
    EXPECT_EQ(masks, (std::vector<std::string>{"255.255.255.0", "255.255.255.252", "255.0.0.0"}));
    EXPECT_EQ(gateways, (std::vector<std::string>{"10.77.0.2", "10.77.0.3"}));

    const IP_ADAPTER_INFO& ifb1 = *veth.Next->Next;
    EXPECT_STREQ(ifb1.IpAddressList.IpAddress.String, "0.0.0.0");
    EXPECT_STREQ(ifb1.IpAddressList.IpMask.String, "0.0.0.0");
    EXPECT_EQ(ifb1.IpAddressList.Next, nullptr);
    EXPECT_STREQ(ifb1.GatewayList.IpAddress.String, "");
    EXPECT_EQ(ifb1.GatewayList.Next, nullptr);
    EXPECT_EQ(ifb1.HaveWins, 0);
    EXPECT_STREQ(ifb1.PrimaryWinsServer.IpAddress.String, "");
    EXPECT_STREQ(ifb1.DhcpServer.IpAddress.String, "");
    // Nothing was written past the size that was asked for.
    EXPECT_EQ(static_cast<unsigned char>(w.begin()[w.size]), 0xEE);
}

TEST(WriteAdapterChain, CutsTextsToTheirFields) {
    LinkRecord l = Link(2, "eth0");
    l.alias = std::string(300, 'x');
    auto w = Write(BuildAdapterModels({l}, {}, {}, {}, NoDriver));
    EXPECT_EQ(std::string(w.first()->Description).size(), sizeof(w.first()->Description) - 1);
}

TEST(WriteAdapterChain, CutsLongTextsBetweenCharacters) {
    constexpr std::size_t kRoom = sizeof(IP_ADAPTER_INFO::Description) - 1;
    struct Case {
        std::string unit;   // repeated until the text is longer than the field
        std::size_t whole;  // how many whole units fit
    };
    for (const Case& c : {Case{"有", kRoom / 3}, Case{"\xF0\x9F\x98\x80", kRoom / 4},
                          Case{"é", kRoom / 2}, Case{"a", kRoom}}) {
        std::string alias;
        while (alias.size() <= kRoom) alias += c.unit;
        LinkRecord l = Link(2, "eth0");
        l.alias = alias;
        auto w = Write(BuildAdapterModels({l}, {}, {}, {}, NoDriver));
        std::string expected;
        for (std::size_t i = 0; i < c.whole; ++i) expected += c.unit;
        EXPECT_EQ(std::string(w.first()->Description), expected) << c.unit;
    }
    // A text that fits is copied whole, whatever its last character.
    LinkRecord l = Link(2, "eth0");
    l.alias = "接続 有線";
    auto w = Write(BuildAdapterModels({l}, {}, {}, {}, NoDriver));
    EXPECT_EQ(std::string(w.first()->Description), "接続 有線");
}

}  // namespace
}  // namespace vesmo::linux_iphlp
