// The records behind per-program traffic, from crafted data: an inet_diag message as the kernel
// lays it out (old kernels' shorter tcp_info, no control group), and the process and control
// group tables read from a fixture tree as /proc and cgroupfs show them.
#include <gtest/gtest.h>
#include <linux/inet_diag.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform/linux/cgroup_table.h"
#include "platform/linux/process_table.h"
#include "platform/linux/tcp_sockets.h"
#include "support/payload_builder.h"
#include "support/temp_dir.h"

namespace vesmo::linux_iphlp {
namespace {

using testsupport::TempDir;

FsRoot RootOf(const TempDir& tree) { return FsRoot(tree.path()); }

std::vector<std::uint8_t> Message(const testsupport::PayloadBuilder& payload) {
    std::vector<std::uint8_t> bytes(NLMSG_HDRLEN + payload.bytes().size());
    nlmsghdr header{};
    header.nlmsg_len = static_cast<std::uint32_t>(bytes.size());
    header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + NLMSG_HDRLEN, payload.bytes().data(), payload.bytes().size());
    return bytes;
}

inet_diag_msg Socket6() {
    inet_diag_msg msg{};
    msg.idiag_family = AF_INET6;
    msg.idiag_state = 1;  // ESTABLISHED
    msg.idiag_uid = 1000;
    msg.idiag_inode = 4242;
    msg.id.idiag_sport = htons(40000);
    msg.id.idiag_dport = htons(443);
    msg.id.idiag_dst[0] = htonl(0x20010db8);
    msg.id.idiag_cookie[0] = 0x89abcdef;
    msg.id.idiag_cookie[1] = 0x01234567;
    return msg;
}

struct InfoCase {
    const char* what;
    std::size_t info_bytes;  // 0: no INET_DIAG_INFO
    bool with_cgroup;
    bool has_counters;
};

class DiagRecord : public ::testing::TestWithParam<InfoCase> {};

TEST_P(DiagRecord, TakesCountersAndGroupOnlyWhenTheKernelGaveThem) {
    const InfoCase& c = GetParam();
    tcp_info info{};
    info.tcpi_bytes_received = 5'000'000'000ULL;  // past 32 bits
    info.tcpi_bytes_acked = 123456;
    testsupport::PayloadBuilder payload;
    payload.Header(Socket6());
    if (c.info_bytes > 0) payload.Attr(INET_DIAG_INFO, &info, c.info_bytes);
    const std::uint64_t cgroup = 7777;
    if (c.with_cgroup) payload.Attr(INET_DIAG_CGROUP_ID, &cgroup, sizeof cgroup);
    const auto bytes = Message(payload);
    const auto row = TcpSocketOfDiagMessage(*reinterpret_cast<const nlmsghdr*>(bytes.data()));
    ASSERT_TRUE(row) << c.what;
    EXPECT_EQ(row->dwFamily, 6u);
    EXPECT_EQ(row->dwState, iphlp::MIB_TCP_STATE_ESTAB);
    EXPECT_EQ(row->dwUid, 1000u);
    EXPECT_EQ(row->qwInode, 4242u);
    EXPECT_EQ(row->qwCookie, 0x0123456789abcdefULL);
    EXPECT_EQ(row->dwRemotePort, htons(443));
    EXPECT_EQ(row->RemoteAddr[0], 0x20);
    EXPECT_EQ((row->dwFlags & iphlp::VESMO_SOCKET_HAS_COUNTERS) != 0, c.has_counters) << c.what;
    EXPECT_EQ((row->dwFlags & iphlp::VESMO_SOCKET_HAS_CGROUP) != 0, c.with_cgroup) << c.what;
    EXPECT_EQ(row->qwBytesReceived, c.has_counters ? 5'000'000'000ULL : 0u) << c.what;
    EXPECT_EQ(row->qwBytesSent, c.has_counters ? 123456u : 0u) << c.what;
    EXPECT_EQ(row->qwCgroupId, c.with_cgroup ? cgroup : 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Kernels, DiagRecord,
    ::testing::Values(
        InfoCase{"today's kernel", sizeof(tcp_info), true, true},
        InfoCase{"a kernel without control group ids", sizeof(tcp_info), false, true},
        InfoCase{"tcp_info that just holds the counters",
                 offsetof(tcp_info, tcpi_bytes_received) + 8, true, true},
        InfoCase{"tcp_info of a kernel before the counters", offsetof(tcp_info, tcpi_bytes_acked),
                 true, false},
        InfoCase{"TIME_WAIT: no tcp_info", 0, false, false}));

TEST(DiagRecord, IgnoresOtherFamiliesAndShortMessages) {
    inet_diag_msg msg = Socket6();
    msg.idiag_family = AF_UNIX;
    testsupport::PayloadBuilder other;
    other.Header(msg);
    auto bytes = Message(other);
    EXPECT_FALSE(TcpSocketOfDiagMessage(*reinterpret_cast<const nlmsghdr*>(bytes.data())));
    testsupport::PayloadBuilder short_one;
    short_one.Raw(&msg, 10);
    bytes = Message(short_one);
    EXPECT_FALSE(TcpSocketOfDiagMessage(*reinterpret_cast<const nlmsghdr*>(bytes.data())));
}

TEST(ProcessLinks, SocketInodesCgroupLeavesAndExecutableNames) {
    EXPECT_EQ(SocketInodeOfLink("socket:[12345]"), 12345u);
    EXPECT_FALSE(SocketInodeOfLink("pipe:[12345]"));
    EXPECT_FALSE(SocketInodeOfLink("socket:[]"));
    EXPECT_FALSE(SocketInodeOfLink("socket:[12x]"));
    EXPECT_FALSE(SocketInodeOfLink("/dev/null"));
    EXPECT_EQ(CgroupLeafOf("0::/user.slice/user-1000.slice/user@1000.service/app.slice/"
                           "app-gnome-firefox-1234.scope\n"),
              "app-gnome-firefox-1234.scope");
    EXPECT_EQ(CgroupLeafOf("12:pids:/x\n1:name=systemd:/y\n0::/a/b\n"), "b");
    EXPECT_EQ(CgroupLeafOf("0::/\n"), "/");
    EXPECT_EQ(CgroupLeafOf("4:memory:/only-v1\n"), "");
    EXPECT_EQ(ExecutableNameOf("/usr/lib/firefox-esr/firefox-esr"), "firefox-esr");
    EXPECT_EQ(ExecutableNameOf("/opt/app/bin/app (deleted)"), "app");
}

void Link(const TempDir& tree, const std::string& absolute, const std::string& target) {
    std::filesystem::create_directories(std::filesystem::path(tree.path() + absolute).parent_path());
    std::filesystem::create_symlink(target, tree.path() + absolute);
}

TEST(ProcessTable, ListsProcessesWithSocketsAndTheirInodes) {
    TempDir tree;
    // 100: firefox with two sockets and a pipe; 200: a shell without sockets; 300: its exe link
    // cannot be read, so the kernel's command name stands in.
    Link(tree, "/proc/100/fd/3", "socket:[501]");
    Link(tree, "/proc/100/fd/4", "pipe:[9]");
    Link(tree, "/proc/100/fd/7", "socket:[502]");
    Link(tree, "/proc/100/exe", "/usr/lib/firefox-esr/firefox-esr");
    tree.Write("/proc/100/cgroup", "0::/user.slice/app.slice/app-gnome-firefox\\x2desr-77.scope\n");
    Link(tree, "/proc/200/fd/0", "/dev/pts/0");
    Link(tree, "/proc/200/exe", "/usr/bin/bash");
    Link(tree, "/proc/300/fd/5", "socket:[600]");
    tree.Write("/proc/300/comm", "curl\n");
    tree.Write("/proc/300/cgroup", "0::/\n");
    tree.Write("/proc/self/status", "not a process folder\n");

    auto processes = ReadProcessSockets(RootOf(tree));
    ASSERT_EQ(processes.size(), 2u);
    std::sort(processes.begin(), processes.end(),
              [](const auto& a, const auto& b) { return a.pid < b.pid; });
    EXPECT_EQ(processes[0].pid, 100u);
    EXPECT_EQ(processes[0].name, "firefox-esr");
    EXPECT_EQ(processes[0].cgroup, "app-gnome-firefox\\x2desr-77.scope");
    std::sort(processes[0].inodes.begin(), processes[0].inodes.end());
    EXPECT_EQ(processes[0].inodes, (std::vector<std::uint64_t>{501, 502}));
    EXPECT_EQ(processes[0].uid, ::getuid());
    EXPECT_EQ(processes[1].name, "curl");
    EXPECT_EQ(processes[1].inodes, (std::vector<std::uint64_t>{600}));

    // Laid out by the two-call convention: the rows, then every inode after them.
    iphlp::ULONG size = 0;
    EXPECT_EQ(WriteProcessTable(processes, nullptr, &size), iphlp::ERROR_INSUFFICIENT_BUFFER);
    std::vector<std::uint64_t> buffer(size / 8 + 1);
    auto* table = reinterpret_cast<iphlp::VESMO_PROCESSTABLE*>(buffer.data());
    ASSERT_EQ(WriteProcessTable(processes, table, &size), iphlp::NO_ERROR);
    ASSERT_EQ(table->dwNumProcesses, 2u);
    ASSERT_EQ(table->dwNumInodes, 3u);
    const auto* inodes = reinterpret_cast<const std::uint64_t*>(
        reinterpret_cast<const std::byte*>(table) + iphlp::VesmoProcessInodesOffset(2));
    EXPECT_STREQ(table->table[1].szName, "curl");
    EXPECT_EQ(inodes[table->table[1].dwFirstInode], 600u);
}

TEST(CgroupTable, FindsTheUnifiedHierarchyAndNamesEachGroup) {
    EXPECT_EQ(Cgroup2MountPoint("25 1 0:22 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"
                                "36 25 0:31 / /sys/fs/cgroup/unified rw,nosuid shared:9 - cgroup2 "
                                "cgroup2 rw\n"),
              "/sys/fs/cgroup/unified");
    EXPECT_FALSE(Cgroup2MountPoint("25 1 0:22 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n"));

    TempDir tree;
    tree.Write("/proc/self/mountinfo", "30 1 0:30 / /cg rw - cgroup2 cgroup2 rw\n");
    std::filesystem::create_directories(tree.path() + "/cg/user.slice/app-gnome-firefox-9.scope");
    tree.Write("/cg/user.slice/cgroup.procs", "");
    const auto groups = ReadCgroups(RootOf(tree));
    ASSERT_EQ(groups.size(), 3u);
    struct stat scope {};
    ASSERT_EQ(::stat((tree.path() + "/cg/user.slice/app-gnome-firefox-9.scope").c_str(), &scope), 0);
    const auto found = std::find_if(groups.begin(), groups.end(),
                                    [&](const CgroupEntry& g) { return g.id == scope.st_ino; });
    ASSERT_NE(found, groups.end());
    EXPECT_EQ(found->name, "app-gnome-firefox-9.scope");
    EXPECT_EQ(groups.front().name, "/");

    TempDir without;
    without.Write("/proc/self/mountinfo", "25 1 0:22 / /sys/fs/cgroup rw - tmpfs tmpfs rw\n");
    EXPECT_TRUE(ReadCgroups(RootOf(without)).empty());
}

}  // namespace
}  // namespace vesmo::linux_iphlp
