// The IPv6 TCP table against the real kernel, inside a network namespace the test makes with IPv6
// addresses on loopback: sockets in known states, compared with what `ss -tan -6` lists there.
// The outer test creates the namespace and runs this program again inside it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "base/unique_fd.h"
#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "platform/linux/fs_root.h"
#include "platform/linux/tcp_source.h"
#include "platform/linux/tcp_table.h"
#include "support/netns.h"
#include "support/ss_listing.h"

namespace vesmo::linux_iphlp {
namespace {

using base::UniqueFd;

constexpr const char* kInsideVariable = "VESMO_TEST_INSIDE_NETNS6";
constexpr const char* kAddress = "fd00:77::1";
constexpr const char* kOtherAddress = "fd00:77::2";

bool Inside() { return std::getenv(kInsideVariable) != nullptr; }

TEST(Tcp6TableKernel, MatchesSsInsideANamespaceWithIpv6Addresses) {
    if (Inside()) GTEST_SKIP() << "inside the namespace: the Inside6 tests run instead";
    if (const auto why = testsupport::WhyNoNamespaces()) GTEST_SKIP() << *why;
    std::string why_not;
    const auto ns = testsupport::NetworkNamespace::Create("tcp6", &why_not);
    ASSERT_TRUE(ns) << why_not;
    ASSERT_TRUE(ns->Exec({"sysctl", "-q", "-w", "net.ipv6.conf.all.disable_ipv6=0",
                          "net.ipv6.conf.lo.disable_ipv6=0"}));
    ASSERT_TRUE(ns->Ip({"link", "set", "lo", "up"}));
    for (const char* address : {kAddress, kOtherAddress})
        ASSERT_TRUE(ns->Ip({"addr", "add", std::string(address) + "/128", "dev", "lo", "nodad"}));
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const testsupport::CommandResult inner = testsupport::RunCommand(
        ns->Inside({"env", std::string(kInsideVariable) + "=1", exe, "--gtest_filter=Inside6*"}));
    EXPECT_EQ(inner.status, 0) << "the checks inside the namespace failed:\n" << inner.output;
}

using Bytes16 = std::array<unsigned char, 16>;
// state, local address, port, remote address, port (ports as numbers)
using Row6 = std::tuple<unsigned, Bytes16, unsigned, Bytes16, unsigned>;

unsigned PortOfField(iphlp::DWORD field) {
    unsigned char b[4];
    std::memcpy(b, &field, 4);
    return b[0] * 256u + b[1];
}

Bytes16 BytesOf(const iphlp::IN6_ADDR& a) {
    Bytes16 b;
    std::memcpy(b.data(), a.Byte, 16);
    return b;
}

Bytes16 Parse6(const std::string& text) {
    Bytes16 b{};
    if (text != "*") inet_pton(AF_INET6, text.c_str(), b.data());
    return b;
}

Row6 RowOf(const iphlp::MIB_TCP6ROW& r) {
    return {r.State, BytesOf(r.LocalAddr), PortOfField(r.dwLocalPort), BytesOf(r.RemoteAddr),
            PortOfField(r.dwRemotePort)};
}

std::vector<Row6> Sorted(const std::vector<iphlp::MIB_TCP6ROW>& rows) {
    std::vector<Row6> out;
    for (const auto& r : rows) out.push_back(RowOf(r));
    std::sort(out.begin(), out.end());
    return out;
}

// "[fd00:77::1]:8080", "[::ffff:127.0.0.1]:40000", "[fe80::1]%lo:22", "*:22", "[::]:*".
std::pair<Bytes16, unsigned> Endpoint(const std::string& text) {
    const auto colon = text.rfind(':');
    std::string addr = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    if (const auto percent = addr.find('%'); percent != std::string::npos) addr.resize(percent);
    if (addr.size() >= 2 && addr.front() == '[') addr = addr.substr(1, addr.size() - 2);
    return {Parse6(addr), port == "*" ? 0u : static_cast<unsigned>(std::stoul(port))};
}

std::vector<Row6> SsRows() {
    std::vector<Row6> rows;
    for (const testsupport::SsSocket& s : testsupport::ListTcpSockets("-6")) {
        const auto l = Endpoint(s.local);
        const auto r = Endpoint(s.remote);
        rows.emplace_back(s.state, l.first, l.second, r.first, r.second);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

sockaddr_in6 Address6(const char* text, unsigned port = 0) {
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET6, text, &sa.sin6_addr);
    return sa;
}

UniqueFd Listener6(const char* addr, bool v6_only) {
    UniqueFd fd(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const int only = v6_only ? 1 : 0;
    ::setsockopt(fd.get(), IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
    sockaddr_in6 sa = Address6(addr);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return {};
    if (::listen(fd.get(), 16) != 0) return {};
    return fd;
}

unsigned PortOf(int fd) {
    sockaddr_in6 sa{};
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return ntohs(sa.sin6_port);
}

UniqueFd Connect6(const char* from, const char* to, unsigned port) {
    UniqueFd fd(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in6 local = Address6(from);
    sockaddr_in6 remote = Address6(to, port);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) return {};
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) return {};
    return fd;
}

// An IPv4 client of the dual-stack listener: the kernel lists it as ::ffff:127.0.0.1.
UniqueFd Connect4(unsigned port) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return {};
    return fd;
}

std::vector<iphlp::MIB_TCP6ROW> ModuleTable6(const char* source) {
    if (source != nullptr) {
        ::setenv("VESMO_IPHLP_TCP_SOURCE", source, 1);
    } else {
        ::unsetenv("VESMO_IPHLP_TCP_SOURCE");
    }
    iphlp::Module module(iphlp::ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll"));
    auto get = module.Proc<iphlp::GetTcp6TableFn>(iphlp::kGetTcp6Table);
    std::vector<iphlp::MIB_TCP6ROW> rows;
    if (get != nullptr) {
        iphlp::ULONG size = 0;
        EXPECT_EQ(get(nullptr, &size, 1), iphlp::ERROR_INSUFFICIENT_BUFFER);
        std::vector<std::byte> buffer(size);
        auto* table = reinterpret_cast<iphlp::MIB_TCP6TABLE*>(buffer.data());
        EXPECT_EQ(get(table, &size, 1), iphlp::NO_ERROR);
        rows.assign(table->table, table->table + table->dwNumEntries);
    }
    ::unsetenv("VESMO_IPHLP_TCP_SOURCE");
    return rows;
}

class Inside6 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Inside()) GTEST_SKIP() << "runs only inside the namespace the outer test makes";
        listener_ = Listener6(kAddress, true);
        any_ = Listener6("::", false);
        ASSERT_TRUE(listener_ && any_);
        client_ = Connect6(kOtherAddress, kAddress, PortOf(listener_.get()));
        ASSERT_TRUE(client_);
        server_ = UniqueFd(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        v4_client_ = Connect4(PortOf(any_.get()));
        ASSERT_TRUE(server_ && v4_client_);
        v4_server_ = UniqueFd(::accept4(any_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        // TIME_WAIT: the client closes first, then the server.
        UniqueFd client = Connect6(kAddress, kAddress, PortOf(any_.get()));
        UniqueFd server(::accept4(any_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        ASSERT_TRUE(client && server);
        time_wait_port_ = PortOf(client.get());
        client.reset();
        char byte;
        ASSERT_EQ(::read(server.get(), &byte, 1), 0);
        server.reset();
        // The last ACKs on loopback: wait until the state shows.
        for (int i = 0; i < 200 && !HasState(Sorted(*ReadTcp6Rows(FsRoot(), TcpSource::kAuto)),
                                             time_wait_port_, iphlp::MIB_TCP_STATE_TIME_WAIT);
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    static bool HasState(const std::vector<Row6>& rows, unsigned local_port, unsigned state) {
        return std::any_of(rows.begin(), rows.end(), [&](const Row6& r) {
            return std::get<2>(r) == local_port && std::get<0>(r) == state;
        });
    }

    UniqueFd listener_, any_, client_, server_, v4_client_, v4_server_;
    unsigned time_wait_port_ = 0;
};

TEST_F(Inside6, BothSourcesGiveTheRowsSsLists) {
    const auto ours = Sorted(ModuleTable6(nullptr));
    EXPECT_EQ(ours, SsRows());
    EXPECT_EQ(Sorted(ModuleTable6("proc")), ours);
    const Bytes16 a = Parse6(kAddress), b = Parse6(kOtherAddress), none{};
    const unsigned lport = PortOf(listener_.get()), cport = PortOf(client_.get());
    for (const Row6& expected :
         {Row6{2, a, lport, none, 0}, Row6{2, none, PortOf(any_.get()), none, 0},
          Row6{5, b, cport, a, lport}, Row6{5, a, lport, b, cport}})
        EXPECT_TRUE(std::binary_search(ours.begin(), ours.end(), expected));
    EXPECT_TRUE(HasState(ours, time_wait_port_, iphlp::MIB_TCP_STATE_TIME_WAIT));
    // The IPv4 client of the dual-stack listener: its accepted end is an IPv6 row.
    const Bytes16 mapped = Parse6("::ffff:127.0.0.1");
    EXPECT_TRUE(std::any_of(ours.begin(), ours.end(), [&](const Row6& r) {
        return std::get<1>(r) == mapped && std::get<3>(r) == mapped &&
               std::get<4>(r) == PortOf(v4_client_.get());
    }));
}

TEST_F(Inside6, TheTableIsSortedOnTheEndpointsAndGetTcpTableHasNoIpv6Row) {
    std::vector<Row6> rows;
    for (const auto& r : ModuleTable6(nullptr)) rows.push_back(RowOf(r));
    ASSERT_GE(rows.size(), 6u);
    auto key = [](const Row6& r) {
        return std::tuple(std::get<1>(r), std::get<2>(r), std::get<3>(r), std::get<4>(r));
    };
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(),
                               [&](const Row6& x, const Row6& y) { return key(x) < key(y); }));
    // The IPv4 table keeps only the IPv4 client's own end.
    iphlp::Module module(iphlp::ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll"));
    auto get = module.Proc<iphlp::GetTcpTableFn>(iphlp::kGetTcpTable);
    ASSERT_NE(get, nullptr);
    iphlp::ULONG size = 0;
    get(nullptr, &size, 1);
    std::vector<std::byte> buffer(size);
    auto* table = reinterpret_cast<iphlp::MIB_TCPTABLE*>(buffer.data());
    ASSERT_EQ(get(table, &size, 1), iphlp::NO_ERROR);
    ASSERT_EQ(table->dwNumEntries, 1u);
    EXPECT_EQ(PortOfField(table->table[0].dwLocalPort), PortOf(v4_client_.get()));
}

}  // namespace
}  // namespace vesmo::linux_iphlp
