#include "platform/linux/if_row_mapping.h"

#include <gtest/gtest.h>
#include <linux/if.h>
#include <linux/if_arp.h>

#include "support/address_bytes.h"

namespace vesmo::linux_iphlp {
namespace {

using namespace iphlp;

TEST(InterfaceTypeOf, MapsHardwareTypes) {
    struct Case {
        std::uint16_t arphrd;
        DWORD type;
    };
    const Case cases[] = {
        {ARPHRD_ETHER, MIB_IF_TYPE_ETHERNET}, {ARPHRD_LOOPBACK, MIB_IF_TYPE_LOOPBACK},
        {ARPHRD_PPP, MIB_IF_TYPE_PPP},        {ARPHRD_SLIP, MIB_IF_TYPE_SLIP},
        {ARPHRD_CSLIP, MIB_IF_TYPE_SLIP},     {ARPHRD_SLIP6, MIB_IF_TYPE_SLIP},
        {ARPHRD_CSLIP6, MIB_IF_TYPE_SLIP},    {ARPHRD_IEEE802_TR, MIB_IF_TYPE_TOKENRING},
        {ARPHRD_FDDI, MIB_IF_TYPE_FDDI},      {ARPHRD_NONE, MIB_IF_TYPE_OTHER},
        {ARPHRD_TUNNEL, MIB_IF_TYPE_OTHER},   {ARPHRD_SIT, MIB_IF_TYPE_OTHER},
        {ARPHRD_IPGRE, MIB_IF_TYPE_OTHER},    {ARPHRD_INFINIBAND, MIB_IF_TYPE_OTHER},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InterfaceTypeOf(c.arphrd), c.type) << "ARPHRD " << c.arphrd;
}

TEST(OperStatusOf, FollowsAdminStateOperstateAndCarrier) {
    struct Case {
        const char* what;
        std::uint32_t flags;
        std::optional<std::uint8_t> operstate;
        std::optional<std::uint8_t> carrier;
        DWORD status;
    };
    const Case cases[] = {
        {"admin down wins over up", 0, IF_OPER_UP, 1, MIB_IF_OPER_STATUS_NON_OPERATIONAL},
        {"up", IFF_UP, IF_OPER_UP, 1, MIB_IF_OPER_STATUS_OPERATIONAL},
        {"up point-to-point", IFF_UP | IFF_POINTOPOINT, IF_OPER_UP, 1,
         MIB_IF_OPER_STATUS_CONNECTED},
        {"unknown with carrier (lo, ifb)", IFF_UP, IF_OPER_UNKNOWN, 1,
         MIB_IF_OPER_STATUS_OPERATIONAL},
        {"unknown without carrier", IFF_UP, IF_OPER_UNKNOWN, 0, MIB_IF_OPER_STATUS_DISCONNECTED},
        {"no state, no carrier", IFF_UP, std::nullopt, std::nullopt,
         MIB_IF_OPER_STATUS_DISCONNECTED},
        {"no state, carrier", IFF_UP, std::nullopt, 1, MIB_IF_OPER_STATUS_OPERATIONAL},
        {"dormant", IFF_UP, IF_OPER_DORMANT, 1, MIB_IF_OPER_STATUS_CONNECTING},
        {"down", IFF_UP, IF_OPER_DOWN, 0, MIB_IF_OPER_STATUS_DISCONNECTED},
        {"lower layer down", IFF_UP, IF_OPER_LOWERLAYERDOWN, 0, MIB_IF_OPER_STATUS_DISCONNECTED},
        {"not present", IFF_UP, IF_OPER_NOTPRESENT, 0, MIB_IF_OPER_STATUS_NON_OPERATIONAL},
        {"testing", IFF_UP, IF_OPER_TESTING, 1, MIB_IF_OPER_STATUS_NON_OPERATIONAL},
        {"beyond the known states", IFF_UP, 42, 1, MIB_IF_OPER_STATUS_NON_OPERATIONAL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OperStatusOf(c.flags, c.operstate, c.carrier), c.status) << c.what;
}

TEST(SpeedBitsFromMbps, IsSixtyFourBitAndUnknownIsZero) {
    EXPECT_EQ(SpeedBitsFromMbps(100), 100000000ull);
    EXPECT_EQ(SpeedBitsFromMbps(10000), 10000000000ull);  // veth: beyond 32 bits
    EXPECT_EQ(SpeedBitsFromMbps(100000), 100000000000ull);
    EXPECT_EQ(SpeedBitsFromMbps(0), 0u);
    EXPECT_EQ(SpeedBitsFromMbps(-1), 0u);
    EXPECT_EQ(SpeedBitsFromMbps(0xFFFFFFFFll), 0u);  // SPEED_UNKNOWN read unsigned
}

TEST(Saturate32, CapsAtTheLargest32BitValue) {
    EXPECT_EQ(Saturate32(0), 0u);
    EXPECT_EQ(Saturate32(1000000000), 1000000000u);
    EXPECT_EQ(Saturate32(0xFFFFFFFFull), 0xFFFFFFFFu);
    EXPECT_EQ(Saturate32(10000000000ull), 0xFFFFFFFFu);
}

TEST(PhysicalAddressOf, KeepsAtMostEightBytesAndCapsTheLength) {
    std::vector<std::uint8_t> infiniband(20);
    for (std::size_t i = 0; i < infiniband.size(); ++i)
        infiniband[i] = static_cast<std::uint8_t>(i + 1);
    PhysicalAddress ib = PhysicalAddressOf(infiniband);
    EXPECT_EQ(ib.length, 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(ib.bytes, ib.bytes + 8),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

    PhysicalAddress gre = PhysicalAddressOf(std::vector<std::uint8_t>{10, 0, 0, 1});
    EXPECT_EQ(gre.length, 4u);
    EXPECT_EQ(gre.bytes[3], 1);
    EXPECT_EQ(gre.bytes[4], 0);

    PhysicalAddress none = PhysicalAddressOf(std::nullopt);
    EXPECT_EQ(none.length, 0u);
    EXPECT_EQ(none.bytes[0], 0);
}

TEST(DottedMask, MapsPrefixLengths) {
    EXPECT_EQ(DottedMask(0), "0.0.0.0");
    EXPECT_EQ(DottedMask(1), "128.0.0.0");
    EXPECT_EQ(DottedMask(8), "255.0.0.0");
    EXPECT_EQ(DottedMask(20), "255.255.240.0");
    EXPECT_EQ(DottedMask(24), "255.255.255.0");
    EXPECT_EQ(DottedMask(31), "255.255.255.254");
    EXPECT_EQ(DottedMask(32), "255.255.255.255");
    EXPECT_EQ(DottedMask(40), "255.255.255.255");
}

TEST(DottedAddress, ReadsNetworkOrder) {
    EXPECT_EQ(DottedAddress(testsupport::Bytes(192, 168, 0, 254)), "192.168.0.254");
}

TEST(DescriptionOf, PrefersTheAliasThenNamesTheDriver) {
    EXPECT_EQ(DescriptionOf("eth0", "uplink", "virtio_net"), "uplink");
    EXPECT_EQ(DescriptionOf("eth0", "", "virtio_net"), "eth0 (virtio_net)");
    EXPECT_EQ(DescriptionOf("tun0", "", ""), "tun0");
}

TEST(FillRowCounters, Fills64BitFieldsAndWraps32BitCounters) {
    LinkCounters c;
    c.rx_bytes = 5378639205ull;  // 5 GiB over lo
    c.tx_bytes = 0x100000005ull;
    c.rx_packets = 100;
    c.multicast = 30;
    c.tx_packets = 90;
    c.rx_dropped = 4;
    c.rx_missed_errors = 2;
    c.tx_dropped = 1;
    c.rx_errors = 7;
    c.tx_errors = 8;
    c.rx_nohandler = 3;
    MIB_IFROW row{};
    FillRowCounters(c, 0x1'0000'0002ull, row);
    EXPECT_EQ(row.dwCounterBits, 64u);
    EXPECT_EQ(row.qwInOctets, 5378639205ull);
    EXPECT_EQ(row.dwInOctets, 1083671909u);
    EXPECT_EQ(row.qwOutOctets, 0x100000005ull);
    EXPECT_EQ(row.dwOutOctets, 5u);
    EXPECT_EQ(row.dwInUcastPkts, 70u);
    EXPECT_EQ(row.dwInNUcastPkts, 30u);
    EXPECT_EQ(row.dwInDiscards, 6u);
    EXPECT_EQ(row.dwInErrors, 7u);
    EXPECT_EQ(row.dwInUnknownProtos, 3u);
    EXPECT_EQ(row.dwOutUcastPkts, 90u);
    EXPECT_EQ(row.dwOutNUcastPkts, 0u);
    EXPECT_EQ(row.dwOutDiscards, 1u);
    EXPECT_EQ(row.dwOutErrors, 8u);
    EXPECT_EQ(row.qwOutQLen, 0x1'0000'0002ull);
    EXPECT_EQ(row.dwOutQLen, 0xFFFFFFFFu);  // a gauge saturates
}

TEST(FillRowCounters, MoreMulticastThanPacketsGivesNoUnicastInsteadOfAWrap) {
    LinkCounters c;
    c.rx_packets = 5;
    c.multicast = 9;
    MIB_IFROW row{};
    FillRowCounters(c, 0, row);
    EXPECT_EQ(row.qwInUcastPkts, 0u);
    EXPECT_EQ(row.dwInNUcastPkts, 9u);
}

TEST(FillIfRow, FillsTheRowFromTheLink) {
    LinkRecord link;
    link.index = 3;
    link.hardware_type = ARPHRD_ETHER;
    link.flags = IFF_UP | IFF_BROADCAST;
    link.name = "veth-a";
    link.mtu = 1500;
    link.operstate = IF_OPER_UP;
    link.carrier = 1;
    link.address = std::vector<std::uint8_t>{2, 0, 0, 0, 0, 0x0a};
    link.counters = LinkCounters{};
    link.counters->rx_bytes = 1234;
    LinkExtras extras{10000000000ull, "veth", 0};
    MIB_IFROW row{};
    row.dwIndex = 3;
    row.dwInOctets = 99;  // stale content of the caller's row is replaced
    FillIfRow(link, extras, row);
    EXPECT_EQ(row.dwIndex, 3u);
    EXPECT_EQ(std::wstring(row.wszName), L"veth-a");
    EXPECT_EQ(row.dwType, MIB_IF_TYPE_ETHERNET);
    EXPECT_EQ(row.dwMtu, 1500u);
    EXPECT_EQ(row.qwSpeed, 10000000000ull);
    EXPECT_EQ(row.dwSpeed, 0xFFFFFFFFu);
    EXPECT_EQ(row.dwPhysAddrLen, 6u);
    EXPECT_EQ(row.bPhysAddr[5], 0x0a);
    EXPECT_EQ(row.dwAdminStatus, 1u);
    EXPECT_EQ(row.dwOperStatus, MIB_IF_OPER_STATUS_OPERATIONAL);
    EXPECT_EQ(row.dwInOctets, 1234u);
    EXPECT_STREQ(reinterpret_cast<const char*>(row.bDescr), "veth-a (veth)");
    EXPECT_EQ(row.dwDescrLen, sizeof("veth-a (veth)"));
}

}  // namespace
}  // namespace vesmo::linux_iphlp
