// The socket table against the real kernel, inside a network namespace the test makes: loopback
// connections with known traffic, IPv4 and IPv6, read as root and as an ordinary user (nobody),
// and the final counters of closed sockets from the kernel's notices. The outer test creates the
// namespace and runs this program again inside it, under each user.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/unique_fd.h"
#include "support/netns.h"
#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"

namespace vesmo::linux_iphlp {
namespace {

using base::UniqueFd;

constexpr const char* kInsideVariable = "VESMO_TEST_INSIDE_SOCKET_TABLE";
bool Inside() { return std::getenv(kInsideVariable) != nullptr; }

// Runs the inner tests in the namespace under the given command prefix; gives their output.
void RunInner(const testsupport::NetworkNamespace& ns, std::vector<std::string> prefix) {
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    std::vector<std::string> command = {"env", std::string(kInsideVariable) + "=1"};
    command.insert(command.end(), prefix.begin(), prefix.end());
    command.insert(command.end(), {exe, "--gtest_filter=InsideSocketTable*"});
    const testsupport::CommandResult inner = testsupport::RunCommand(ns.Inside(command));
    EXPECT_EQ(inner.status, 0) << "the checks inside the namespace failed:\n" << inner.output;
    // What the kernel offered this user, for the record of the run.
    for (const char* line : {"closed-socket notices: "}) {
        const auto at = inner.output.find(line);
        if (at != std::string::npos)
            std::printf("%s\n", inner.output.substr(at, inner.output.find('\n', at) - at).c_str());
    }
}

TEST(SocketTableKernel, KnownTrafficAsRootAndAsAnOrdinaryUser) {
    if (Inside()) GTEST_SKIP() << "inside the namespace: the InsideSocketTable tests run instead";
    if (const auto why = testsupport::WhyNoNamespaces()) GTEST_SKIP() << *why;
    std::string why_not;
    const auto ns = testsupport::NetworkNamespace::Create("sockets", &why_not);
    ASSERT_TRUE(ns) << why_not;
    ASSERT_TRUE(ns->Exec({"sysctl", "-q", "-w", "net.ipv6.conf.all.disable_ipv6=0",
                          "net.ipv6.conf.lo.disable_ipv6=0"}));
    ASSERT_TRUE(ns->Ip({"link", "set", "lo", "up"}));
    RunInner(*ns, {});
    // nobody must be able to reach this program: a checkout in a private folder cannot be tested so.
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    const auto reach = testsupport::RunCommand(
        {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "test", "-x", exe});
    if (reach.status != 0) GTEST_SKIP() << "nobody cannot run " << exe;
    RunInner(*ns, {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
}

struct Table {
    std::vector<iphlp::VESMO_TCPSOCKET> rows;
    iphlp::DWORD flags = 0;
};

class InsideSocketTable : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!Inside()) GTEST_SKIP() << "runs only inside the namespace the outer test makes";
        module_ = iphlp::Module(iphlp::ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll"));
        ASSERT_TRUE(module_);
        get_ = module_.Proc<iphlp::VesmoGetTcpSocketTableFn>(iphlp::kVesmoGetTcpSocketTable);
        ASSERT_NE(get_, nullptr);
    }

    // The size query, then the table, as the convention goes.
    Table Read() {
        Table table;
        iphlp::ULONG size = 0;
        EXPECT_EQ(get_(nullptr, &size), iphlp::ERROR_INSUFFICIENT_BUFFER);
        std::vector<std::uint64_t> buffer(size / 8 + 1);
        auto* t = reinterpret_cast<iphlp::VESMO_TCPSOCKETTABLE*>(buffer.data());
        const auto result = get_(t, &size);
        EXPECT_EQ(result, iphlp::NO_ERROR);
        if (result != iphlp::NO_ERROR) return table;
        table.rows.assign(t->table, t->table + t->dwNumEntries);
        table.flags = t->dwFlags;
        return table;
    }

    iphlp::Module module_;
    iphlp::VesmoGetTcpSocketTableFn get_ = nullptr;
};

struct Pair {
    UniqueFd client, server;
};

std::optional<Pair> Connect(int family) {
    UniqueFd listener(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        length = sizeof *a;
    }
    auto* sa = reinterpret_cast<sockaddr*>(&address);
    if (::bind(listener.get(), sa, length) != 0 || ::listen(listener.get(), 4) != 0) return {};
    ::getsockname(listener.get(), sa, &length);
    Pair pair{UniqueFd(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)), {}};
    if (::connect(pair.client.get(), sa, length) != 0) return {};
    pair.server = UniqueFd(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (!pair.server) return {};
    return pair;
}

// Sends n bytes from one end and reads them all at the other.
void Transfer(int from, int to, std::size_t n) {
    std::vector<char> chunk(65536, 'x');
    std::size_t sent = 0, got = 0;
    while (got < n) {
        if (sent < n) {
            const ssize_t s = ::send(from, chunk.data(), std::min(chunk.size(), n - sent), MSG_DONTWAIT);
            if (s > 0) sent += static_cast<std::size_t>(s);
        }
        const ssize_t r = ::recv(to, chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (r > 0) got += static_cast<std::size_t>(r);
    }
}

std::uint64_t InodeOf(int fd) {
    struct stat info {};
    ::fstat(fd, &info);
    return info.st_ino;
}

const iphlp::VESMO_TCPSOCKET* Find(const Table& table, std::uint64_t inode) {
    for (const auto& row : table.rows)
        if (row.qwInode == inode && (row.dwFlags & iphlp::VESMO_SOCKET_CLOSED) == 0) return &row;
    return nullptr;
}

TEST_F(InsideSocketTable, CountersOwnerAndInodeOfEachEnd) {
    for (const int family : {AF_INET, AF_INET6}) {
        auto pair = Connect(family);
        ASSERT_TRUE(pair) << "family " << family;
        // The acknowledged bytes lag the sent ones until the peer's ack is in: wait for it.
        Transfer(pair->client.get(), pair->server.get(), 300000);
        Transfer(pair->server.get(), pair->client.get(), 70000);
        Table table;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        const iphlp::VESMO_TCPSOCKET* client = nullptr;
        do {
            table = Read();
            client = Find(table, InodeOf(pair->client.get()));
            if (client != nullptr && client->qwBytesSent >= 300000 &&
                Find(table, InodeOf(pair->server.get()))->qwBytesSent >= 70000)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
        ASSERT_NE(client, nullptr) << "family " << family;
        const auto* server = Find(table, InodeOf(pair->server.get()));
        ASSERT_NE(server, nullptr);
        EXPECT_EQ(client->dwFamily, family == AF_INET ? 4u : 6u);
        EXPECT_EQ(client->dwState, iphlp::MIB_TCP_STATE_ESTAB);
        EXPECT_EQ(client->dwUid, ::getuid());
        EXPECT_NE(client->qwCookie, server->qwCookie);
        EXPECT_TRUE(client->dwFlags & iphlp::VESMO_SOCKET_HAS_COUNTERS);
        EXPECT_TRUE(client->dwFlags & iphlp::VESMO_SOCKET_HAS_CGROUP);
        // The kernel counts the acknowledged sequence space: the connecting end's SYN is one more.
        EXPECT_EQ(client->qwBytesSent, 300001u);
        EXPECT_EQ(client->qwBytesReceived, 70000u);
        EXPECT_EQ(server->qwBytesSent, 70000u);
        EXPECT_EQ(server->qwBytesReceived, 300000u);
        // Each end names the other.
        EXPECT_EQ(client->dwRemotePort, server->dwLocalPort);
        EXPECT_EQ(std::memcmp(client->RemoteAddr, server->LocalAddr, 16), 0);
    }
}

TEST_F(InsideSocketTable, ClosedSocketsComeOnceWithTheirFinalCounters) {
    Read();  // the first call subscribes
    auto pair = Connect(AF_INET);
    ASSERT_TRUE(pair);
    Transfer(pair->client.get(), pair->server.get(), 100000);
    const Table before = Read();
    const auto* open = Find(before, InodeOf(pair->client.get()));
    ASSERT_NE(open, nullptr);
    const std::uint64_t cookie = open->qwCookie;
    // Bytes after the last reading that only the notice can tell.
    Transfer(pair->client.get(), pair->server.get(), 50000);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let the acknowledgement come
    pair->client.reset();
    pair->server.reset();
    if ((before.flags & iphlp::VESMO_TABLE_CLOSED_SOCKETS) == 0) {
        std::printf("closed-socket notices: not offered to uid %u\n", ::getuid());
        return;
    }
    std::optional<iphlp::VESMO_TCPSOCKET> closed;
    int times_seen = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && !closed) {
        for (const auto& row : Read().rows) {
            if ((row.dwFlags & iphlp::VESMO_SOCKET_CLOSED) && row.qwCookie == cookie) {
                closed = row;
                ++times_seen;
            }
        }
        if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(closed) << "no notice of the closed socket";
    std::printf("closed-socket notices: taken as uid %u\n", ::getuid());
    // Its SYN and FIN each take one place of the acknowledged sequence space.
    EXPECT_EQ(closed->qwBytesSent, 150002u);
    // A closed socket has left its file; the notice tells it by its cookie (and addresses).
    EXPECT_EQ(closed->qwInode, 0u);
    EXPECT_EQ(std::memcmp(closed->LocalAddr, open->LocalAddr, 16), 0);
    for (const auto& row : Read().rows)
        if ((row.dwFlags & iphlp::VESMO_SOCKET_CLOSED) && row.qwCookie == cookie) ++times_seen;
    EXPECT_EQ(times_seen, 1);
}

TEST_F(InsideSocketTable, ATooSmallBufferKeepsTheClosedSockets) {
    Read();
    auto pair = Connect(AF_INET6);
    ASSERT_TRUE(pair);
    const Table before = Read();
    const auto* open = Find(before, InodeOf(pair->server.get()));
    ASSERT_NE(open, nullptr);
    const std::uint64_t cookie = open->qwCookie;
    pair.reset();
    if ((before.flags & iphlp::VESMO_TABLE_CLOSED_SOCKETS) == 0) GTEST_SKIP() << "no notices";
    // Calls with a one-row buffer take the notices but cannot hand them over.
    std::vector<std::uint64_t> small(sizeof(iphlp::VESMO_TCPSOCKETTABLE) / 8 + 1);
    for (int i = 0; i < 20; ++i) {
        iphlp::ULONG size = sizeof(iphlp::VESMO_TCPSOCKETTABLE);
        EXPECT_EQ(get_(reinterpret_cast<iphlp::VESMO_TCPSOCKETTABLE*>(small.data()), &size),
                  iphlp::ERROR_INSUFFICIENT_BUFFER);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    bool found = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!found && std::chrono::steady_clock::now() < deadline) {
        for (const auto& row : Read().rows)
            found = found || ((row.dwFlags & iphlp::VESMO_SOCKET_CLOSED) && row.qwCookie == cookie);
    }
    EXPECT_TRUE(found);
}

TEST_F(InsideSocketTable, ProcessTableListsThisProcessWithItsSockets) {
    auto pair = Connect(AF_INET);
    ASSERT_TRUE(pair);
    auto get = module_.Proc<iphlp::VesmoGetProcessTableFn>(iphlp::kVesmoGetProcessTable);
    ASSERT_NE(get, nullptr);
    iphlp::ULONG size = 0;
    EXPECT_EQ(get(nullptr, &size), iphlp::ERROR_INSUFFICIENT_BUFFER);
    std::vector<std::uint64_t> buffer(size / 8 + 1);
    auto* table = reinterpret_cast<iphlp::VESMO_PROCESSTABLE*>(buffer.data());
    ASSERT_EQ(get(table, &size), iphlp::NO_ERROR);
    const auto* inodes = reinterpret_cast<const std::uint64_t*>(
        reinterpret_cast<const std::byte*>(table) + iphlp::VesmoProcessInodesOffset(table->dwNumProcesses));
    bool found = false;
    for (std::uint32_t i = 0; i < table->dwNumProcesses; ++i) {
        const auto& process = table->table[i];
        // An ordinary user cannot read another user's descriptors, so only their own processes
        // are listed; root reads every process's.
        if (::getuid() != 0) {
            EXPECT_EQ(process.dwUid, ::getuid()) << process.szName;
        }
        if (process.dwPid != static_cast<iphlp::DWORD>(::getpid())) continue;
        found = true;
        char exe[4096] = {};
        ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
        EXPECT_STREQ(process.szName, std::strrchr(exe, '/') + 1);
        const auto* first = inodes + process.dwFirstInode;
        const auto* last = first + process.dwNumInodes;
        EXPECT_NE(std::find(first, last, InodeOf(pair->client.get())), last);
        EXPECT_NE(std::find(first, last, InodeOf(pair->server.get())), last);
    }
    EXPECT_TRUE(found);
}

TEST_F(InsideSocketTable, ProcessesEndingDuringTheScanAreLeftOutOrListedWhole) {
    auto get = module_.Proc<iphlp::VesmoGetProcessTableFn>(iphlp::kVesmoGetProcessTable);
    ASSERT_NE(get, nullptr);
    // Children that each open a socket and end at once, while the table is read again and again.
    std::atomic<bool> stop{false};
    std::thread churn([&stop] {
        while (!stop) {
            const pid_t child = ::fork();
            if (child == 0) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                ::_exit(fd >= 0 ? 0 : 1);
            }
            if (child > 0) ::waitpid(child, nullptr, 0);
        }
    });
    std::vector<std::uint64_t> buffer;
    for (int i = 0; i < 300; ++i) {
        iphlp::ULONG size = static_cast<iphlp::ULONG>(buffer.size() * 8);
        auto* table = reinterpret_cast<iphlp::VESMO_PROCESSTABLE*>(buffer.data());
        iphlp::DWORD result = get(buffer.empty() ? nullptr : table, &size);
        if (result == iphlp::ERROR_INSUFFICIENT_BUFFER) {
            buffer.assign(size / 8 + 1, 0);
            table = reinterpret_cast<iphlp::VESMO_PROCESSTABLE*>(buffer.data());
            result = get(table, &size);
        }
        if (result == iphlp::ERROR_INSUFFICIENT_BUFFER) continue;  // grew between the calls
        ASSERT_EQ(result, iphlp::NO_ERROR);
        for (std::uint32_t p = 0; p < table->dwNumProcesses; ++p) {
            EXPECT_LE(table->table[p].dwFirstInode + table->table[p].dwNumInodes, table->dwNumInodes);
            EXPECT_GT(table->table[p].dwNumInodes, 0u);
        }
    }
    stop = true;
    churn.join();
}

}  // namespace
}  // namespace vesmo::linux_iphlp
