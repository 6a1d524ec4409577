// The counting rules: each socket's growth between readings (first seen, opened since, closed
// with or without the kernel's notice), connections whose both ends are local, the rates over the
// measured time, the rest row and the order of the rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "programs/local_connections.h"
#include "programs/program_table.h"
#include "programs/socket_counters.h"
#include "socket_rows.h"

namespace programs {
namespace {

using test::Closed;
using test::Remote;
using test::TimeWait;
using Rows = std::vector<iphlp::VESMO_TCPSOCKET>;

// Feeds one reading to the counters and adds up the returned growth per cookie, so several entries
// for one socket in a reading count together. An entry with zero growth would still appear in the
// map, so expecting an empty map also demands that no entry was returned.
std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> Growth(SocketCounters& counters,
                                                                        const Rows& rows) {
    std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>> by_cookie;
    for (const auto& g : counters.Advance(rows)) {
        by_cookie[g.cookie].first += g.received;
        by_cookie[g.cookie].second += g.sent;
    }
    return by_cookie;
}

using Expected = std::map<std::uint64_t, std::pair<std::uint64_t, std::uint64_t>>;

// One rule as a sequence of readings, all given to the same SocketCounters. A missing cookie in
// the expected map means that the socket must yield no entry.
struct CountingCase {
    const char* what;
    std::vector<Rows> readings;  // the readings in turn
    Expected last;               // growth the last reading gives
};

class Counting : public ::testing::TestWithParam<CountingCase> {};

TEST_P(Counting, GrowthOfTheLastReading) {
    SocketCounters counters;
    const auto& c = GetParam();
    Expected got;
    // Overwritten on each round, so growth from earlier readings is not part of the comparison.
    for (const Rows& rows : c.readings) got = Growth(counters, rows);
    EXPECT_EQ(got, c.last) << c.what;
}

// Rows read as cookie, bytes received, bytes sent. A socket missing from one reading keeps its
// baseline: 500, then nothing, then a notice at 900 gives 400. Missing from two in a row it is
// given up, and the same notice gives nothing. When a notice and a listed row arrive together, the
// growth must total 1000 - 500 = 500 received and 100 - 90 = 10 sent, even though the notice
// stands first and the listed row holds lower counters.
INSTANTIATE_TEST_SUITE_P(
    Rules, Counting,
    ::testing::Values(
        CountingCase{"the first reading only sets baselines", {{Remote(10, 500, 90)}}, {}},
        CountingCase{"a known socket grows by its difference",
                     {{Remote(10, 500, 90)}, {Remote(10, 1500, 100)}},
                     {{10, {1000, 10}}}},
        CountingCase{"a socket opened since the previous reading counts in full",
                     {{Remote(10, 500, 90)}, {Remote(10, 500, 90), Remote(11, 7000, 300)}},
                     {{11, {7000, 300}}}},
        CountingCase{"a new socket counts in full whatever its cookie (per-processor batches)",
                     {{Remote(10, 500, 90)}, {Remote(10, 500, 90), Remote(9, 7000, 300)}},
                     {{9, {7000, 300}}}},
        CountingCase{"a socket given up that comes back starts from its counters then",
                     {{Remote(10, 500, 90)}, {}, {}, {Remote(10, 900, 90)}},
                     {}},
        CountingCase{"a closed socket's notice completes its growth, once",
                     {{Remote(10, 500, 90)}, {Remote(10, 800, 90)}, {Closed(Remote(10, 1000, 95))}},
                     {{10, {200, 5}}}},
        CountingCase{"listed and reported closed in one reading",
                     {{Remote(10, 500, 90)},
                      {Closed(Remote(10, 1000, 100)), Remote(10, 800, 95)}},
                     {{10, {500, 10}}}},
        CountingCase{"the notice comes a reading late: still counted",
                     {{Remote(10, 500, 90)}, {}, {Closed(Remote(10, 900, 90))}},
                     {{10, {400, 0}}}},
        CountingCase{"a notice of a socket never seen stays out (whose was it?)",
                     {{Remote(10, 500, 90)}, {Remote(10, 500, 90), Closed(Remote(12, 4000, 40))}},
                     {}},
        CountingCase{"a notice after the socket was given up counts nothing",
                     {{Remote(10, 500, 90)}, {}, {}, {Closed(Remote(10, 900, 90))}},
                     {}},
        CountingCase{"TIME_WAIT has no counters: no growth, no baseline lost",
                     {{Remote(10, 500, 90)}, {TimeWait(Remote(10, 0, 0))},
                      {Closed(Remote(10, 700, 90))}},
                     {{10, {200, 0}}}},
        CountingCase{"counters below their baseline add nothing",
                     {{Remote(10, 500, 90)}, {Remote(10, 400, 80)}},
                     {}},
        CountingCase{"64-bit counters past 4 GiB",
                     {{Remote(10, 5'000'000'000ULL, 0)}, {Remote(10, 6'000'000'000ULL, 0)}},
                     {{10, {1'000'000'000ULL, 0}}}}));

// Forget drops the baselines, so the bytes moved during the gap are credited to nobody.
TEST(Counting, AfterAFailedReadingTheNextIsABaselineAndOldSocketsStayOld) {
    SocketCounters counters;
    Growth(counters, {Remote(10, 500, 90)});
    counters.Forget();
    // Neither the 400 bytes that socket 10 gained nor the full 50 of socket 20 may count here.
    // This reading becomes the new baseline, and the next gives 1000 - 900 = 100 and 60 - 50 = 10.
    EXPECT_TRUE(Growth(counters, {Remote(10, 900, 90), Remote(20, 50, 5)}).empty());
    EXPECT_EQ(Growth(counters, {Remote(10, 1000, 90), Remote(20, 60, 5)}),
              (Expected{{10, {100, 0}}, {20, {10, 0}}}));
}

// A connection is local when an end is a loopback address or when another open row has the same
// two ends swapped. The byte counters are zero because addresses and ports alone decide.
TEST(LocalConnections, LoopbackAndMirroredEndsAreLocal) {
    using test::Socket4;
    // Rows 2 and 3 are each other's mirror. Row 6 mirrors row 5 but is closed, so it must not turn
    // row 5 into a local connection, nor is it reported itself.
    Rows rows = {
        Socket4(1, "127.0.0.1", 5000, "127.0.0.1", 6000, 0, 0),         // loopback
        Socket4(2, "192.0.2.10", 40000, "192.0.2.10", 8080, 0, 0),      // to our own address
        Socket4(3, "192.0.2.10", 8080, "192.0.2.10", 40000, 0, 0),      // its other end
        Socket4(4, "192.0.2.10", 41000, "198.51.100.7", 443, 0, 0),     // remote
        Socket4(5, "192.0.2.10", 41001, "198.51.100.7", 8080, 0, 0),    // remote, and ...
        Closed(Socket4(6, "198.51.100.7", 8080, "192.0.2.10", 41001, 0, 0)),  // a closed mirror
    };
    // An IPv4 client of a [::] listener: the server's end is ::ffff:192.0.2.10.
    iphlp::VESMO_TCPSOCKET mapped{};
    mapped.dwFamily = 6;
    mapped.qwCookie = 7;
    const unsigned char v4mapped[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 0, 2, 10};
    std::memcpy(mapped.LocalAddr, v4mapped, 16);
    std::memcpy(mapped.RemoteAddr, v4mapped, 16);
    // Ports are stored in network byte order. This is the server's end, 9000 to 42000; cookie 8
    // below is the client's end with plain IPv4 addresses, so the two match only if the mapped
    // form is treated as the same address.
    mapped.dwLocalPort = htons(9000);
    mapped.dwRemotePort = htons(42000);
    rows.push_back(mapped);
    rows.push_back(Socket4(8, "192.0.2.10", 42000, "192.0.2.10", 9000, 0, 0));
    iphlp::VESMO_TCPSOCKET loop6{};
    loop6.dwFamily = 6;
    loop6.qwCookie = 9;
    // Sets the remote address to ::1 and leaves the local one all zero. No row mirrors this one,
    // so the loopback remote address has to be enough.
    loop6.RemoteAddr[15] = 1;
    rows.push_back(loop6);
    const auto local = LocalConnections(rows);
    // Compared as a set, so the order in which the cookies are returned does not matter.
    EXPECT_EQ(std::set<std::uint64_t>(local.begin(), local.end()),
              (std::set<std::uint64_t>{1, 2, 3, 7, 8, 9}));
}

Owner Named(const char* name) { return {name, "", "alice"}; }

// Rates are in bits per second over the measured time: 250000 * 8 / 2.5 = 800000. The rest is what
// the adapters moved beyond the programs' sum: 400000 - 375000 = 25000 received and 10000 - 2500 =
// 7500 sent, turned into rates the same way.
TEST(ProgramTable, RatesOverTheMeasuredTimeAndTheRest) {
    const std::vector<ProgramTraffic> traffic = {
        {Named("curl"), {30, 20}, 125000, 2500, 1},
        {Named("firefox"), {10}, 250000, 0, 12},
    };
    // 2.5 s really passed; the adapters moved more than the programs were given.
    const ProgramTable table = MakeProgramTable(traffic, 2.5, {400000, 10000});
    ASSERT_EQ(table.programs.size(), 2u);
    EXPECT_EQ(table.programs[0].owner.name, "firefox");  // the higher sum first
    EXPECT_DOUBLE_EQ(table.programs[0].received_bps, 800000.0);
    EXPECT_EQ(table.programs[0].connections, 12);
    EXPECT_DOUBLE_EQ(table.programs[1].received_bps, 400000.0);
    EXPECT_DOUBLE_EQ(table.programs[1].sent_bps, 8000.0);
    // The process ids come out in ascending order, although they were given as 30, 20.
    EXPECT_EQ(table.programs[1].pids, (std::vector<std::uint32_t>{20, 30}));
    EXPECT_EQ(table.rest.received, 25000u);
    EXPECT_EQ(table.rest.sent, 7500u);
    EXPECT_DOUBLE_EQ(table.rest.received_bps, 80000.0);
    EXPECT_DOUBLE_EQ(table.rest.sent_bps, 24000.0);
}

// Each direction is limited on its own: 4000 - 5000 is held at 0, where an unsigned subtraction
// would wrap to a huge number, while 6000 - 5000 still gives 1000. A measured time of zero yields
// a rate of 0 instead of a division by zero.
TEST(ProgramTable, TheRestIsNeverBelowZeroAndNoTimeGivesNoRate) {
    const std::vector<ProgramTraffic> traffic = {{Named("curl"), {}, 5000, 5000, 1}};
    const ProgramTable table = MakeProgramTable(traffic, 1.0, {4000, 6000});
    EXPECT_EQ(table.rest.received, 0u);
    EXPECT_EQ(table.rest.sent, 1000u);
    EXPECT_DOUBLE_EQ(MakeProgramTable(traffic, 0.0, {4000, 6000}).programs[0].received_bps, 0.0);
}

// "c" leads through its sent rate alone, so receiving is not the sole sort key. The other two tie
// at zero and fall back to the name, although "b" stood before "a".
TEST(ProgramTable, EqualRatesKeepAStableOrderByName) {
    std::vector<ProgramRow> rows(3);
    rows[0].owner = Named("b");
    rows[1].owner = Named("a");
    rows[2].owner = Named("c");
    rows[2].sent_bps = 1;
    SortByRate(rows);
    EXPECT_EQ(rows[0].owner.name, "c");
    EXPECT_EQ(rows[1].owner.name, "a");
    EXPECT_EQ(rows[2].owner.name, "b");
}

// Adds two tables: curl gets 100 + 200 received and 10 + 20 sent. The rest is summed from each
// table's own rest, 50 and 0 received, then 0 and 10 sent.
TEST(RunningTotals, SinceTheMomentPerProgramAndRest) {
    RunningTotals totals;
    totals.Add(MakeProgramTable({{Named("curl"), {}, 100, 10, 1}}, 1.0, {150, 10}));
    totals.Add(MakeProgramTable({{Named("curl"), {}, 200, 20, 1}, {Named("wget"), {}, 0, 0, 1}},
                                1.0, {200, 30}));
    EXPECT_EQ(totals.Of(Named("curl")), (std::pair<std::uint64_t, std::uint64_t>{300, 30}));
    EXPECT_EQ(totals.Of(Named("wget")), (std::pair<std::uint64_t, std::uint64_t>{0, 0}));
    EXPECT_EQ(totals.Rest(), (std::pair<std::uint64_t, std::uint64_t>{50, 10}));
    // wget moved no bytes, so it is not listed as an owner; asking for it above still answers with
    // zeros.
    ASSERT_EQ(totals.Owners().size(), 1u);
}

}  // namespace
}  // namespace programs
