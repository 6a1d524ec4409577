// The TCP table and the address-lifetime DHCP fallback against the real kernel, inside a network
// namespace the test makes: sockets in known states on loopback, compared with what `ss -tan`
// lists there. The outer test creates the namespace and runs this program again inside it, where
// the InNamespace tests do the work.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
#include "support/temp_dir.h"

namespace vesmo::linux_iphlp {
namespace {

using base::UniqueFd;

constexpr const char* kInsideVariable = "VESMO_TEST_INSIDE_NETNS";

bool Inside() { return std::getenv(kInsideVariable) != nullptr; }

TEST(TcpTableKernel, MatchesSsInsideAFreshNamespace) {
    if (Inside()) GTEST_SKIP() << "inside the namespace: the InNamespace tests run instead";
    if (const auto why = testsupport::WhyNoNamespaces()) GTEST_SKIP() << *why;
    std::string why_not;
    const auto ns = testsupport::NetworkNamespace::Create("tcp", &why_not);
    ASSERT_TRUE(ns) << why_not;
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    // A fresh process in the namespace: every thread, /proc/self/net and ss see only it.
    const testsupport::CommandResult inner = testsupport::RunCommand(ns->Inside(
        {"env", std::string(kInsideVariable) + "=1", exe, "--gtest_filter=InNamespace*"}));
    EXPECT_EQ(inner.status, 0) << "the checks inside the namespace failed:\n" << inner.output;
}

// A row as comparable numbers: state, local address, port, remote address, port (host order).
using Row = std::tuple<unsigned, std::uint32_t, unsigned, std::uint32_t, unsigned>;

Row RowOf(const iphlp::MIB_TCPROW& r) {
    auto port = [](iphlp::DWORD field) {
        unsigned char b[4];
        std::memcpy(b, &field, 4);
        return b[0] * 256u + b[1];
    };
    return {r.dwState, ntohl(r.dwLocalAddr), port(r.dwLocalPort), ntohl(r.dwRemoteAddr),
            port(r.dwRemotePort)};
}

std::vector<Row> Rows(const std::vector<iphlp::MIB_TCPROW>& rows) {
    std::vector<Row> out;
    for (const auto& r : rows) out.push_back(RowOf(r));
    std::sort(out.begin(), out.end());
    return out;
}

// "127.0.0.1:8080", "0.0.0.0:*", "*:*".
std::pair<std::uint32_t, unsigned> Endpoint(const std::string& text) {
    const auto colon = text.rfind(':');
    const std::string addr = text.substr(0, colon);
    const std::string port = text.substr(colon + 1);
    in_addr a{};
    if (addr != "*") inet_pton(AF_INET, addr.c_str(), &a);
    return {ntohl(a.s_addr), port == "*" ? 0u : static_cast<unsigned>(std::stoul(port))};
}

// The IPv4 TCP rows `ss -tan` lists in this namespace, with the published state numbers.
std::vector<Row> SsRows() {
    std::vector<Row> rows;
    for (const testsupport::SsSocket& s : testsupport::ListTcpSockets("-4")) {
        const auto l = Endpoint(s.local);
        const auto r = Endpoint(s.remote);
        rows.emplace_back(s.state, l.first, l.second, r.first, r.second);
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

UniqueFd Listener(const char* addr, int backlog) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    inet_pton(AF_INET, addr, &sa.sin_addr);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return {};
    if (::listen(fd.get(), backlog) != 0) return {};
    return fd;
}

sockaddr_in LocalOf(int fd) {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    return sa;
}

unsigned PortOf(int fd) { return ntohs(LocalOf(fd).sin_port); }

UniqueFd ConnectTo(int listener, bool blocking = true) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0));
    sockaddr_in to = LocalOf(listener);
    if (to.sin_addr.s_addr == INADDR_ANY) to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int rc = ::connect(fd.get(), reinterpret_cast<sockaddr*>(&to), sizeof to);
    if (rc != 0 && !(errno == EINPROGRESS && !blocking)) return {};
    return fd;
}

UniqueFd Accept(int listener) {
    return UniqueFd(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
}

// Sockets in known states; the kernel keeps the TIME_WAIT one after its descriptor is gone.
struct KnownSockets {
    UniqueFd listener, any_listener, full_listener, v6_listener;
    UniqueFd est_client, est_server, half_client, half_server, queued, syn_client;
    unsigned time_wait_port = 0;
};

class InNamespace : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Inside()) GTEST_SKIP() << "runs only inside the namespace the outer test makes";
        ASSERT_EQ(testsupport::RunCommand({"ip", "link", "set", "lo", "up"}).status, 0);
        MakeSockets();
    }

    void MakeSockets() {
        s_.listener = Listener("127.0.0.1", 16);
        s_.any_listener = Listener("0.0.0.0", 16);
        ASSERT_TRUE(s_.listener && s_.any_listener);
        // Established both ways.
        s_.est_client = ConnectTo(s_.listener.get());
        s_.est_server = Accept(s_.listener.get());
        // Half closed: the client sent its FIN (FIN_WAIT2), the server has not (CLOSE_WAIT).
        s_.half_client = ConnectTo(s_.listener.get());
        s_.half_server = Accept(s_.listener.get());
        ASSERT_TRUE(s_.est_client && s_.est_server && s_.half_client && s_.half_server);
        ::shutdown(s_.half_client.get(), SHUT_WR);
        // TIME_WAIT: the client closes first, then the server.
        {
            UniqueFd client = ConnectTo(s_.any_listener.get());
            UniqueFd server = Accept(s_.any_listener.get());
            ASSERT_TRUE(client && server);
            s_.time_wait_port = PortOf(client.get());
            client.reset();
            char byte;
            ASSERT_EQ(::read(server.get(), &byte, 1), 0);  // the client's FIN
        }
        // SYN_SENT: a listener with a full accept queue drops further SYNs.
        s_.full_listener = Listener("127.0.0.1", 0);
        ASSERT_TRUE(s_.full_listener);
        s_.queued = ConnectTo(s_.full_listener.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s_.syn_client = ConnectTo(s_.full_listener.get(), false);
        // An IPv6 socket must stay out of the IPv4 table.
        s_.v6_listener = UniqueFd(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
        int on = 1;
        ::setsockopt(s_.v6_listener.get(), IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 any6{};
        any6.sin6_family = AF_INET6;
        if (::bind(s_.v6_listener.get(), reinterpret_cast<sockaddr*>(&any6), sizeof any6) != 0 ||
            ::listen(s_.v6_listener.get(), 1) != 0)
            s_.v6_listener.reset();
        WaitForSettledStates();
    }

    // Loopback answers at once, but give the last ACKs a moment to arrive.
    void WaitForSettledStates() {
        for (int i = 0; i < 200; ++i) {
            const auto rows = ReadTcpRowsFromDiag();
            if (rows && HasState(Rows(*rows), s_.time_wait_port, iphlp::MIB_TCP_STATE_TIME_WAIT) &&
                HasState(Rows(*rows), PortOf(s_.half_client.get()), iphlp::MIB_TCP_STATE_FIN_WAIT2))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    static bool HasState(const std::vector<Row>& rows, unsigned local_port, unsigned state) {
        return std::any_of(rows.begin(), rows.end(), [&](const Row& r) {
            return std::get<2>(r) == local_port && std::get<0>(r) == state;
        });
    }

    KnownSockets s_;
};

TEST_F(InNamespace, SockDiagRowsAreTheRowsSsLists) {
    const auto rows = ReadTcpRowsFromDiag();
    ASSERT_TRUE(rows) << "sock_diag dump failed";
    const std::vector<Row> ours = Rows(*rows);
    EXPECT_EQ(ours, SsRows());

    const std::uint32_t loopback = INADDR_LOOPBACK;
    const unsigned lport = PortOf(s_.listener.get());
    EXPECT_TRUE(std::binary_search(ours.begin(), ours.end(), Row{2, loopback, lport, 0, 0}));
    EXPECT_TRUE(std::binary_search(ours.begin(), ours.end(),
                                   Row{2, 0, PortOf(s_.any_listener.get()), 0, 0}));
    const unsigned cport = PortOf(s_.est_client.get());
    EXPECT_TRUE(
        std::binary_search(ours.begin(), ours.end(), Row{5, loopback, cport, loopback, lport}));
    EXPECT_TRUE(
        std::binary_search(ours.begin(), ours.end(), Row{5, loopback, lport, loopback, cport}));
    const unsigned hport = PortOf(s_.half_client.get());
    EXPECT_TRUE(
        std::binary_search(ours.begin(), ours.end(), Row{7, loopback, hport, loopback, lport}));
    EXPECT_TRUE(
        std::binary_search(ours.begin(), ours.end(), Row{8, loopback, lport, loopback, hport}));
    EXPECT_TRUE(HasState(ours, s_.time_wait_port, iphlp::MIB_TCP_STATE_TIME_WAIT));
    EXPECT_TRUE(HasState(ours, PortOf(s_.syn_client.get()), iphlp::MIB_TCP_STATE_SYN_SENT));
    if (s_.v6_listener) {
        EXPECT_FALSE(HasState(ours, PortOf(s_.v6_listener.get()), 2));
    }
}

TEST_F(InNamespace, ProcFallbackGivesTheSameRows) {
    const auto diag = ReadTcpRowsFromDiag();
    const auto proc = ReadTcpRowsFromProc(FsRoot());
    ASSERT_TRUE(diag && proc);
    EXPECT_EQ(Rows(*proc), Rows(*diag));
}

// The exported entry point by the two-call convention, from either source.
std::vector<iphlp::MIB_TCPROW> ModuleTable(const char* source) {
    if (source != nullptr) {
        ::setenv("VESMO_IPHLP_TCP_SOURCE", source, 1);
    } else {
        ::unsetenv("VESMO_IPHLP_TCP_SOURCE");
    }
    iphlp::Module module(iphlp::ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll"));
    auto get = module.Proc<iphlp::GetTcpTableFn>(iphlp::kGetTcpTable);
    ::unsetenv("VESMO_IPHLP_TCP_SOURCE");
    if (get == nullptr) return {};
    iphlp::ULONG size = 0;
    get(nullptr, &size, 1);
    std::vector<std::byte> buffer(size);
    auto* table = reinterpret_cast<iphlp::MIB_TCPTABLE*>(buffer.data());
    if (get(table, &size, 1) != iphlp::NO_ERROR) return {};
    return {table->table, table->table + table->dwNumEntries};
}

TEST_F(InNamespace, SizeQueryLeavesRoomForTheWholeTable) {
    const auto rows = ReadTcpRowsFromDiag();
    ASSERT_TRUE(rows);
    ASSERT_TRUE(EstimateTcpRowCount(FsRoot())) << "no /proc/net/sockstat";
    iphlp::ULONG size = 0;
    EXPECT_EQ(FillTcpTable(FsRoot(), TcpSource::kAuto, nullptr, &size, 1),
              iphlp::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_GE(size, TcpTableSize(rows->size()));
}

TEST_F(InNamespace, ModuleTableIsSortedAndTheSameFromBothSources) {
    const auto from_diag = ModuleTable(nullptr);
    const auto from_proc = ModuleTable("proc");
    ASSERT_FALSE(from_diag.empty());
    std::vector<Row> diag_rows, proc_rows;
    for (const auto& r : from_diag) diag_rows.push_back(RowOf(r));
    for (const auto& r : from_proc) proc_rows.push_back(RowOf(r));
    EXPECT_EQ(diag_rows, proc_rows);
    // In table order; the state is not part of the key.
    auto key = [](const Row& r) {
        return std::tuple(std::get<1>(r), std::get<2>(r), std::get<3>(r), std::get<4>(r));
    };
    EXPECT_TRUE(std::is_sorted(diag_rows.begin(), diag_rows.end(),
                               [&](const Row& a, const Row& b) { return key(a) < key(b); }));
    auto sorted = diag_rows;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, SsRows());
    for (const Row& r : diag_rows) {
        if (std::get<0>(r) == iphlp::MIB_TCP_STATE_LISTEN) {
            EXPECT_EQ(std::get<4>(r), 0u);
        }
    }
}

// An address with a lifetime and no lease file: GetAdaptersInfo reports DHCP obtained when the
// kernel set the lifetime and with the expiry it counts down; a permanent address on the other end
// of the pair reports none.
TEST(InNamespaceDhcp, DynamicAddressGivesLeaseTimesFromItsLifetime) {
    if (!Inside()) GTEST_SKIP() << "runs only inside the namespace the outer test makes";
    ASSERT_EQ(testsupport::RunCommand(
                  {"ip", "link", "add", "vesmo-dyn", "type", "veth", "peer", "name", "vesmo-fix"})
                  .status,
              0);
    const std::time_t added = std::time(nullptr);
    ASSERT_EQ(testsupport::RunCommand({"ip", "addr", "add", "10.77.0.1/24", "dev", "vesmo-dyn",
                                       "valid_lft", "3000", "preferred_lft", "3000"})
                  .status,
              0);
    ASSERT_EQ(
        testsupport::RunCommand({"ip", "addr", "add", "10.77.0.2/24", "dev", "vesmo-fix"}).status,
        0);
    testsupport::TempDir empty_root;  // no lease file of the machine may leak in
    ::setenv("VESMO_IPHLP_ROOT", empty_root.path().c_str(), 1);
    iphlp::Module module(iphlp::ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll"));
    auto get = module.Proc<iphlp::GetAdaptersInfoFn>(iphlp::kGetAdaptersInfo);
    ASSERT_NE(get, nullptr);
    iphlp::ULONG size = 0;
    get(nullptr, &size);
    std::vector<std::byte> buffer(size);
    auto* first = reinterpret_cast<iphlp::IP_ADAPTER_INFO*>(buffer.data());
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(get(first, &size), iphlp::NO_ERROR);
    ::unsetenv("VESMO_IPHLP_ROOT");
    int seen = 0;
    for (auto* a = first; a != nullptr; a = a->Next) {
        const std::string address = a->IpAddressList.IpAddress.String;
        if (address == "10.77.0.1") {
            ++seen;
            EXPECT_EQ(a->DhcpEnabled, 1u);
            // Obtained when the kernel set the address's lifetime, not at the epoch.
            EXPECT_GE(a->LeaseObtained, added - 1);
            EXPECT_LE(a->LeaseObtained, std::time(nullptr));
            EXPECT_GE(a->LeaseExpires, before + 2990);
            EXPECT_LE(a->LeaseExpires, std::time(nullptr) + 3000);
            EXPECT_STREQ(a->DhcpServer.IpAddress.String, "");
        } else if (address == "10.77.0.2") {
            ++seen;
            EXPECT_EQ(a->DhcpEnabled, 0u);
            EXPECT_EQ(a->LeaseExpires, 0);
        }
        EXPECT_EQ(a->HaveWins, 0);
    }
    EXPECT_EQ(seen, 2);
}

}  // namespace
}  // namespace vesmo::linux_iphlp
