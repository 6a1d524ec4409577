// A reading of per-program traffic over a fake module: whose each socket is (the user's process
// by inode, read again only for a socket no known process holds; another user's by the
// application of its group, else the user), local connections left out, closed sockets, and
// the table read again when it outgrows the kept buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "programs/program_sampler.h"
#include "socket_rows.h"

namespace programs {
namespace {

using Rows = std::vector<iphlp::VESMO_TCPSOCKET>;

struct FakeProcess {
    std::uint32_t pid, uid;
    std::string name, cgroup;
    std::vector<std::uint64_t> inodes;
};

// What the fake module serves; the entry points are plain C functions, so it is one object.
struct FakeKernel {
    Rows sockets;
    std::vector<FakeProcess> processes;
    std::vector<std::pair<std::uint64_t, std::string>> groups;
    bool fail = false;
    int socket_calls = 0, process_reads = 0, group_reads = 0;
} kernel;

iphlp::DWORD Sockets(iphlp::VESMO_TCPSOCKETTABLE* table, iphlp::ULONG* size) {
    ++kernel.socket_calls;
    if (kernel.fail) return iphlp::ERROR_GEN_FAILURE;
    const std::size_t needed = offsetof(iphlp::VESMO_TCPSOCKETTABLE, table) +
                               std::max<std::size_t>(kernel.sockets.size(), 1) * sizeof(iphlp::VESMO_TCPSOCKET);
    if (table == nullptr || *size < needed) {
        *size = static_cast<iphlp::ULONG>(needed);
        return iphlp::ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = static_cast<iphlp::DWORD>(kernel.sockets.size());
    table->dwFlags = iphlp::VESMO_TABLE_CLOSED_SOCKETS;
    std::copy(kernel.sockets.begin(), kernel.sockets.end(), table->table);
    return iphlp::NO_ERROR;
}

iphlp::DWORD Processes(iphlp::VESMO_PROCESSTABLE* table, iphlp::ULONG* size) {
    std::size_t inodes = 0;
    for (const auto& p : kernel.processes) inodes += p.inodes.size();
    const std::size_t at = iphlp::VesmoProcessInodesOffset(kernel.processes.size());
    const std::size_t needed = at + inodes * 8 + sizeof(iphlp::VESMO_PROCESSTABLE);
    if (table == nullptr || *size < needed) {
        *size = static_cast<iphlp::ULONG>(needed);
        return iphlp::ERROR_INSUFFICIENT_BUFFER;
    }
    ++kernel.process_reads;
    auto* list = reinterpret_cast<std::uint64_t*>(reinterpret_cast<std::byte*>(table) + at);
    std::size_t next = 0;
    for (std::size_t i = 0; i < kernel.processes.size(); ++i) {
        const FakeProcess& p = kernel.processes[i];
        iphlp::VESMO_PROCESS& row = table->table[i];
        row = {};
        row.dwPid = p.pid;
        row.dwUid = p.uid;
        std::strncpy(row.szName, p.name.c_str(), sizeof row.szName - 1);
        std::strncpy(row.szCgroup, p.cgroup.c_str(), sizeof row.szCgroup - 1);
        row.dwFirstInode = static_cast<iphlp::DWORD>(next);
        row.dwNumInodes = static_cast<iphlp::DWORD>(p.inodes.size());
        for (auto inode : p.inodes) list[next++] = inode;
    }
    table->dwNumProcesses = static_cast<iphlp::DWORD>(kernel.processes.size());
    table->dwNumInodes = static_cast<iphlp::DWORD>(inodes);
    return iphlp::NO_ERROR;
}

iphlp::DWORD Groups(iphlp::VESMO_CGROUPTABLE* table, iphlp::ULONG* size) {
    const std::size_t needed = offsetof(iphlp::VESMO_CGROUPTABLE, table) +
                               std::max<std::size_t>(kernel.groups.size(), 1) * sizeof(iphlp::VESMO_CGROUP);
    if (table == nullptr || *size < needed) {
        *size = static_cast<iphlp::ULONG>(needed);
        return iphlp::ERROR_INSUFFICIENT_BUFFER;
    }
    ++kernel.group_reads;
    for (std::size_t i = 0; i < kernel.groups.size(); ++i) {
        table->table[i] = {};
        table->table[i].qwId = kernel.groups[i].first;
        std::strncpy(table->table[i].szName, kernel.groups[i].second.c_str(), 255);
    }
    table->dwNumEntries = static_cast<iphlp::DWORD>(kernel.groups.size());
    return iphlp::NO_ERROR;
}

constexpr std::uint32_t kMe = 1000, kBob = 1001;

iphlp::VESMO_TCPSOCKET Owned(iphlp::VESMO_TCPSOCKET row, std::uint32_t uid, std::uint64_t inode,
                             std::uint64_t group = 0) {
    row.dwUid = uid;
    row.qwInode = inode;
    if (group != 0) {
        row.qwCgroupId = group;
        row.dwFlags |= iphlp::VESMO_SOCKET_HAS_CGROUP;
    }
    return row;
}

class Sampler : public ::testing::Test {
  protected:
    void SetUp() override { kernel = FakeKernel{}; }
    ProgramSampler Make() {
        return ProgramSampler({Sockets, Processes, Groups},
                              {kMe, [](std::uint32_t uid) { return uid == kMe ? "alice" : uid == kBob ? "bob" : "root"; }, {}});
    }
    static const ProgramTraffic* Row(const Measurement& m, const std::string& name) {
        for (const auto& t : m.traffic)
            if (t.owner.name == name) return &t;
        return nullptr;
    }
};

using test::Remote;

TEST_F(Sampler, OwnProcessesByInodeOtherUsersByGroupLocalOnesLeftOut) {
    kernel.processes = {{4242, kMe, "curl", "session-2.scope", {501, 502}}};
    kernel.groups = {{77, "app-gnome-firefox-9.scope"}, {88, "cron.service"}};
    kernel.sockets = {Owned(Remote(1, 0, 0), kMe, 501), Owned(Remote(2, 0, 0), kMe, 502),
                      Owned(Remote(3, 0, 0), kBob, 900, 77), Owned(Remote(4, 0, 0), 0, 901, 88),
                      Owned(test::Socket4(5, "127.0.0.1", 1, "127.0.0.1", 2, 0, 0), kMe, 503)};
    ProgramSampler sampler = Make();
    const auto first = sampler.Take();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->baseline);
    kernel.sockets[0].qwBytesReceived = 1000;
    kernel.sockets[2].qwBytesSent = 300;
    kernel.sockets[4].qwBytesReceived = 99999;  // loopback: nobody's network traffic
    const auto second = sampler.Take();
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->baseline);
    ASSERT_EQ(second->traffic.size(), 3u);
    const auto* curl = Row(*second, "curl");
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(curl->received, 1000u);
    EXPECT_EQ(curl->connections, 2);
    EXPECT_EQ(curl->owner.user, "alice");
    EXPECT_EQ(curl->pids, (std::set<std::uint32_t>{4242}));
    const auto* bobs = Row(*second, "firefox");  // no desktop entry: the application's id
    ASSERT_NE(bobs, nullptr);
    EXPECT_EQ(bobs->owner.user, "bob");
    EXPECT_EQ(bobs->sent, 300u);
    EXPECT_TRUE(bobs->pids.empty());
    ASSERT_NE(Row(*second, "ユーザー root"), nullptr);
    // Each socket was placed once: the processes and groups were read once each.
    EXPECT_EQ(kernel.process_reads, 1);
    EXPECT_EQ(kernel.group_reads, 1);
}

TEST_F(Sampler, ANewSocketOfTheUsersIsLookedForOnceThenByItsGroup) {
    kernel.processes = {{10, kMe, "wget", "", {501}}};
    kernel.sockets = {Owned(Remote(1, 0, 0), kMe, 501)};
    ProgramSampler sampler = Make();
    sampler.Take();
    // A socket of a process that cannot be read (hidepid, or ended): one more read of the
    // processes, then the user's own row; not read again on the next reading.
    kernel.sockets.push_back(Owned(Remote(2, 5000, 0), kMe, 777));
    auto m = sampler.Take();
    ASSERT_TRUE(m);
    EXPECT_EQ(kernel.process_reads, 2);
    const auto* mine = Row(*m, "ユーザー alice");
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->received, 5000u);  // opened since the previous reading: in full
    kernel.sockets[1].qwBytesReceived = 6000;
    m = sampler.Take();
    EXPECT_EQ(kernel.process_reads, 2);
    EXPECT_EQ(Row(*m, "ユーザー alice")->received, 1000u);
}

TEST_F(Sampler, OneProcesssConnectionsComeAndGoBetweenReadings) {
    // A client that opens a connection, sends, closes and opens the next one: at each reading a
    // new socket of the same process, the last one's notice, and its TIME_WAIT row. Cookies come
    // from the kernel's per-processor batches, so a newer socket may have a lower cookie.
    kernel.processes = {{10, kMe, "short", "", {501}}};
    kernel.sockets = {Owned(Remote(57871, 0, 684), kMe, 501)};
    ProgramSampler sampler = Make();
    sampler.Take();
    kernel.processes[0].inodes = {502};
    kernel.sockets = {test::TimeWait(Remote(57871, 0, 0)), Owned(Remote(83629, 0, 1424), kMe, 502),
                      test::Closed(Remote(57871, 0, 125002))};
    auto m = sampler.Take();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->traffic.size(), 1u);
    EXPECT_EQ(m->traffic[0].owner.name, "short");
    EXPECT_EQ(m->traffic[0].connections, 1);
    EXPECT_EQ(m->traffic[0].sent, 125002u - 684u + 1424u);
    kernel.processes[0].inodes = {503};
    kernel.sockets = {test::TimeWait(Remote(83629, 0, 0)), Owned(Remote(13307, 0, 2080), kMe, 503),
                      test::Closed(Remote(83629, 0, 125002))};
    m = sampler.Take();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->traffic.size(), 1u);
    EXPECT_EQ(m->traffic[0].connections, 1);
    EXPECT_EQ(m->traffic[0].sent, 125002u - 1424u + 2080u);
}

TEST_F(Sampler, AClosedSocketsLastBytesGoToItsProgram) {
    kernel.processes = {{10, kMe, "wget", "", {501}}};
    kernel.sockets = {Owned(Remote(1, 100, 0), kMe, 501)};
    ProgramSampler sampler = Make();
    sampler.Take();
    kernel.sockets = {test::Closed(Remote(1, 900, 0))};
    const auto m = sampler.Take();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->closed_sockets);
    ASSERT_EQ(m->traffic.size(), 1u);
    EXPECT_EQ(m->traffic[0].owner.name, "wget");
    EXPECT_EQ(m->traffic[0].received, 800u);
    EXPECT_EQ(m->traffic[0].connections, 0);
    // Gone and reported: nothing is left of it.
    kernel.sockets.clear();
    EXPECT_TRUE(sampler.Take()->traffic.empty());
}

TEST_F(Sampler, AFailedReadingGivesNothingAndTheNextIsABaseline) {
    kernel.processes = {{10, kMe, "wget", "", {501}}};
    kernel.sockets = {Owned(Remote(1, 100, 0), kMe, 501)};
    ProgramSampler sampler = Make();
    sampler.Take();
    kernel.fail = true;
    EXPECT_FALSE(sampler.Take());
    kernel.fail = false;
    kernel.sockets[0].qwBytesReceived = 5000;
    const auto m = sampler.Take();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->baseline);
    ASSERT_EQ(m->traffic.size(), 1u);
    EXPECT_EQ(m->traffic[0].received, 0u);
}

TEST_F(Sampler, ATableThatOutgrowsTheBufferIsReadAgainThenFits) {
    for (std::uint64_t i = 1; i <= 10; ++i) kernel.sockets.push_back(Owned(Remote(i, 0, 0), kBob, i));
    ProgramSampler sampler = Make();
    sampler.Take();
    EXPECT_EQ(kernel.socket_calls, 2);  // no buffer yet: the size, then the table
    for (std::uint64_t i = 11; i <= 5000; ++i) kernel.sockets.push_back(Owned(Remote(i, 0, 0), kBob, i));
    const auto m = sampler.Take();
    ASSERT_TRUE(m);
    EXPECT_EQ(kernel.socket_calls, 4);
    ASSERT_EQ(m->traffic.size(), 1u);
    EXPECT_EQ(m->traffic[0].connections, 5000);
    sampler.Take();
    EXPECT_EQ(kernel.socket_calls, 5);
}

TEST_F(Sampler, AKernelWithoutGroupIdsNamesOtherUsersSocketsByTheirUser) {
    kernel.groups = {{77, "app-gnome-firefox-9.scope"}};
    kernel.sockets = {Owned(Remote(1, 0, 0), kBob, 900), Owned(Remote(2, 0, 0), kBob, 901)};
    ProgramSampler sampler = Make();
    const auto m = sampler.Take();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->traffic.size(), 1u);
    EXPECT_EQ(m->traffic[0].owner.name, "ユーザー bob");
    EXPECT_EQ(m->traffic[0].connections, 2);
    EXPECT_EQ(kernel.group_reads, 0);  // nothing to look up
}

TEST_F(Sampler, WithoutTheSocketTableNothingIsAvailable) {
    ProgramSampler sampler({nullptr, Processes, Groups}, {kMe, nullptr, {}});
    EXPECT_FALSE(sampler.Available());
    EXPECT_FALSE(sampler.Take());
}

}  // namespace
}  // namespace programs
