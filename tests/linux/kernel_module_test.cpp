// The Linux module against the real kernel, in network namespaces made for the test: two
// namespaces joined by a veth pair, plus ifb links, addresses and default routes in the first.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "base/unique_fd.h"
#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "support/netns.h"

namespace vesmo {
namespace {

using namespace iphlp;
using base::UniqueFd;
using testsupport::NetworkNamespace;

struct Entry {
    GetIfEntryFn if_entry = nullptr;
    GetAdaptersInfoFn adapters_info = nullptr;
    VesmoGetIfCounterTableFn counter_table = nullptr;
    VesmoGetIfCountersFn if_counters = nullptr;
};

// One link as iproute2 reports it.
struct IpLink {
    std::uint32_t index = 0;
    std::string name;
    std::uint32_t mtu = 0;
    std::string mac;  // "02:00:00:00:00:0a"
};

std::vector<IpLink> IpLinks(const NetworkNamespace& ns) {
    // "3: veth-a@if2: <...> mtu 1400 qdisc ... \    link/ether 02:00:00:00:00:0a brd ..."
    static const std::regex line(R"((\d+): ([^:@ ]+)[^\n]* mtu (\d+) [^\n]*link/\S+ ([0-9a-f:]+))");
    std::vector<IpLink> links;
    std::string text = ns.IpOutput({"-o", "link", "show"}).output;
    for (std::sregex_iterator it(text.begin(), text.end(), line), end; it != end; ++it)
        links.push_back(IpLink{static_cast<std::uint32_t>(std::stoul((*it)[1])), (*it)[2],
                               static_cast<std::uint32_t>(std::stoul((*it)[3])), (*it)[4]});
    return links;
}

struct IpCounters {
    std::uint64_t rx_bytes = 0, rx_packets = 0, tx_bytes = 0, tx_packets = 0;
};

IpCounters IpStats(const NetworkNamespace& ns, const std::string& link) {
    std::string json = ns.IpOutput({"-s", "-j", "link", "show", "dev", link}).output;
    static const std::regex rx(R"re("rx":\{"bytes":(\d+),"packets":(\d+))re");
    static const std::regex tx(R"re("tx":\{"bytes":(\d+),"packets":(\d+))re");
    IpCounters c;
    std::smatch m;
    if (std::regex_search(json, m, rx)) {
        c.rx_bytes = std::stoull(m[1]);
        c.rx_packets = std::stoull(m[2]);
    }
    if (std::regex_search(json, m, tx)) {
        c.tx_bytes = std::stoull(m[1]);
        c.tx_packets = std::stoull(m[2]);
    }
    return c;
}

std::string MacText(const BYTE* bytes, std::uint32_t length) {
    std::string text;
    char pair[4];
    for (std::uint32_t i = 0; i < length; ++i) {
        std::snprintf(pair, sizeof pair, i == 0 ? "%02x" : ":%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// The adapter list read with the two-call convention; empty on failure (with a test failure).
std::vector<unsigned char> ReadAdapters(const Entry& api, DWORD* result) {
    ULONG size = 0;
    DWORD first = api.adapters_info(nullptr, &size);
    std::vector<unsigned char> buffer(size + 1);
    *result = first;
    if (first != ERROR_BUFFER_OVERFLOW) return {};
    ULONG too_small = size - 1;
    EXPECT_EQ(api.adapters_info(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &too_small),
              ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(too_small, size) << "a buffer one byte short is told the same size";
    *result = api.adapters_info(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    return buffer;
}

std::vector<std::string> Entries(const IP_ADDR_STRING& first, bool masks) {
    std::vector<std::string> out;
    for (const IP_ADDR_STRING* e = &first; e != nullptr; e = e->Next)
        out.push_back(std::string(e->IpAddress.String) +
                      (masks ? "/" + std::string(e->IpMask.String) : ""));
    return out;
}

class KernelModule : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (auto why = testsupport::WhyNoNamespaces()) {
            skip_reason_ = new std::string(*why);
            return;
        }
        module_ = new Module(ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll"));
        std::string why;
        auto a = NetworkNamespace::Create("a", &why);
        auto b = NetworkNamespace::Create("b", &why);
        if (!a || !b) {
            skip_reason_ = new std::string(why);
            return;
        }
        ns_a_ = new NetworkNamespace(std::move(*a));
        ns_b_ = new NetworkNamespace(std::move(*b));
        topology_ok_ = BuildTopology(*ns_a_, *ns_b_);
    }

    static void TearDownTestSuite() {
        // Deleting the namespaces removes every link made in them.
        delete ns_a_;
        delete ns_b_;
        delete module_;
        delete skip_reason_;
        ns_a_ = ns_b_ = nullptr;
        module_ = nullptr;
        skip_reason_ = nullptr;
    }

    static bool BuildTopology(const NetworkNamespace& a, const NetworkNamespace& b) {
        bool ok = true;
        // IPv6 off before the veth exists: no duplicate-address checks or router solicitations.
        for (const auto* ns : {&a, &b})
            ok &= ns->Exec({"sysctl", "-q", "-w", "net.ipv6.conf.all.disable_ipv6=1",
                            "net.ipv6.conf.default.disable_ipv6=1"});
        ok &= a.Ip({"link", "add", "veth-a", "address", "02:00:00:00:00:0a", "mtu", "1400", "type",
                    "veth", "peer", "name", "veth-b", "address", "02:00:00:00:00:0b", "mtu", "1400",
                    "netns", b.path()});
        ok &= a.Ip({"addr", "add", "10.77.0.1/24", "dev", "veth-a"});
        ok &= a.Ip({"addr", "add", "10.79.1.1/30", "dev", "veth-a"});
        ok &= b.Ip({"addr", "add", "10.77.0.2/24", "dev", "veth-b"});
        ok &= a.Ip({"link", "set", "veth-a", "up"});
        ok &= b.Ip({"link", "set", "veth-b", "up"});
        // Permanent neighbours: no ARP on the wire.
        ok &= a.Ip({"neigh", "add", "10.77.0.2", "lladdr", "02:00:00:00:00:0b", "dev", "veth-a",
                    "nud", "permanent"});
        ok &= b.Ip({"neigh", "add", "10.77.0.1", "lladdr", "02:00:00:00:00:0a", "dev", "veth-b",
                    "nud", "permanent"});
        ok &= a.Ip({"link", "add", "ifb-a", "type", "ifb"});
        ok &= a.Ip({"link", "set", "ifb-a", "alias", "test uplink", "up"});
        ok &= a.Ip({"addr", "add", "10.78.0.1/16", "dev", "ifb-a"});
        ok &= a.Ip({"link", "add", "ifb-b", "type", "ifb"});  // down, no address
        ok &= a.Ip({"route", "add", "default", "via", "10.77.0.2", "dev", "veth-a"});
        ok &= a.Ip({"route", "add", "default", "metric", "100", "nexthop", "via", "10.77.0.3",
                    "dev", "veth-a", "nexthop", "via", "10.78.0.2", "dev", "ifb-a"});
        ok &= a.Ip({"nexthop", "add", "id", "7", "via", "10.78.0.3", "dev", "ifb-a"});
        ok &= a.Ip({"route", "add", "default", "nhid", "7", "metric", "200"});
        // Not in the main table: not a gateway of the adapter.
        ok &=
            a.Ip({"route", "add", "default", "via", "10.77.0.9", "dev", "veth-a", "table", "100"});
        return ok;
    }

    void SetUp() override {
        if (skip_reason_ != nullptr) GTEST_SKIP() << *skip_reason_;
        ASSERT_TRUE(module_ != nullptr && *module_)
            << "the module did not load from " << VESMO_BIN_DIR;
        ASSERT_TRUE(topology_ok_) << "the test network could not be built";
        api_.if_entry = module_->Proc<GetIfEntryFn>(kGetIfEntry);
        api_.adapters_info = module_->Proc<GetAdaptersInfoFn>(kGetAdaptersInfo);
        api_.counter_table = module_->Proc<VesmoGetIfCounterTableFn>(kVesmoGetIfCounterTable);
        api_.if_counters = module_->Proc<VesmoGetIfCountersFn>(kVesmoGetIfCounters);
        ASSERT_TRUE(api_.if_entry && api_.adapters_info && api_.counter_table && api_.if_counters);
    }

    static std::uint32_t IndexOf(const NetworkNamespace& ns, const std::string& name) {
        for (const auto& l : IpLinks(ns))
            if (l.name == name) return l.index;
        ADD_FAILURE() << "no link " << name << " in " << ns.name();
        return 0;
    }

    Entry api_;
    static inline std::string* skip_reason_ = nullptr;
    static inline Module* module_ = nullptr;
    static inline NetworkNamespace* ns_a_ = nullptr;
    static inline NetworkNamespace* ns_b_ = nullptr;
    static inline bool topology_ok_ = false;
};

TEST_F(KernelModule, AdapterListIsTheNamespacesLinksWithoutLoopback) {
    std::vector<IpLink> expected;
    for (const auto& l : IpLinks(*ns_a_))
        if (l.name != "lo") expected.push_back(l);
    ASSERT_EQ(expected.size(), 3u);

    ns_a_->RunInside([&] {
        DWORD result = 0;
        auto buffer = ReadAdapters(api_, &result);
        ASSERT_EQ(result, NO_ERROR);
        std::vector<const IP_ADAPTER_INFO*> adapters;
        for (auto* a = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()); a; a = a->Next)
            adapters.push_back(a);
        ASSERT_EQ(adapters.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].name);
            EXPECT_EQ(adapters[i]->Index, expected[i].index);
            EXPECT_STREQ(adapters[i]->AdapterName, expected[i].name.c_str());
            EXPECT_EQ(MacText(adapters[i]->Address, adapters[i]->AddressLength), expected[i].mac);
            EXPECT_EQ(adapters[i]->Type, MIB_IF_TYPE_ETHERNET);
            // Every record and list entry lies inside the caller's buffer.
            const auto* begin = reinterpret_cast<const unsigned char*>(buffer.data());
            for (const IP_ADDR_STRING* e = adapters[i]->IpAddressList.Next; e; e = e->Next) {
                const auto* p = reinterpret_cast<const unsigned char*>(e);
                EXPECT_TRUE(p >= begin && p + sizeof *e <= begin + buffer.size());
            }
        }
        const auto& veth = *adapters[0];
        const auto& ifb_a = *adapters[1];
        const auto& ifb_b = *adapters[2];
        EXPECT_EQ(
            Entries(veth.IpAddressList, true),
            (std::vector<std::string>{"10.77.0.1/255.255.255.0", "10.79.1.1/255.255.255.252"}));
        EXPECT_EQ(Entries(ifb_a.IpAddressList, true),
                  (std::vector<std::string>{"10.78.0.1/255.255.0.0"}));
        EXPECT_EQ(Entries(ifb_b.IpAddressList, true),
                  (std::vector<std::string>{"0.0.0.0/0.0.0.0"}));
        auto sorted = [](std::vector<std::string> v) {
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(sorted(Entries(veth.GatewayList, false)),
                  (std::vector<std::string>{"10.77.0.2", "10.77.0.3"}));
        EXPECT_EQ(sorted(Entries(ifb_a.GatewayList, false)),
                  (std::vector<std::string>{"10.78.0.2", "10.78.0.3"}));
        EXPECT_EQ(Entries(ifb_b.GatewayList, false), (std::vector<std::string>{""}));
        EXPECT_STREQ(veth.Description, "veth-a (veth)");
        EXPECT_STREQ(ifb_a.Description, "test uplink");
        EXPECT_STREQ(ifb_b.Description, "ifb-b (ifb)");
        EXPECT_EQ(veth.DhcpEnabled, 0u);
        EXPECT_EQ(veth.HaveWins, 0);
    });
}

TEST_F(KernelModule, IfEntryDescribesTheLinks) {
    std::uint32_t veth = IndexOf(*ns_a_, "veth-a");
    std::uint32_t ifb_b = IndexOf(*ns_a_, "ifb-b");
    ns_a_->RunInside([&] {
        MIB_IFROW row{};
        row.dwIndex = veth;
        ASSERT_EQ(api_.if_entry(&row), NO_ERROR);
        EXPECT_EQ(row.dwIndex, veth);
        EXPECT_EQ(row.dwType, MIB_IF_TYPE_ETHERNET);
        EXPECT_EQ(row.dwMtu, 1400u);
        EXPECT_EQ(row.dwAdminStatus, 1u);
        EXPECT_EQ(row.dwOperStatus, MIB_IF_OPER_STATUS_OPERATIONAL);
        EXPECT_EQ(row.dwCounterBits, 64u);
        // veth reports 10000 Mbit/s: beyond 32 bits.
        EXPECT_EQ(row.qwSpeed, 10000000000ull);
        EXPECT_EQ(row.dwSpeed, 0xFFFFFFFFu);
        EXPECT_EQ(MacText(row.bPhysAddr, row.dwPhysAddrLen), "02:00:00:00:00:0a");
        EXPECT_STREQ(reinterpret_cast<const char*>(row.bDescr), "veth-a (veth)");
        EXPECT_EQ(std::wstring(row.wszName), L"veth-a");

        MIB_IFROW down{};
        down.dwIndex = ifb_b;
        ASSERT_EQ(api_.if_entry(&down), NO_ERROR);
        EXPECT_EQ(down.dwAdminStatus, 0u);
        EXPECT_EQ(down.dwOperStatus, MIB_IF_OPER_STATUS_NON_OPERATIONAL);
        EXPECT_EQ(down.qwSpeed, 0u);  // ifb knows no speed

        MIB_IFROW lo{};
        lo.dwIndex = 1;
        ASSERT_EQ(api_.if_entry(&lo), NO_ERROR);
        EXPECT_EQ(lo.dwType, MIB_IF_TYPE_LOOPBACK);
    });
}

TEST_F(KernelModule, AnUnknownIndexFails) {
    ns_a_->RunInside([&] {
        for (DWORD index : {0u, 9999u, 0x80000001u}) {
            MIB_IFROW row{};
            row.dwIndex = index;
            EXPECT_NE(api_.if_entry(&row), NO_ERROR) << index;
        }
        EXPECT_NE(api_.if_entry(nullptr), NO_ERROR);
    });
}

TEST_F(KernelModule, ANamespaceWithOnlyLoopbackHasNoAdapters) {
    std::string why;
    auto empty = NetworkNamespace::Create("empty", &why);
    ASSERT_TRUE(empty) << why;
    empty->RunInside([&] {
        ULONG size = 0;
        EXPECT_EQ(api_.adapters_info(nullptr, &size), ERROR_NO_DATA);
        EXPECT_EQ(api_.adapters_info(nullptr, nullptr), ERROR_INVALID_PARAMETER);
    });
}

std::map<DWORD, VESMO_IFCOUNTERS> ReadCounterTable(const Entry& api) {
    std::map<DWORD, VESMO_IFCOUNTERS> rows;
    ULONG size = 0;
    EXPECT_EQ(api.counter_table(nullptr, &size), ERROR_INSUFFICIENT_BUFFER);
    std::vector<std::uint64_t> storage(size / 8 + 1);
    auto* table = reinterpret_cast<VESMO_IFCOUNTERTABLE*>(storage.data());
    ULONG short_size = size - 1;
    EXPECT_EQ(api.counter_table(table, &short_size), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(short_size, size);
    EXPECT_EQ(api.counter_table(table, &size), NO_ERROR);
    for (DWORD i = 0; i < table->dwNumEntries; ++i) rows[table->table[i].dwIndex] = table->table[i];
    return rows;
}

TEST_F(KernelModule, CounterTableHoldsEveryLinkAndMatchesIfEntry) {
    std::vector<IpLink> links = IpLinks(*ns_a_);
    ns_a_->RunInside([&] {
        auto rows = ReadCounterTable(api_);
        ASSERT_EQ(rows.size(), links.size());
        for (const auto& link : links) {
            SCOPED_TRACE(link.name);
            ASSERT_EQ(rows.count(link.index), 1u);
            MIB_IFROW row{};
            row.dwIndex = link.index;
            ASSERT_EQ(api_.if_entry(&row), NO_ERROR);
            EXPECT_EQ(rows[link.index].dwCounterBits, 64u);
            EXPECT_EQ(rows[link.index].qwInOctets, row.qwInOctets);
            EXPECT_EQ(rows[link.index].qwOutOctets, row.qwOutOctets);
        }
    });
}

// Sends count datagrams of payload bytes from 10.77.0.1 to 10.77.0.2 on a port that B listens
// on without reading (so no ICMP comes back).
void SendKnownTraffic(const NetworkNamespace& a, const NetworkNamespace& b, int count,
                      std::size_t payload) {
    UniqueFd receiver;
    b.RunInside([&] {
        receiver = UniqueFd(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(40000);
        inet_pton(AF_INET, "10.77.0.2", &at.sin_addr);
        int big = 4 << 20;
        setsockopt(receiver.get(), SOL_SOCKET, SO_RCVBUFFORCE, &big, sizeof big);
        ASSERT_EQ(bind(receiver.get(), reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    });
    a.RunInside([&] {
        UniqueFd sender(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(40000);
        inet_pton(AF_INET, "10.77.0.2", &to.sin_addr);
        std::vector<char> data(payload, 'v');
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(sendto(sender.get(), data.data(), data.size(), 0,
                             reinterpret_cast<sockaddr*>(&to), sizeof to),
                      static_cast<ssize_t>(data.size()));
    });
}

MIB_IFROW Row(const Entry& api, const NetworkNamespace& ns, DWORD index) {
    MIB_IFROW row{};
    row.dwIndex = index;
    ns.RunInside([&] { EXPECT_EQ(api.if_entry(&row), NO_ERROR); });
    return row;
}

TEST_F(KernelModule, OneLinksCountersFollowTheThreadFromNamespaceToNamespace) {
    const std::uint32_t veth_a = IndexOf(*ns_a_, "veth-a");
    const std::uint32_t veth_b = IndexOf(*ns_b_, "veth-b");
    const std::size_t links_a = IpLinks(*ns_a_).size();
    const std::size_t links_b = IpLinks(*ns_b_).size();
    ASSERT_NE(links_a, links_b);
    SendKnownTraffic(*ns_a_, *ns_b_, 20, 500);
    // Both counter reads of the namespace the thread is in: A sent the datagrams, B received them.
    auto expect_counters_of = [&](const NetworkNamespace& ns) {
        SCOPED_TRACE(ns.name());
        const bool in_a = &ns == ns_a_;
        const auto table = ReadCounterTable(api_);
        EXPECT_EQ(table.size(), in_a ? links_a : links_b);
        VESMO_IFCOUNTERS row{};
        row.dwIndex = in_a ? veth_a : veth_b;
        ASSERT_EQ(api_.if_counters(&row), NO_ERROR);
        ASSERT_EQ(table.count(row.dwIndex), 1u);
        const VESMO_IFCOUNTERS& listed = table.at(row.dwIndex);
        EXPECT_EQ(row.dwCounterBits, 64u);
        EXPECT_EQ(row.qwInOctets, listed.qwInOctets);
        EXPECT_EQ(row.qwOutOctets, listed.qwOutOctets);
        EXPECT_GT(in_a ? row.qwOutOctets : row.qwInOctets, 20u * 500);
        VESMO_IFCOUNTERS none{};
        none.dwIndex = 0x7FFFF000u;
        EXPECT_EQ(api_.if_counters(&none), ERROR_NOT_FOUND);
        EXPECT_EQ(api_.if_counters(nullptr), ERROR_INVALID_PARAMETER);
    };
    // One thread, so the socket the module keeps for it must follow it into B, and back out of B
    // into A when the inner guard goes.
    std::thread worker([&] {
        auto in_a = ns_a_->EnterOnThisThread();
        ASSERT_TRUE(in_a.has_value());
        expect_counters_of(*ns_a_);
        {
            auto in_b = ns_b_->EnterOnThisThread();
            ASSERT_TRUE(in_b.has_value());
            expect_counters_of(*ns_b_);
        }
        expect_counters_of(*ns_a_);
    });
    worker.join();
}

TEST_F(KernelModule, LinkChangesCountTheThreadsNamespaceOnly) {
    const auto changes_of = module_->Proc<VesmoGetLinkChangesFn>(kVesmoGetLinkChanges);
    ASSERT_NE(changes_of, nullptr);
    std::string why;
    auto c = NetworkNamespace::Create("c", &why);
    ASSERT_TRUE(c) << why;
    // The other namespace holds loopback alone: the suite's veth pair may still be settling (its
    // carrier comes up late under load), and each of its changes would be told too.
    auto quiet = NetworkNamespace::Create("quiet", &why);
    ASSERT_TRUE(quiet) << why;
    const auto now = [&] {
        ULONG64 changes = 0;
        EXPECT_EQ(changes_of(&changes), NO_ERROR);
        return changes;
    };
    std::thread worker([&] {
        auto in_c = c->EnterOnThisThread();
        ASSERT_TRUE(in_c.has_value());
        const ULONG64 start = now();
        EXPECT_EQ(now(), start);  // nothing happened
        ASSERT_TRUE(c->Ip({"link", "add", "ifb-c", "type", "ifb"}));
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (now() == start) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the new link was not told";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        const ULONG64 added = now();
        EXPECT_EQ(now(), added);
        {
            // In another namespace the count moves once (its links are others), and the links
            // of the first are not told there.
            auto in_quiet = quiet->EnterOnThisThread();
            ASSERT_TRUE(in_quiet.has_value());
            const ULONG64 moved = now();
            EXPECT_NE(moved, added);
            ASSERT_TRUE(c->Ip({"link", "del", "ifb-c"}));
            EXPECT_TRUE(c->Ip({"link", "add", "ifb-d", "type", "ifb"}));
            EXPECT_EQ(now(), moved);
        }
        EXPECT_EQ(changes_of(nullptr), ERROR_INVALID_PARAMETER);
    });
    worker.join();
}

TEST_F(KernelModule, CountersGrowAsTheKernelCountsKnownTraffic) {
    std::uint32_t veth_a = IndexOf(*ns_a_, "veth-a");
    std::uint32_t veth_b = IndexOf(*ns_b_, "veth-b");
    MIB_IFROW a_before = Row(api_, *ns_a_, veth_a);
    MIB_IFROW b_before = Row(api_, *ns_b_, veth_b);
    IpCounters ip_a_before = IpStats(*ns_a_, "veth-a");

    constexpr int kDatagrams = 200;
    constexpr std::size_t kPayload = 1000;
    SendKnownTraffic(*ns_a_, *ns_b_, kDatagrams, kPayload);
    // Ethernet 14 + IPv4 20 + UDP 8 on top of each payload.
    constexpr std::uint64_t kBytes = kDatagrams * (kPayload + 42);

    // The receiving side counts in its softirq: wait until it has seen everything.
    IpCounters ip_b;
    for (int i = 0; i < 200; ++i) {
        ip_b = IpStats(*ns_b_, "veth-b");
        if (ip_b.rx_packets >= b_before.qwInUcastPkts + b_before.qwInNUcastPkts + kDatagrams) break;
        usleep(10000);
    }
    MIB_IFROW a_after = Row(api_, *ns_a_, veth_a);
    MIB_IFROW b_after = Row(api_, *ns_b_, veth_b);
    IpCounters ip_a = IpStats(*ns_a_, "veth-a");

    EXPECT_EQ(a_after.qwOutOctets - a_before.qwOutOctets, kBytes);
    EXPECT_EQ(a_after.qwOutUcastPkts - a_before.qwOutUcastPkts,
              static_cast<std::uint64_t>(kDatagrams));
    EXPECT_EQ(b_after.qwInOctets - b_before.qwInOctets, kBytes);
    EXPECT_EQ(b_after.qwInUcastPkts - b_before.qwInUcastPkts,
              static_cast<std::uint64_t>(kDatagrams));
    EXPECT_EQ(a_after.qwOutOctets - a_before.qwOutOctets, ip_a.tx_bytes - ip_a_before.tx_bytes);
    // Nothing else crossed the link, so the module's values are iproute2's.
    EXPECT_EQ(a_after.qwOutOctets, ip_a.tx_bytes);
    EXPECT_EQ(a_after.qwOutUcastPkts, ip_a.tx_packets);
    EXPECT_EQ(b_after.qwInOctets, ip_b.rx_bytes);
    EXPECT_EQ(b_after.dwInOctets, static_cast<DWORD>(ip_b.rx_bytes));
    EXPECT_EQ(a_after.qwInOctets, a_before.qwInOctets) << "nothing came back";

    ns_b_->RunInside([&] {
        auto rows = ReadCounterTable(api_);
        EXPECT_EQ(rows[veth_b].qwInOctets, b_after.qwInOctets);
    });
}

}  // namespace
}  // namespace vesmo
