// Machine-wide parameters: resolver configuration, hosts file, routing switch, record layout.
#include "platform/linux/network_params.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/network_params_source.h"
#include "platform/linux/resolv_conf.h"
#include "support/temp_dir.h"

namespace vesmo::linux_iphlp {
namespace {

using testsupport::TempDir;

struct ResolvCase {
    const char* name;
    const char* text;
    std::optional<std::string> domain;
    std::vector<std::string> ipv4_servers;
};

class ResolvConfCases : public ::testing::TestWithParam<ResolvCase> {};

TEST_P(ResolvConfCases, DomainAndServers) {
    const ResolvCase& c = GetParam();
    const ResolverConfig config = ParseResolvConf(c.text);
    EXPECT_EQ(config.domain, c.domain);
    EXPECT_EQ(Ipv4Nameservers(config), c.ipv4_servers);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ResolvConfCases,
    ::testing::Values(
        ResolvCase{"TwoServersAndSearch",
                   "# comment\nsearch corp.example lab.example\nnameserver 192.0.2.1\n"
                   "nameserver\t198.51.100.7 \n",
                   "corp.example",
                   {"192.0.2.1", "198.51.100.7"}},
        ResolvCase{"LaterDomainLineWins", "search a.example\ndomain b.example.\n", "b.example", {}},
        ResolvCase{"SearchDotNamesNone", "domain a.example\nsearch .\n", std::nullopt, {}},
        ResolvCase{"CommentsAndOtherFamilies",
                   "; nameserver 10.9.9.9\n#nameserver 10.8.8.8\nnameserver ::1\n"
                   "nameserver fe80::1%eth0\nnameserver 10.1\noptions rotate\n",
                   std::nullopt,
                   {"10.0.0.1"}},
        ResolvCase{"CrLfLines",
                   "nameserver 192.0.2.9\r\nsearch x.example\r\n",
                   "x.example",
                   {"192.0.2.9"}},
        ResolvCase{"Empty", "", std::nullopt, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ResolvConf, OnlyTheStubCountsAsStub) {
    EXPECT_TRUE(NamesOnlyResolvedStub(ParseResolvConf("nameserver 127.0.0.53\n")));
    EXPECT_FALSE(
        NamesOnlyResolvedStub(ParseResolvConf("nameserver 127.0.0.53\nnameserver 10.0.0.1\n")));
    EXPECT_FALSE(NamesOnlyResolvedStub(ParseResolvConf("search x\n")));
}

TEST(HostsFile, CanonicalNameIsTheFirstNameOfTheLineThatListsTheHost) {
    const char* hosts =
        "127.0.0.1 localhost\n"
        "# 10.0.0.9 vm.wrong.example vm\n"
        "10.0.0.5\tvm.corp.example  VM # the box\n"
        "10.0.0.6 vm.other.example vm\n";
    EXPECT_EQ(CanonicalNameFromHosts(hosts, "vm"), "vm.corp.example");
    EXPECT_EQ(CanonicalNameFromHosts(hosts, "nothere"), std::nullopt);
    EXPECT_EQ(DomainOfName("vm.corp.example"), "corp.example");
    EXPECT_EQ(DomainOfName("vm.corp.example."), "corp.example");
    EXPECT_EQ(DomainOfName("vm"), "");
}

TEST(IpForward, NonZeroNumberMeansOn) {
    EXPECT_TRUE(ParseIpForward("1\n"));
    EXPECT_FALSE(ParseIpForward("0\n"));
    EXPECT_FALSE(ParseIpForward(""));
    EXPECT_FALSE(ParseIpForward("x"));
}

TEST(ReadNetworkParams, TwoServersDomainAndRoutingFromTheTree) {
    TempDir tree;
    tree.Write("/etc/resolv.conf",
               "domain corp.example\nnameserver 192.0.2.1\nnameserver 192.0.2.2\n");
    tree.Write("/proc/sys/net/ipv4/ip_forward", "1\n");
    const NetworkParams params = ReadNetworkParams(FsRoot(tree.path()), "box");
    EXPECT_EQ(params.host_name, "box");
    EXPECT_EQ(params.domain_name, "corp.example");
    EXPECT_EQ(params.dns_servers, (std::vector<std::string>{"192.0.2.1", "192.0.2.2"}));
    EXPECT_TRUE(params.ip_routing);
}

TEST(ReadNetworkParams, ResolvedStubLeadsToTheUpstreamServers) {
    TempDir tree;
    tree.Write("/etc/resolv.conf", "nameserver 127.0.0.53\noptions edns0 trust-ad\n");
    tree.Write("/run/systemd/resolve/resolv.conf",
               "nameserver 203.0.113.10\nnameserver 203.0.113.11\nsearch home.example\n");
    tree.Write("/proc/sys/net/ipv4/ip_forward", "0\n");
    const NetworkParams params = ReadNetworkParams(FsRoot(tree.path()), "box");
    EXPECT_EQ(params.dns_servers, (std::vector<std::string>{"203.0.113.10", "203.0.113.11"}));
    EXPECT_EQ(params.domain_name, "home.example");
    EXPECT_FALSE(params.ip_routing);
}

TEST(ReadNetworkParams, StubWithoutUpstreamFileStaysTheStub) {
    TempDir tree;
    tree.Write("/etc/resolv.conf", "nameserver 127.0.0.53\n");
    EXPECT_EQ(ReadNetworkParams(FsRoot(tree.path()), "box").dns_servers,
              (std::vector<std::string>{"127.0.0.53"}));
}

TEST(ReadNetworkParams, DomainFallsBackToTheHostsFileThenToNothing) {
    TempDir tree;
    tree.Write("/etc/resolv.conf", "nameserver 192.0.2.1\n");
    tree.Write("/etc/hosts", "127.0.1.1 box.lan.example box\n");
    EXPECT_EQ(ReadNetworkParams(FsRoot(tree.path()), "box").domain_name, "lan.example");
    EXPECT_EQ(ReadNetworkParams(FsRoot(tree.path()), "other").domain_name, "");
    EXPECT_EQ(ReadNetworkParams(FsRoot(tree.path()), "full.name.example").domain_name,
              "name.example");
}

TEST(ReadNetworkParams, EmptyTreeGivesNoServersNoDomainNoRouting) {
    TempDir tree;
    const NetworkParams params = ReadNetworkParams(FsRoot(tree.path()), "box");
    EXPECT_TRUE(params.dns_servers.empty());
    EXPECT_EQ(params.domain_name, "");
    EXPECT_FALSE(params.ip_routing);
}

// Follows the chain as the dialog does.
std::vector<std::string> ChainTexts(const iphlp::IP_ADDR_STRING* entry) {
    std::vector<std::string> texts;
    for (; entry != nullptr; entry = entry->Next) texts.emplace_back(entry->IpAddress.String);
    return texts;
}

TEST(WriteFixedInfo, TwoCallConventionAndChainInsideTheBuffer) {
    NetworkParams params;
    params.host_name = "box";
    params.domain_name = "corp.example";
    params.dns_servers = {"192.0.2.1", "192.0.2.2", "192.0.2.3"};
    params.ip_routing = true;

    iphlp::ULONG size = 0;
    ASSERT_EQ(WriteFixedInfo(params, nullptr, &size), iphlp::ERROR_BUFFER_OVERFLOW);
    ASSERT_EQ(size, sizeof(iphlp::FIXED_INFO) + 2 * sizeof(iphlp::IP_ADDR_STRING));
    iphlp::ULONG small = size - 1;
    std::vector<std::byte> buffer(size, std::byte{0x5A});
    auto* info = reinterpret_cast<iphlp::FIXED_INFO*>(buffer.data());
    EXPECT_EQ(WriteFixedInfo(params, info, &small), iphlp::ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(small, size);
    ASSERT_EQ(WriteFixedInfo(params, info, &size), iphlp::NO_ERROR);

    EXPECT_STREQ(info->HostName, "box");
    EXPECT_STREQ(info->DomainName, "corp.example");
    EXPECT_EQ(ChainTexts(&info->DnsServerList), params.dns_servers);
    EXPECT_EQ(info->CurrentDnsServer, &info->DnsServerList);
    for (auto* e = &info->DnsServerList; e != nullptr; e = e->Next) {
        const auto* at = reinterpret_cast<const std::byte*>(e);
        EXPECT_TRUE(at >= buffer.data() && at + sizeof *e <= buffer.data() + buffer.size());
    }
    EXPECT_EQ(info->NodeType, 0u);
    EXPECT_STREQ(info->ScopeId, "");
    EXPECT_EQ(info->EnableRouting, 1u);
    EXPECT_EQ(info->EnableProxy, 0u);
    EXPECT_EQ(info->EnableDns, 0u);
    EXPECT_EQ(WriteFixedInfo(params, info, nullptr), iphlp::ERROR_INVALID_PARAMETER);
}

TEST(WriteFixedInfo, NoServerLeavesOneEmptyEntryAndNoCurrentServer) {
    NetworkParams params;
    params.host_name = std::string(200, 'h');  // longer than the field: cut, still terminated
    iphlp::ULONG size = 0;
    WriteFixedInfo(params, nullptr, &size);
    EXPECT_EQ(size, sizeof(iphlp::FIXED_INFO));
    std::vector<std::byte> buffer(size);
    auto* info = reinterpret_cast<iphlp::FIXED_INFO*>(buffer.data());
    ASSERT_EQ(WriteFixedInfo(params, info, &size), iphlp::NO_ERROR);
    EXPECT_EQ(ChainTexts(&info->DnsServerList), (std::vector<std::string>{""}));
    EXPECT_EQ(info->CurrentDnsServer, nullptr);
    EXPECT_EQ(std::strlen(info->HostName), static_cast<std::size_t>(iphlp::MAX_HOSTNAME_LEN));
}

}  // namespace
}  // namespace vesmo::linux_iphlp
