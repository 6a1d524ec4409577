/*
 * Checks the SQLite store on real files in a temporary folder: where it lies, how it opens, what
 * Record adds and when it warns. Record compares each observation with counters kept in the file,
 * adds the growth to the observation's date and moves the kept counters on, so restarts and
 * several instances can share one file. The tests therefore reopen the store between writes, use
 * two instances, or reach the file through plain SQLite. Within one boot the times given to Seen
 * must rise, as an older reading adds nothing.
 */
#include "usage/store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/usage_fixture.h"

namespace {

using usage::Store;
using testsupport::Day;
using testsupport::Eth;
using testsupport::Seen;

// Opens for writing, creating the file when needed. A failure is noted here but does not stop the
// test, so callers assert on the returned optional before using it.
std::optional<Store> OpenForWrite(const std::string& path) {
    usage::StoreError error;
    std::optional<Store> store = Store::Open(path, Store::Mode::kWrite, &error);
    EXPECT_FALSE(error) << error.detail;
    return store;
}

// The bytes each day holds for the first adapter.
std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> Days(const std::string& path) {
    usage::StoreError error;
    std::optional<Store> store = Store::Open(path, Store::Mode::kRead, &error);
    EXPECT_TRUE(store) << error.detail;
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> days;
    if (!store) return days;
    const std::optional<usage::History> h = store->ReadHistory(Day(2000, 1, 1), &error);
    EXPECT_TRUE(h) << error.detail;
    // An assignment, not a sum: with two adapters on one date the later row would replace the
    // earlier, so the tests that call this record a single adapter.
    for (const usage::DayAmount& d : h->days) days[usage::DateText(d.date)] = {d.received, d.sent};
    return days;
}

// Gives the permission bits alone, or -1 when the file cannot be examined, which equals no real
// mode.
int Mode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

// The first argument counts only as an absolute path; an empty or relative one gives way to
// .local/share under the home folder. With both empty there is no path, shown as an empty string.
TEST(StorePath, FollowsTheDataBaseFolder) {
    EXPECT_EQ(usage::StorePath("/x/data", "/home/u"), "/x/data/vesmo/usage.sqlite3");
    EXPECT_EQ(usage::StorePath("", "/home/u"), "/home/u/.local/share/vesmo/usage.sqlite3");
    EXPECT_EQ(usage::StorePath("relative", "/home/u"), "/home/u/.local/share/vesmo/usage.sqlite3");
    EXPECT_EQ(usage::StorePath("", ""), "");
}

TEST(Store, MakesAPrivateFolderAndFileInWalMode) {
    testsupport::TempDir scratch;
    const std::string path = scratch.File("data/vesmo/usage.sqlite3");
    ASSERT_TRUE(OpenForWrite(path));
    EXPECT_EQ(Mode(scratch.File("data/vesmo")), 0700);
    EXPECT_EQ(Mode(path), 0600);
    // A plain connection shows what the file holds, not what the store reports: WAL mode and
    // user_version both persist in a SQLite database.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Declared before the statements, hence destroyed after them: SQLite wants statements
    // finalized before their connection closes.
    usage::Database owner(db);
    usage::Statement mode(db, "PRAGMA journal_mode");
    ASSERT_EQ(mode.Step(), SQLITE_ROW);
    EXPECT_EQ(mode.Text(0), "wal");
    usage::Statement version(db, "PRAGMA user_version");
    ASSERT_EQ(version.Step(), SQLITE_ROW);
    EXPECT_EQ(version.Int(0), usage::kSchemaVersion);
}

TEST(Store, CountsGrowthFromItsOwnKeptCountersAcrossReopening) {
    testsupport::TempDir scratch;
    const std::string path = scratch.File("usage.sqlite3");
    // Each write opens the store afresh, as a restarted program does.
    const std::vector<usage::Observation> writes = {
        Seen(Day(2027, 1, 3), 100, {Eth(5000, 500)}),   // first sight: a baseline
        Seen(Day(2027, 1, 3), 160, {Eth(6000, 800)}),   // +1000/+300
        Seen(Day(2027, 1, 4), 220, {Eth(6500, 900)}),   // next day +500/+100
        Seen(Day(2027, 1, 4), 280, {Eth(200, 50)}),     // reset: +200/+50
        Seen(Day(2027, 1, 4), 340, {Eth(400, 60)}, "boot-2"),  // reboot: +400/+60
    };
    for (const usage::Observation& o : writes) {
        // The store lives for one pass of the loop, so growth can come only from counters read
        // back from the file: 4 January gets 500 + 200 + 400 = 1100 received.
        std::optional<Store> store = OpenForWrite(path);
        ASSERT_TRUE(store);
        const usage::RecordResult r = store->Record({o});
        ASSERT_FALSE(r.error) << r.error.detail;
    }
    const auto days = Days(path);
    EXPECT_EQ(days.at("2027-01-03"), std::make_pair(std::uint64_t{1000}, std::uint64_t{300}));
    EXPECT_EQ(days.at("2027-01-04"), std::make_pair(std::uint64_t{1100}, std::uint64_t{210}));
}

TEST(Store, TwoInstancesWritingTheSameBytesAddThemOnce) {
    testsupport::TempDir scratch;
    const std::string path = scratch.File("usage.sqlite3");
    std::optional<Store> a = OpenForWrite(path);
    std::optional<Store> b = OpenForWrite(path);
    ASSERT_TRUE(a && b);
    ASSERT_FALSE(a->Record({Seen(Day(2027, 1, 3), 10, {Eth(0, 0)})}).error);
    // Each instance reads the kernel at its own moments; b's late write of an older reading
    // must not look like a reset.
    ASSERT_FALSE(a->Record({Seen(Day(2027, 1, 3), 70, {Eth(700, 70)})}).error);
    ASSERT_FALSE(b->Record({Seen(Day(2027, 1, 3), 75, {Eth(750, 75)})}).error);
    // Taken at 72 s when a reading of 75 s is already kept, so it adds nothing. The five writes
    // after the baseline add 700, 50, 0, 550 and 50, which make 1350; taken as a reset, this one
    // would add 720.
    ASSERT_FALSE(a->Record({Seen(Day(2027, 1, 3), 72, {Eth(720, 72)})}).error);
    ASSERT_FALSE(a->Record({Seen(Day(2027, 1, 3), 130, {Eth(1300, 130)})}).error);
    ASSERT_FALSE(b->Record({Seen(Day(2027, 1, 3), 135, {Eth(1350, 135)})}).error);
    EXPECT_EQ(Days(path).at("2027-01-03"), std::make_pair(std::uint64_t{1350}, std::uint64_t{135}));
}

TEST(Store, AClockSetBackAddsToTheDayItReadsAndRewritesNothing) {
    testsupport::TempDir scratch;
    const std::string path = scratch.File("usage.sqlite3");
    std::optional<Store> s = OpenForWrite(path);
    ASSERT_TRUE(s);
    // Time since boot rises from 10 to 40 s while the date steps back, so no reading is stale. 5
    // January gets 100 + 30 and 4 January gets 50.
    ASSERT_FALSE(s->Record({Seen(Day(2027, 1, 5), 10, {Eth(0, 0)}),
                            Seen(Day(2027, 1, 5), 20, {Eth(100, 10)}),
                            Seen(Day(2027, 1, 4), 30, {Eth(150, 15)}),  // clock set back a day
                            Seen(Day(2027, 1, 5), 40, {Eth(180, 18)})})
                     .error);
    const auto days = Days(path);
    EXPECT_EQ(days.at("2027-01-05"), std::make_pair(std::uint64_t{130}, std::uint64_t{13}));
    EXPECT_EQ(days.at("2027-01-04"), std::make_pair(std::uint64_t{50}, std::uint64_t{5}));
}

TEST(Store, ANewAdapterInAnUsedStoreCountsWhole) {
    testsupport::TempDir scratch;
    const std::string path = scratch.File("usage.sqlite3");
    std::optional<Store> s = OpenForWrite(path);
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->Record({Seen(Day(2027, 1, 5), 10, {Eth(1000, 100)})}).error);
    // The store already knows an adapter, so usb0 must have appeared later and its 77 bytes are
    // new. In an empty store they would be a baseline.
    ASSERT_FALSE(s->Record({Seen(Day(2027, 1, 5), 20, {Eth(1000, 100), Eth(77, 7, "usb0", "usb0")})}).error);
    usage::StoreError error;
    const auto h = s->ReadHistory(Day(2027, 1, 1), &error);
    ASSERT_TRUE(h);
    // The first adapter gave a baseline and then no growth, and neither makes a day row; the one
    // row is usb0's.
    ASSERT_EQ(h->days.size(), 1u);
    EXPECT_EQ(h->days[0].received, 77u);
    EXPECT_EQ(h->adapters.size(), 2u);
}

TEST(Store, KeepsTheLatestNameUnderTheSameAddress) {
    testsupport::TempDir scratch;
    const std::string path = scratch.File("usage.sqlite3");
    std::optional<Store> s = OpenForWrite(path);
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->Record({Seen(Day(2027, 1, 5), 10, {Eth(0, 0)})}).error);
    // The adapter is found by its key, so under the new name its kept counters still apply and 10
    // - 0 is counted.
    ASSERT_FALSE(s->Record({Seen(Day(2027, 1, 5), 20, {Eth(10, 1, "00-A0-C9-12-34-56", "enp3s0")})}).error);
    usage::StoreError error;
    const auto h = s->ReadHistory(Day(2027, 1, 1), &error);
    ASSERT_TRUE(h && h->adapters.size() == 1);
    EXPECT_EQ(h->adapters[0].name, "enp3s0");
    EXPECT_EQ(h->days.at(0).received, 10u);
}

TEST(Store, ALaterVersionIsReadButNeverWritten) {
    testsupport::TempDir scratch;
    const std::string path = scratch.File("usage.sqlite3");
    {
        std::optional<Store> s = OpenForWrite(path);
        ASSERT_TRUE(s);
        ASSERT_FALSE(s->Record({Seen(Day(2027, 1, 5), 10, {Eth(0, 0)}), Seen(Day(2027, 1, 5), 20, {Eth(5, 5)})}).error);
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        usage::Database owner(db);
        // Raising the number changes no table, which is why reading can still return 5 and 5 while
        // writing is refused.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    usage::StoreError error;
    EXPECT_FALSE(Store::Open(path, Store::Mode::kWrite, &error));
    EXPECT_EQ(error.fault, usage::StoreFault::kLaterVersion);
    EXPECT_EQ(Days(path).at("2027-01-05"), std::make_pair(std::uint64_t{5}, std::uint64_t{5}));
}

TEST(Store, TellsAFileThatIsNoStore) {
    testsupport::TempDir scratch;
    struct Case {
        const char* what;
        std::string content;  // empty: another program's SQLite database
    } cases[] = {{"text", std::string(5000, 'x')}, {"another database", ""}};
    for (const Case& c : cases) {
        const std::string path = scratch.File(std::string(c.what) + ".sqlite3");
        if (c.content.empty()) {
            sqlite3* db = nullptr;
            sqlite3_open(path.c_str(), &db);
            usage::Database owner(db);
            // SQLite leaves a new file empty until something is stored. Without this table the
            // file would have zero bytes, and such a file reads as a store without history.
            sqlite3_exec(db, "CREATE TABLE notes(t TEXT)", nullptr, nullptr, nullptr);
        } else {
            std::ofstream(path) << c.content;
        }
        // Reading comes second on the same file, so it also shows that the refused open for
        // writing did not turn the file into a store.
        for (Store::Mode mode : {Store::Mode::kWrite, Store::Mode::kRead}) {
            usage::StoreError error;
            EXPECT_FALSE(Store::Open(path, mode, &error)) << c.what;
            EXPECT_EQ(error.fault, usage::StoreFault::kNotAStore) << c.what << ": " << error.detail;
        }
    }
}

TEST(Store, AnEmptyOrMissingFileReadsAsNoHistoryAndIsNotMade) {
    testsupport::TempDir scratch;
    usage::StoreError error;
    EXPECT_FALSE(Store::Open(scratch.File("none/usage.sqlite3"), Store::Mode::kRead, &error));
    EXPECT_EQ(error.fault, usage::StoreFault::kCannotOpen);
    // Opening for reading must leave no trace, not even the missing parent folder.
    EXPECT_FALSE(std::filesystem::exists(scratch.File("none")));
    std::ofstream(scratch.File("empty.sqlite3")).flush();
    std::optional<Store> s = Store::Open(scratch.File("empty.sqlite3"), Store::Mode::kRead, &error);
    ASSERT_TRUE(s) << error.detail;
    const auto h = s->ReadHistory(Day(2027, 1, 1), &error);
    ASSERT_TRUE(h);
    EXPECT_TRUE(h->adapters.empty());
}

TEST(Store, WarnsOncePerThresholdPerPeriodEvenAfterReopening) {
    testsupport::TempDir scratch;
    const std::string path = scratch.File("usage.sqlite3");
    {
        std::optional<Store> s = OpenForWrite(path);
        ASSERT_TRUE(s);
        ASSERT_FALSE(s->WriteAllowance(usage::kSumSubject, {std::uint64_t{1000}, 10}));
        // A baseline of 0 in the period from 10 December; the steps below begin on 10 January, the
        // first day of the next period.
        ASSERT_FALSE(s->Record({Seen(Day(2027, 1, 5), 10, {Eth(0, 0)})}).error);
    }
    struct Step {
        usage::Date date;
        // Cumulative, not the step's own growth: the period from 10 January has used 1200 by its
        // last step, so 2000 on 10 February leaves 800 for the new one.
        std::uint64_t counter;
        std::vector<int> warned;
    } steps[] = {
        {Day(2027, 1, 10), 700, {}},
        {Day(2027, 1, 10), 810, {80}},
        {Day(2027, 1, 11), 820, {}},
        {Day(2027, 1, 12), 1100, {100}},  // 90 and 100 at once: one warning, the higher
        {Day(2027, 1, 13), 1200, {}},
        {Day(2027, 2, 10), 2000, {80}},   // a new period: 800 of 1000 again
    };
    std::int64_t at = 20;
    for (const Step& step : steps) {
        std::optional<Store> s = OpenForWrite(path);  // a restart before every write
        ASSERT_TRUE(s);
        // The time since boot grows by 60 s per step, across the reopenings too; a reading earlier
        // than the kept one would be stale and add nothing.
        const usage::RecordResult r = s->Record({Seen(step.date, at += 60, {Eth(step.counter, 0)})});
        ASSERT_FALSE(r.error) << r.error.detail;
        std::vector<int> warned;
        for (const usage::Warning& w : r.warnings) {
            warned.push_back(w.percent);
            EXPECT_EQ(w.allowance, 1000u);
            EXPECT_EQ(w.subject, usage::kSumSubject);
        }
        EXPECT_EQ(warned, step.warned) << usage::DateText(step.date) << " " << step.counter;
    }
}

TEST(Store, AllowancesAreKeptPerSubject) {
    testsupport::TempDir scratch;
    std::optional<Store> s = OpenForWrite(scratch.File("usage.sqlite3"));
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->WriteAllowance("00-A0-C9-12-34-56", {std::uint64_t{50000000000}, 31}));
    // A billing day is kept even where no amount is set, as it also decides where the periods
    // begin.
    ASSERT_FALSE(s->WriteAllowance(usage::kSumSubject, {std::nullopt, 15}));
    usage::StoreError error;
    const auto h = s->ReadHistory(Day(2027, 1, 1), &error);
    ASSERT_TRUE(h);
    EXPECT_EQ(usage::AllowanceOf(*h, "00-A0-C9-12-34-56").bytes, 50000000000u);
    EXPECT_EQ(usage::AllowanceOf(*h, "00-A0-C9-12-34-56").billing_day, 31);
    EXPECT_FALSE(usage::AllowanceOf(*h, usage::kSumSubject).bytes);
    EXPECT_EQ(usage::AllowanceOf(*h, usage::kSumSubject).billing_day, 15);
    // A subject without a stored allowance gets day 1, so its periods are calendar months.
    EXPECT_EQ(usage::AllowanceOf(*h, "other").billing_day, 1);
}

}  // namespace

namespace {

TEST(Store, AStoreLockedTooLongFailsTheWriteAndTheNextOneCounts) {
    testsupport::TempDir scratch;
    const std::string path = scratch.File("usage.sqlite3");
    std::optional<Store> s = OpenForWrite(path);
    ASSERT_TRUE(s);
    ASSERT_FALSE(s->Record({Seen(Day(2027, 1, 5), 10, {Eth(0, 0)})}).error);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    usage::Database owner(other);
    // BEGIN IMMEDIATE takes SQLite's write lock at once without changing any data, so the store's
    // own write cannot go through before the COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    const usage::RecordResult locked = s->Record({Seen(Day(2027, 1, 5), 20, {Eth(100, 10)})});
    EXPECT_EQ(locked.error.fault, usage::StoreFault::kLocked) << locked.error.detail;
    ASSERT_EQ(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    // The failed write left the kept counters at 0, so this reading counts from there: 150
    // received, including the 100 that could not be written.
    ASSERT_FALSE(s->Record({Seen(Day(2027, 1, 5), 30, {Eth(150, 15)})}).error);
    EXPECT_EQ(Days(path).at("2027-01-05"), std::make_pair(std::uint64_t{150}, std::uint64_t{15}));
}

}  // namespace
