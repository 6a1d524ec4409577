// TCP table rules: state numbers, byte orders, order of rows, buffer convention, and the two
// parsers (sock_diag messages and /proc/net/tcp text).
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/inet_diag.h>
#include <linux/sock_diag.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "platform/linux/inet_diag.h"
#include "platform/linux/proc_tcp.h"
#include "platform/linux/tcp_source.h"
#include "platform/linux/tcp_table.h"
#include "support/temp_dir.h"

namespace vesmo::linux_iphlp {
namespace {

using iphlp::MIB_TCPROW;

// The number the first two bytes of a port field spell.
unsigned PortOf(iphlp::DWORD field) {
    unsigned char bytes[4];
    std::memcpy(bytes, &field, 4);
    return bytes[0] * 256u + bytes[1];
}

// The dotted form of an address field, bytes in memory order.
std::string Dotted(iphlp::DWORD field) {
    unsigned char b[4];
    std::memcpy(b, &field, 4);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

iphlp::DWORD Addr(const char* dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

MIB_TCPROW Row(const char* local, unsigned lport, const char* remote, unsigned rport,
               iphlp::DWORD state = iphlp::MIB_TCP_STATE_ESTAB) {
    return {state, Addr(local), PortField(static_cast<std::uint16_t>(lport)), Addr(remote),
            PortField(static_cast<std::uint16_t>(rport))};
}

TEST(TcpState, LinuxNumbersMapToPublishedOnes) {
    const unsigned linux_states[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const iphlp::DWORD published[] = {5, 3, 4, 6, 7, 11, 1, 8, 10, 2, 9, 4};
    for (std::size_t i = 0; i < std::size(linux_states); ++i)
        EXPECT_EQ(PublishedTcpState(linux_states[i]), published[i]) << "linux " << linux_states[i];
    EXPECT_EQ(PublishedTcpState(0), 0u);
    EXPECT_EQ(PublishedTcpState(13), 0u);
}

TEST(TcpPort, FirstTwoBytesHoldThePortInNetworkOrder) {
    EXPECT_EQ(PortOf(PortField(80)), 80u);
    EXPECT_EQ(PortOf(PortField(443)), 443u);
    const iphlp::DWORD field = PortField(443);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&field);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0xBB);
    EXPECT_EQ(field >> 16, 0u);  // the port sits in the low 16 bits
}

TEST(TcpSort, OrdersOnLocalThenRemoteEndpointsByTheirNumbers) {
    // 10.0.0.2 > 9.255.255.255 as numbers though not as little-endian words; port 256 > port 1
    // though its low byte is smaller.
    std::vector<MIB_TCPROW> rows = {
        Row("10.0.0.2", 1, "1.1.1.1", 1),   Row("9.255.255.255", 5, "1.1.1.1", 1),
        Row("10.0.0.1", 256, "1.1.1.1", 1), Row("10.0.0.1", 1, "2.0.0.0", 1),
        Row("10.0.0.1", 1, "1.0.0.0", 256), Row("10.0.0.1", 1, "1.0.0.0", 2),
    };
    SortTcpRows(rows);
    std::vector<std::string> order;
    for (const auto& r : rows)
        order.push_back(Dotted(r.dwLocalAddr) + ":" + std::to_string(PortOf(r.dwLocalPort)) + "-" +
                        Dotted(r.dwRemoteAddr) + ":" + std::to_string(PortOf(r.dwRemotePort)));
    EXPECT_EQ(order, (std::vector<std::string>{"9.255.255.255:5-1.1.1.1:1", "10.0.0.1:1-1.0.0.0:2",
                                               "10.0.0.1:1-1.0.0.0:256", "10.0.0.1:1-2.0.0.0:1",
                                               "10.0.0.1:256-1.1.1.1:1", "10.0.0.2:1-1.1.1.1:1"}));
}

TEST(TcpSort, AgreesWithAComparisonSortOnManyRows) {
    // Few distinct addresses and many ports, as on a real host, plus rows differing in one byte.
    std::mt19937 random(7);
    const char* addrs[] = {"127.0.0.1", "0.0.0.0", "10.1.2.3", "10.1.3.3", "192.168.0.1"};
    std::vector<MIB_TCPROW> rows;
    for (int i = 0; i < 5000; ++i) {
        rows.push_back(Row(addrs[random() % 5], random() % 65536, addrs[random() % 5],
                           random() % 4 == 0 ? 0 : random() % 65536,
                           static_cast<iphlp::DWORD>(1 + random() % 12)));
    }
    auto key = [](const MIB_TCPROW& r) {
        return std::tuple(ntohl(r.dwLocalAddr), ntohs(static_cast<std::uint16_t>(r.dwLocalPort)),
                          ntohl(r.dwRemoteAddr), ntohs(static_cast<std::uint16_t>(r.dwRemotePort)));
    };
    std::vector<MIB_TCPROW> expected = rows;
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const auto& a, const auto& b) { return key(a) < key(b); });
    SortTcpRows(rows);
    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(std::memcmp(rows.data(), expected.data(), rows.size() * sizeof(MIB_TCPROW)), 0);
}

TEST(TcpTableBuffer, TwoCallConventionWithRoomToSpare) {
    const std::vector<MIB_TCPROW> rows = {Row("127.0.0.1", 80, "127.0.0.1", 5000),
                                          Row("127.0.0.1", 5000, "127.0.0.1", 80)};
    iphlp::ULONG size = 0;
    ASSERT_EQ(WriteTcpTable(rows, nullptr, &size), iphlp::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_GE(size, TcpTableSize(rows.size()));
    std::vector<std::byte> buffer(size);
    auto* table = reinterpret_cast<iphlp::MIB_TCPTABLE*>(buffer.data());
    iphlp::ULONG exact = TcpTableSize(rows.size());
    iphlp::ULONG too_small = exact - 1;
    EXPECT_EQ(WriteTcpTable(rows, table, &too_small), iphlp::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(too_small, size);
    ASSERT_EQ(WriteTcpTable(rows, table, &exact), iphlp::NO_ERROR);
    ASSERT_EQ(table->dwNumEntries, 2u);
    EXPECT_EQ(std::memcmp(table->table, rows.data(), 2 * sizeof(MIB_TCPROW)), 0);
    EXPECT_EQ(WriteTcpTable(rows, table, nullptr), iphlp::ERROR_INVALID_PARAMETER);
}

TEST(TcpTableBuffer, EmptyTableIsASuccessWithNoEntries) {
    iphlp::ULONG size = 0;
    ASSERT_EQ(WriteTcpTable({}, nullptr, &size), iphlp::ERROR_INSUFFICIENT_BUFFER);
    std::vector<std::byte> buffer(size, std::byte{0xFF});
    auto* table = reinterpret_cast<iphlp::MIB_TCPTABLE*>(buffer.data());
    ASSERT_EQ(WriteTcpTable({}, table, &size), iphlp::NO_ERROR);
    EXPECT_EQ(table->dwNumEntries, 0u);
}

TEST(ProcNetTcp, ParsesAddressWordsAsTheyAreAndPortsFromHostOrder) {
    const char* text =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout "
        "inode\n"
        "   0: 00000000:0016 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        "
        "0 "
        "1234 1 0000000000000000 100 0 0 10 0\n"
        "   1: 0100007F:01BB 0A00A8C0:D431 06 00000000:00000000 03:00001767 00000000     0        "
        "0 "
        "0 3 0000000000000000\n"
        "garbage line\n"
        "   2: 0100007F:ZZZZ 0A00A8C0:D431 06 00000000:00000000 03:00001767 00000000\n"
        "  10: 0100007f:0050 0100007f:c350 0b 00000000:00000000 00:00000000 00000000\n";
    const std::vector<MIB_TCPROW> rows = ParseProcNetTcp(text);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].dwState, iphlp::MIB_TCP_STATE_LISTEN);
    EXPECT_EQ(Dotted(rows[0].dwLocalAddr), "0.0.0.0");
    EXPECT_EQ(PortOf(rows[0].dwLocalPort), 22u);
    EXPECT_EQ(PortOf(rows[0].dwRemotePort), 0u);
    EXPECT_EQ(rows[1].dwState, iphlp::MIB_TCP_STATE_TIME_WAIT);
    EXPECT_EQ(Dotted(rows[1].dwLocalAddr), "127.0.0.1");
    EXPECT_EQ(PortOf(rows[1].dwLocalPort), 443u);
    EXPECT_EQ(Dotted(rows[1].dwRemoteAddr), "192.168.0.10");
    EXPECT_EQ(PortOf(rows[1].dwRemotePort), 0xD431u);
    EXPECT_EQ(rows[2].dwState, iphlp::MIB_TCP_STATE_CLOSING);  // lower-case digits too
    EXPECT_EQ(PortOf(rows[2].dwRemotePort), 50000u);
}

TEST(Sockstat, CountsHashedAndTimeWaitSockets) {
    EXPECT_EQ(
        ParseSockstatTcpCount("sockets: used 31\nTCP: inuse 12 orphan 1 tw 30 alloc 14 mem 3\n"
                              "UDP: inuse 0 mem 0\n"),
        42u);
    EXPECT_EQ(ParseSockstatTcpCount("TCP: inuse 3 orphan 0 tw 0 alloc 3 mem 0"), 3u);
    EXPECT_EQ(ParseSockstatTcpCount("sockets: used 1\nUDP: inuse 0 mem 0\n"), std::nullopt);
    EXPECT_EQ(ParseSockstatTcpCount("TCP6: inuse 3\n"), std::nullopt);
}

constexpr const char* kProcTcpThreeRows =
    "  sl  local_address rem_address   st tx_queue\n"
    "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000\n"
    "   1: 0100007F:0050 0100007F:C350 01 00000000:00000000\n"
    "   2: 0100007F:C350 0100007F:0050 01 00000000:00000000\n";

TEST(FillTcpTable, SizeQueryAnswersFromSockstatWithRoomToSpare) {
    testsupport::TempDir tree;
    tree.Write("/proc/net/tcp", kProcTcpThreeRows);
    tree.Write("/proc/net/sockstat", "TCP: inuse 300 orphan 0 tw 100 alloc 3 mem 0\n");
    iphlp::ULONG size = 0;
    EXPECT_EQ(FillTcpTable(FsRoot(tree.path()), TcpSource::kProc, nullptr, &size, 1),
              iphlp::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, TcpTableSizeWithSlack(400));
    EXPECT_GT(TcpTableSizeWithSlack(400), TcpTableSize(400));
}

TEST(FillTcpTable, WithoutSockstatTheSizeComesFromTheRowsAndASmallBufferIsRefused) {
    testsupport::TempDir tree;
    tree.Write("/proc/net/tcp", kProcTcpThreeRows);
    iphlp::ULONG size = 0;
    EXPECT_EQ(FillTcpTable(FsRoot(tree.path()), TcpSource::kProc, nullptr, &size, 1),
              iphlp::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(size, TcpTableSizeWithSlack(3));
    std::vector<std::byte> buffer(TcpTableSize(3));
    auto* table = reinterpret_cast<iphlp::MIB_TCPTABLE*>(buffer.data());
    iphlp::ULONG small = TcpTableSize(2);
    EXPECT_EQ(FillTcpTable(FsRoot(tree.path()), TcpSource::kProc, table, &small, 0),
              iphlp::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(small, TcpTableSizeWithSlack(3));
    iphlp::ULONG exact = TcpTableSize(3);
    ASSERT_EQ(FillTcpTable(FsRoot(tree.path()), TcpSource::kProc, table, &exact, 0),
              iphlp::NO_ERROR);
    // Unsorted: file order is kept.
    EXPECT_EQ(table->dwNumEntries, 3u);
    EXPECT_EQ(PortOf(table->table[0].dwLocalPort), 8080u);
    ASSERT_EQ(FillTcpTable(FsRoot(tree.path()), TcpSource::kProc, table, &exact, 1),
              iphlp::NO_ERROR);
    EXPECT_EQ(PortOf(table->table[0].dwLocalPort), 80u);
}

// A SOCK_DIAG_BY_FAMILY message as the kernel sends it.
std::vector<std::uint32_t> DiagMessage(std::uint8_t family, std::uint8_t state, const char* src,
                                       std::uint16_t sport, const char* dst, std::uint16_t dport,
                                       std::size_t payload = sizeof(inet_diag_msg)) {
    std::vector<std::uint32_t> words((NLMSG_HDRLEN + sizeof(inet_diag_msg) + 3) / 4 + 1, 0);
    auto* header = reinterpret_cast<nlmsghdr*>(words.data());
    header->nlmsg_len = static_cast<std::uint32_t>(NLMSG_HDRLEN + payload);
    header->nlmsg_type = SOCK_DIAG_BY_FAMILY;
    inet_diag_msg msg{};
    msg.idiag_family = family;
    msg.idiag_state = state;
    msg.id.idiag_sport = htons(sport);
    msg.id.idiag_dport = htons(dport);
    msg.id.idiag_src[0] = Addr(src);
    msg.id.idiag_dst[0] = Addr(dst);
    std::memcpy(reinterpret_cast<char*>(words.data()) + NLMSG_HDRLEN, &msg, sizeof msg);
    return words;
}

TEST(InetDiag, MessageBecomesARowInNetworkOrder) {
    const auto words =
        DiagMessage(AF_INET, 1 /* ESTABLISHED */, "192.168.1.2", 443, "10.0.0.1", 51000);
    const auto row = TcpRowOfDiagMessage(*reinterpret_cast<const nlmsghdr*>(words.data()));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->dwState, iphlp::MIB_TCP_STATE_ESTAB);
    EXPECT_EQ(Dotted(row->dwLocalAddr), "192.168.1.2");
    EXPECT_EQ(PortOf(row->dwLocalPort), 443u);
    EXPECT_EQ(Dotted(row->dwRemoteAddr), "10.0.0.1");
    EXPECT_EQ(PortOf(row->dwRemotePort), 51000u);
}

TEST(InetDiag, OtherFamiliesShortMessagesAndOtherTypesGiveNoRow) {
    const auto v6 = DiagMessage(AF_INET6, 10, "0.0.0.0", 80, "0.0.0.0", 0);
    EXPECT_FALSE(TcpRowOfDiagMessage(*reinterpret_cast<const nlmsghdr*>(v6.data())));
    const auto short_msg = DiagMessage(AF_INET, 10, "0.0.0.0", 80, "0.0.0.0", 0, 20);
    EXPECT_FALSE(TcpRowOfDiagMessage(*reinterpret_cast<const nlmsghdr*>(short_msg.data())));
    auto other = DiagMessage(AF_INET, 10, "0.0.0.0", 80, "0.0.0.0", 0);
    reinterpret_cast<nlmsghdr*>(other.data())->nlmsg_type = NLMSG_DONE;
    EXPECT_FALSE(TcpRowOfDiagMessage(*reinterpret_cast<const nlmsghdr*>(other.data())));
}

TEST(InetDiag, RequestAsksForIpv4TcpInStatesOneToTwelve) {
    const NetlinkRequest request = MakeTcpDumpRequest();
    ASSERT_EQ(request.size(), NLMSG_HDRLEN + NLMSG_ALIGN(sizeof(inet_diag_req_v2)));
    const auto* header = reinterpret_cast<const nlmsghdr*>(request.data());
    EXPECT_EQ(header->nlmsg_type, SOCK_DIAG_BY_FAMILY);
    EXPECT_EQ(header->nlmsg_flags & NLM_F_DUMP, NLM_F_DUMP);
    inet_diag_req_v2 body;
    std::memcpy(&body, request.data() + NLMSG_HDRLEN, sizeof body);
    EXPECT_EQ(body.sdiag_family, AF_INET);
    EXPECT_EQ(body.sdiag_protocol, IPPROTO_TCP);
    EXPECT_EQ(body.idiag_states, 0x1FFEu);
    EXPECT_EQ(body.idiag_ext, 0);
}

}  // namespace
}  // namespace vesmo::linux_iphlp

namespace vesmo::linux_iphlp {
namespace {

iphlp::IN6_ADDR Addr6(const char* text) {
    iphlp::IN6_ADDR a{};
    inet_pton(AF_INET6, text, a.Byte);
    return a;
}

std::string Text6(const iphlp::IN6_ADDR& a) {
    char text[INET6_ADDRSTRLEN];
    return inet_ntop(AF_INET6, a.Byte, text, sizeof text);
}

TEST(ProcNetTcp6, ParsesFourAddressWordsAsTheyAre) {
    const char* text =
        "  sl  local_address                         remote_address                        st\n"
        "   0: 00000000000000000000000000000000:0016 00000000000000000000000000000000:0000 0A "
        "00000000:00000000 00:00000000 00000000     0        0 1 1\n"
        "   1: 000000FD00000000000000000100000:01BB 00000000000000000000000000000000:0000 0A\n"
        "   2: 0000FDFD000000000000000001000000:01BB 0000FDFD000000000000000002000000:D431 01 "
        "00000000:00000000\n"
        "   3: 0000000000000000FFFF00000100007F:1F90 0000000000000000FFFF00000100007F:C350 06\n";
    const auto rows = ParseProcNetTcp6(text);
    ASSERT_EQ(rows.size(), 3u);  // line 1 has a word one digit short
    EXPECT_EQ(rows[0].State, iphlp::MIB_TCP_STATE_LISTEN);
    EXPECT_EQ(Text6(rows[0].LocalAddr), "::");
    EXPECT_EQ(PortOf(rows[0].dwLocalPort), 22u);
    EXPECT_EQ(rows[1].State, iphlp::MIB_TCP_STATE_ESTAB);
    EXPECT_EQ(Text6(rows[1].LocalAddr), "fdfd::1");
    EXPECT_EQ(PortOf(rows[1].dwLocalPort), 443u);
    EXPECT_EQ(Text6(rows[1].RemoteAddr), "fdfd::2");
    EXPECT_EQ(PortOf(rows[1].dwRemotePort), 0xD431u);
    EXPECT_EQ(rows[1].dwLocalScopeId, 0u);
    EXPECT_EQ(Text6(rows[2].LocalAddr), "::ffff:127.0.0.1");
    EXPECT_EQ(rows[2].State, iphlp::MIB_TCP_STATE_TIME_WAIT);
}

TEST(Sockstat6, CountsHashedIpv6Sockets) {
    EXPECT_EQ(ParseSockstat6TcpCount("TCP6: inuse 7\nUDP6: inuse 2\n"), 7u);
    EXPECT_EQ(ParseSockstat6TcpCount("UDP6: inuse 2\nTCP6: inuse 12\n"), 12u);
    EXPECT_FALSE(ParseSockstat6TcpCount("UDP6: inuse 2\n"));
    EXPECT_FALSE(ParseSockstat6TcpCount("TCP6: inuse x\n"));
}

TEST(InetDiag6, MessageBecomesARowWithTheScopeOfALinkLocalAddress) {
    struct Case {
        const char* local;
        const char* remote;
        iphlp::DWORD local_scope, remote_scope;
    };
    for (const Case c : {Case{"fe80::1", "fe80::2", 7, 7}, Case{"fd00::1", "2001:db8::9", 0, 0},
                         Case{"fe80::1", "::", 7, 0}}) {
        std::vector<std::uint32_t> words(
            (NLMSG_HDRLEN + sizeof(inet_diag_msg)) / sizeof(std::uint32_t) + 1, 0);
        auto* header = reinterpret_cast<nlmsghdr*>(words.data());
        header->nlmsg_len = static_cast<std::uint32_t>(NLMSG_HDRLEN + sizeof(inet_diag_msg));
        header->nlmsg_type = SOCK_DIAG_BY_FAMILY;
        inet_diag_msg msg{};
        msg.idiag_family = AF_INET6;
        msg.idiag_state = 1;
        msg.id.idiag_sport = htons(8080);
        msg.id.idiag_dport = htons(51000);
        msg.id.idiag_if = 7;
        inet_pton(AF_INET6, c.local, msg.id.idiag_src);
        inet_pton(AF_INET6, c.remote, msg.id.idiag_dst);
        std::memcpy(reinterpret_cast<char*>(words.data()) + NLMSG_HDRLEN, &msg, sizeof msg);
        const auto row = Tcp6RowOfDiagMessage(*header);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->State, iphlp::MIB_TCP_STATE_ESTAB);
        EXPECT_EQ(Text6(row->LocalAddr), c.local);
        EXPECT_EQ(Text6(row->RemoteAddr), c.remote);
        EXPECT_EQ(PortOf(row->dwLocalPort), 8080u);
        EXPECT_EQ(PortOf(row->dwRemotePort), 51000u);
        EXPECT_EQ(row->dwLocalScopeId, c.local_scope) << c.local;
        EXPECT_EQ(row->dwRemoteScopeId, c.remote_scope) << c.remote;
        // The IPv4 reader leaves IPv6 messages alone, and the other way round.
        EXPECT_FALSE(TcpRowOfDiagMessage(*header));
    }
    const NetlinkRequest request = MakeTcp6DumpRequest();
    inet_diag_req_v2 body;
    std::memcpy(&body, request.data() + NLMSG_HDRLEN, sizeof body);
    EXPECT_EQ(body.sdiag_family, AF_INET6);
    EXPECT_EQ(body.idiag_states, 0x1FFEu);
}

TEST(Tcp6Sort, OrdersOnLocalThenRemoteEndpointsByTheirNumbers) {
    auto row = [](const char* local, unsigned lport, const char* remote, unsigned rport) {
        iphlp::MIB_TCP6ROW r{};
        r.LocalAddr = Addr6(local);
        r.dwLocalPort = PortField(static_cast<std::uint16_t>(lport));
        r.RemoteAddr = Addr6(remote);
        r.dwRemotePort = PortField(static_cast<std::uint16_t>(rport));
        return r;
    };
    std::vector<iphlp::MIB_TCP6ROW> rows = {
        row("fd00::2", 80, "::", 0),       row("fd00::1", 443, "fd00::9", 2),
        row("fd00::1", 443, "fd00::9", 1), row("fd00::1", 256, "fd00::a", 1),
        row("::1", 65535, "::1", 1),       row("fd00::1", 443, "fd00::8", 70),
        row("fe80::1", 1, "fe80::2", 1),   row("fd00::1:0", 1, "::", 0)};
    SortTcpRows(rows);
    std::vector<std::string> order;
    for (const auto& r : rows)
        order.push_back(Text6(r.LocalAddr) + " " + std::to_string(PortOf(r.dwLocalPort)) + " " +
                        Text6(r.RemoteAddr) + " " + std::to_string(PortOf(r.dwRemotePort)));
    EXPECT_EQ(order, (std::vector<std::string>{"::1 65535 ::1 1", "fd00::1 256 fd00::a 1",
                                               "fd00::1 443 fd00::8 70", "fd00::1 443 fd00::9 1",
                                               "fd00::1 443 fd00::9 2", "fd00::2 80 :: 0",
                                               "fd00::1:0 1 :: 0", "fe80::1 1 fe80::2 1"}));
}

TEST(Tcp6TableBuffer, CountThenFiftyTwoByteRowsByTheTwoCallConvention) {
    std::vector<iphlp::MIB_TCP6ROW> rows(3);
    rows[2].State = iphlp::MIB_TCP_STATE_LISTEN;
    iphlp::ULONG size = 0;
    EXPECT_EQ(WriteTcp6Table(rows, nullptr, &size), iphlp::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_GE(size, 4u + 3u * 52u);
    std::vector<std::byte> buffer(4 + 3 * 52);
    size = static_cast<iphlp::ULONG>(buffer.size());
    auto* table = reinterpret_cast<iphlp::MIB_TCP6TABLE*>(buffer.data());
    ASSERT_EQ(WriteTcp6Table(rows, table, &size), iphlp::NO_ERROR);
    EXPECT_EQ(table->dwNumEntries, 3u);
    iphlp::DWORD state = 0;
    std::memcpy(&state, buffer.data() + 4 + 2 * 52, 4);
    EXPECT_EQ(state, iphlp::MIB_TCP_STATE_LISTEN);
    iphlp::ULONG small = 4 + 2 * 52;
    EXPECT_EQ(WriteTcp6Table(rows, table, &small), iphlp::ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(WriteTcp6Table(rows, table, nullptr), iphlp::ERROR_INVALID_PARAMETER);
}

}  // namespace
}  // namespace vesmo::linux_iphlp
