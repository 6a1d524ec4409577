// DHCP fields of an adapter from each client's lease file, the address-lifetime fallback, and
// adapters without DHCP.
#include "platform/linux/dhcp_leases.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "platform/linux/lease_parsers.h"
#include "support/temp_dir.h"

namespace vesmo::linux_iphlp {
namespace {

using testsupport::TempDir;

constexpr std::time_t kWritten = 1700000000;  // 2023-11-14 22:13:20 UTC
constexpr std::time_t kNow = 1700000500;
// 30 days since boot, in the hundredths the kernel stamps addresses with.
constexpr std::uint64_t kUptime = 30ull * 86400 * 100;
constexpr LeaseClock kClock{kNow, kUptime};

std::uint32_t Addr(const char* dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

// A DHCP ACK as dhcpcd stores it: BOOTP header, magic cookie, options.
std::string DhcpAck(const char* yiaddr, const char* server, std::uint32_t lease_seconds) {
    std::string packet(240, '\0');
    packet[0] = 2;  // BOOTREPLY
    const std::uint32_t y = Addr(yiaddr);
    std::memcpy(&packet[16], &y, 4);
    const unsigned char cookie[4] = {99, 130, 83, 99};
    std::memcpy(&packet[236], cookie, 4);
    const std::uint32_t s = Addr(server);
    const std::uint32_t t = htonl(lease_seconds);
    packet += std::string{53, 1, 5};  // message type ACK
    packet += '\0';                   // a pad
    packet += std::string{54, 4} + std::string(reinterpret_cast<const char*>(&s), 4);
    packet += std::string{51, 4} + std::string(reinterpret_cast<const char*>(&t), 4);
    packet += static_cast<char>(255);
    return packet;
}

const char* const kDhclientLeases = R"(default-duid "\000\001\000\001";
lease {
  interface "eth1";
  fixed-address 10.9.9.9;
  option dhcp-server-identifier 10.9.9.1;
  expire 2 2023/11/14 00:00:00;
}
lease {
  interface "eth0";
  fixed-address 192.168.1.50;
  option subnet-mask 255.255.255.0;
  option domain-name "corp.example; with a semicolon";  # quoted text may hold anything
  option dhcp-lease-time 3600;
  option dhcp-server-identifier 192.168.1.1;
  renew 2 2023/11/14 22:30:00;
  expire 2 2023/11/14 23:13:20;
}
lease {
  interface "eth0";
  fixed-address 192.168.1.51;
  option dhcp-lease-time 7200;
  option dhcp-server-identifier 192.168.1.2;
  expire epoch 1700007200; # Tue Nov 14 24:13:20 2023
}
)";

TEST(LeaseParsers, KeyValueLeaseRunsFromTheFileTime) {
    const auto lease = ParseKeyValueLease(
        "# This is private data. Do not parse.\nADDRESS=10.0.2.15\nNETMASK=255.255.255.0\n"
        "ROUTER=10.0.2.2\nSERVER_ADDRESS=10.0.2.2\nT1=43200\nT2=75600\nLIFETIME=86400\n",
        kWritten);
    ASSERT_TRUE(lease);
    EXPECT_EQ(lease->address, Addr("10.0.2.15"));
    EXPECT_EQ(lease->server, Addr("10.0.2.2"));
    EXPECT_EQ(lease->obtained, kWritten);
    EXPECT_EQ(lease->expires, kWritten + 86400);
    EXPECT_FALSE(ParseKeyValueLease("SERVER_ADDRESS=10.0.2.2\n", kWritten));
    const auto bare = ParseKeyValueLease("ADDRESS=10.0.2.15\n", kWritten);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->expires);
}

TEST(LeaseParsers, DhclientTakesTheLastBlockOfTheInterface) {
    const auto eth0 = ParseDhclientLeases(kDhclientLeases, "eth0");
    ASSERT_TRUE(eth0);
    EXPECT_EQ(eth0->address, Addr("192.168.1.51"));
    EXPECT_EQ(eth0->server, Addr("192.168.1.2"));
    EXPECT_EQ(eth0->expires, 1700007200);
    EXPECT_EQ(eth0->obtained, 1700007200 - 7200);

    const auto eth1 = ParseDhclientLeases(kDhclientLeases, "eth1");
    ASSERT_TRUE(eth1);
    EXPECT_EQ(eth1->expires, 1699920000);  // 2023/11/14 00:00:00 UTC
    EXPECT_FALSE(eth1->obtained);          // no lease time given
    EXPECT_FALSE(ParseDhclientLeases(kDhclientLeases, "wlan0"));
}

TEST(LeaseParsers, DhclientDateIsUtc) {
    const auto lease = ParseDhclientLeases(
        "lease { fixed-address 10.0.0.5; option dhcp-lease-time 3600;\n"
        "  expire 2 2023/11/14 23:13:20; }\n",
        "any");
    ASSERT_TRUE(lease);
    EXPECT_EQ(lease->expires, kWritten + 3600);
    EXPECT_EQ(lease->obtained, kWritten);
}

TEST(LeaseParsers, DhcpcdMessage) {
    const std::string packet = DhcpAck("172.16.0.20", "172.16.0.1", 600);
    const auto lease = ParseDhcpMessageLease(
        {reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size()}, kWritten);
    ASSERT_TRUE(lease);
    EXPECT_EQ(lease->address, Addr("172.16.0.20"));
    EXPECT_EQ(lease->server, Addr("172.16.0.1"));
    EXPECT_EQ(lease->obtained, kWritten);
    EXPECT_EQ(lease->expires, kWritten + 600);

    std::string no_cookie = packet;
    no_cookie[236] = 0;
    EXPECT_FALSE(ParseDhcpMessageLease(
        {reinterpret_cast<const std::uint8_t*>(no_cookie.data()), no_cookie.size()}, kWritten));
    // An option running past the end stops the walk without reading beyond the bytes.
    std::string cut = packet.substr(0, 240) + std::string{54, 4, 1};
    const auto partial = ParseDhcpMessageLease(
        {reinterpret_cast<const std::uint8_t*>(cut.data()), cut.size()}, kWritten);
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->server, 0u);
}

// Crafted numbers that do not fit a time: the lease keeps its address and server, and the times
// it cannot hold are left out instead of wrapping.
TEST(LeaseParsers, TimesThatDoNotFitAreLeftOut) {
    constexpr std::time_t kLatest = std::numeric_limits<std::time_t>::max();
    const struct {
        const char* what;
        std::optional<DhcpLease> lease;
        std::optional<std::time_t> obtained;
        std::optional<std::time_t> expires;
    } cases[] = {
        {"key-value: lifetime past the largest time",
         ParseKeyValueLease("ADDRESS=10.0.2.15\nLIFETIME=9223372036854775807\n", kWritten),
         std::nullopt, std::nullopt},
        {"key-value: negative lifetime",
         ParseKeyValueLease("ADDRESS=10.0.2.15\nLIFETIME=-5\n", kWritten), std::nullopt,
         std::nullopt},
        {"key-value: file written at the end of time",
         ParseKeyValueLease("ADDRESS=10.0.2.15\nLIFETIME=600\n", kLatest - 10), std::nullopt,
         std::nullopt},
        {"dhclient: lease time reaching before the earliest time",
         ParseDhclientLeases("lease { option dhcp-lease-time 9223372036854775807;\n"
                             "  expire epoch -9223372036854775807; }\n",
                             "eth0"),
         std::nullopt, -9223372036854775807},
        {"dhclient: negative lease time",
         ParseDhclientLeases("lease { option dhcp-lease-time -7200; expire epoch 1700007200; }",
                             "eth0"),
         std::nullopt, 1700007200},
        {"dhclient: epoch past what a time holds",
         ParseDhclientLeases(
             "lease { option dhcp-lease-time 60; expire epoch 99999999999999999999; }", "eth0"),
         std::nullopt, std::nullopt},
        {"dhclient: year past what a date holds",
         ParseDhclientLeases("lease { option dhcp-lease-time 60; expire 2 2147483647/11/14 "
                             "00:00:00; }",
                             "eth0"),
         std::nullopt, std::nullopt},
        {"dhclient: month out of range",
         ParseDhclientLeases("lease { expire 2 2023/13/14 00:00:00; }", "eth0"), std::nullopt,
         std::nullopt},
        {"dhclient: seconds of a huge number",
         ParseDhclientLeases("lease { expire 2 2023/11/14 00:00:99999999999; }", "eth0"),
         std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.lease) << c.what;
        EXPECT_EQ(c.lease->obtained, c.obtained) << c.what;
        EXPECT_EQ(c.lease->expires, c.expires) << c.what;
    }
    const std::string packet = DhcpAck("172.16.0.20", "172.16.0.1", 600);
    const auto late = ParseDhcpMessageLease(
        {reinterpret_cast<const std::uint8_t*>(packet.data()), packet.size()}, kLatest - 10);
    ASSERT_TRUE(late);
    EXPECT_EQ(late->server, Addr("172.16.0.1"));
    EXPECT_FALSE(late->obtained);
    EXPECT_FALSE(late->expires);
}

TEST(TimeOfStamp, AgeOfTheStampBeforeTheClock) {
    constexpr std::uint64_t kWrap = std::uint64_t{1} << 32;
    const struct {
        const char* what;
        std::uint32_t stamp;
        std::uint64_t uptime;
        std::optional<std::time_t> time;
    } cases[] = {
        {"ten minutes ago", static_cast<std::uint32_t>(kUptime - 60000), kUptime, kNow - 600},
        {"just now", static_cast<std::uint32_t>(kUptime), kUptime, kNow},
        {"half a second ahead: read a moment apart", static_cast<std::uint32_t>(kUptime + 50),
         kUptime, kNow},
        {"hundredths are cut to whole seconds", static_cast<std::uint32_t>(kUptime - 199), kUptime,
         kNow - 1},
        {"set before the stamp wrapped", static_cast<std::uint32_t>(kWrap - 1000), kWrap + 1000,
         kNow - 20},
        {"set a whole wrap and more ago", 5, kWrap + 1000, kNow - 9},
        {"ahead of the clock", 500000, 10000, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimeOfStamp(c.stamp, LeaseClock{kNow, c.uptime}), c.time) << c.what;
}

// An adapter record as GetAdaptersInfo has it before the DHCP fields, with junk in those fields
// so a field left unset shows.
iphlp::IP_ADAPTER_INFO Adapter(std::uint32_t index) {
    iphlp::IP_ADAPTER_INFO adapter;
    std::memset(&adapter, 0x7E, sizeof adapter);
    adapter.Next = nullptr;
    adapter.Index = index;
    adapter.DhcpServer.Next = nullptr;
    adapter.PrimaryWinsServer.Next = nullptr;
    adapter.SecondaryWinsServer.Next = nullptr;
    return adapter;
}

AddressLifetime Dynamic(const char* dotted, std::uint32_t valid) {
    return {Addr(dotted), true, valid, valid, std::nullopt};
}
AddressLifetime Static(const char* dotted) {
    AddressLifetime a;
    a.address = Addr(dotted);
    return a;
}

struct Expected {
    unsigned dhcp;
    const char* server;
    std::time_t obtained;
    std::time_t expires;
};

void ExpectDhcp(const iphlp::IP_ADAPTER_INFO& a, const Expected& e) {
    EXPECT_EQ(a.DhcpEnabled, e.dhcp);
    EXPECT_STREQ(a.DhcpServer.IpAddress.String, e.server);
    EXPECT_EQ(a.DhcpServer.Next, nullptr);
    EXPECT_EQ(a.LeaseObtained, e.obtained);
    EXPECT_EQ(a.LeaseExpires, e.expires);
    EXPECT_EQ(a.HaveWins, 0);
    EXPECT_STREQ(a.PrimaryWinsServer.IpAddress.String, "");
    EXPECT_STREQ(a.SecondaryWinsServer.IpAddress.String, "");
}

TEST(FillDhcpInfo, SystemdNetworkdLeaseByInterfaceIndex) {
    TempDir tree;
    tree.Write("/run/systemd/netif/leases/3",
               "ADDRESS=10.0.2.15\nSERVER_ADDRESS=10.0.2.2\nLIFETIME=86400\n", kWritten);
    auto adapter = Adapter(3);
    FillDhcpInfo(FsRoot(tree.path()), adapter, "ens3", {Dynamic("10.0.2.15", 85000)}, kClock);
    ExpectDhcp(adapter, {1, "10.0.2.2", kWritten, kWritten + 86400});
}

TEST(FillDhcpInfo, DhclientDatabaseOfTheInterface) {
    TempDir tree;
    tree.Write("/var/lib/dhcp/dhclient.eth0.leases", kDhclientLeases);
    tree.Write("/var/lib/dhcp/unrelated.txt", "lease { fixed-address 192.168.1.51; }");
    auto adapter = Adapter(2);
    FillDhcpInfo(FsRoot(tree.path()), adapter, "eth0", {Dynamic("192.168.1.51", 7000)}, kClock);
    ExpectDhcp(adapter, {1, "192.168.1.2", 1700007200 - 7200, 1700007200});
}

TEST(FillDhcpInfo, NetworkManagerFilesInEitherFormat) {
    TempDir tree;
    tree.Write("/var/lib/NetworkManager/internal-6c1a3f9e-0b7d-4c55-9d0e-1f2e3d4c5b6a-wlan0.lease",
               "ADDRESS=192.168.50.7\n", kWritten);
    tree.Write("/var/lib/NetworkManager/dhclient-0a1b2c3d-1111-2222-3333-444455556666-eth0.lease",
               kDhclientLeases);
    tree.Write("/var/lib/NetworkManager/NetworkManager.state", "[main]\n");

    auto wlan = Adapter(4);
    // The internal client writes only the address: the kernel's lifetime gives the expiry.
    FillDhcpInfo(FsRoot(tree.path()), wlan, "wlan0", {Dynamic("192.168.50.7", 1800)}, kClock);
    ExpectDhcp(wlan, {1, "", 0, kNow + 1800});

    auto eth = Adapter(2);
    FillDhcpInfo(FsRoot(tree.path()), eth, "eth0", {Dynamic("192.168.1.51", 7000)}, kClock);
    ExpectDhcp(eth, {1, "192.168.1.2", 1700007200 - 7200, 1700007200});
}

TEST(FillDhcpInfo, DhcpcdRawMessage) {
    TempDir tree;
    tree.Write("/var/lib/dhcpcd/eth0.lease", DhcpAck("172.16.0.20", "172.16.0.1", 600), kWritten);
    auto adapter = Adapter(2);
    FillDhcpInfo(FsRoot(tree.path()), adapter, "eth0", {Dynamic("172.16.0.20", 100)}, kClock);
    ExpectDhcp(adapter, {1, "172.16.0.1", kWritten, kWritten + 600});
}

TEST(FillDhcpInfo, DynamicAddressWithoutLeaseFileGivesExpiryFromItsLifetime) {
    TempDir tree;
    auto adapter = Adapter(5);
    FillDhcpInfo(FsRoot(tree.path()), adapter, "eth0",
                 {Static("10.1.1.1"), Dynamic("10.1.1.2", 3000)}, kClock);
    ExpectDhcp(adapter, {1, "", 0, kNow + 3000});
}

TEST(FillDhcpInfo, DynamicAddressWithoutLeaseFileWasObtainedWhenTheKernelStampedIt) {
    TempDir tree;
    auto adapter = Adapter(5);
    AddressLifetime address = Dynamic("10.1.1.2", 3000);
    address.stamp = static_cast<std::uint32_t>(kUptime - 60000);  // ten minutes ago
    FillDhcpInfo(FsRoot(tree.path()), adapter, "eth0", {address}, kClock);
    ExpectDhcp(adapter, {1, "", kNow - 600, kNow + 3000});

    // A lease file that names only the address takes both times from the kernel.
    tree.Write("/run/systemd/netif/leases/5", "ADDRESS=10.1.1.2\n", kWritten);
    auto listed = Adapter(5);
    FillDhcpInfo(FsRoot(tree.path()), listed, "eth0", {address}, kClock);
    ExpectDhcp(listed, {1, "", kNow - 600, kNow + 3000});
}

TEST(FillDhcpInfo, NoLeaseAndOnlyStaticAddressesMeansNoDhcp) {
    TempDir tree;
    auto adapter = Adapter(5);
    // A dynamic address that lives forever (no lifetime) is not a lease either.
    FillDhcpInfo(FsRoot(tree.path()), adapter, "eth0",
                 {Static("10.1.1.1"), Dynamic("10.1.1.3", 0xFFFFFFFFu)}, kClock);
    ExpectDhcp(adapter, {0, "", 0, 0});
}

TEST(FillDhcpInfo, LeaseForAnAddressTheInterfaceNoLongerHoldsIsIgnored) {
    TempDir tree;
    tree.Write("/var/lib/dhcp/dhclient.leases", kDhclientLeases);
    tree.Write("/run/systemd/netif/leases/2", "ADDRESS=10.0.2.15\nLIFETIME=86400\n", kWritten);
    auto adapter = Adapter(2);
    FillDhcpInfo(FsRoot(tree.path()), adapter, "eth0", {Static("192.168.1.200")}, kClock);
    ExpectDhcp(adapter, {0, "", 0, 0});
}

}  // namespace
}  // namespace vesmo::linux_iphlp
