/*
 * Checks that the recorder holds on to observations while the store cannot be written, and that it
 * begins afresh beside a damaged file. Observations go in through Submit, Flush or the recorder's
 * end gets them written, and outcomes come back through the callback that Outcomes supplies. The
 * amounts are then read back through a separate read-only store. Because counters are cumulative,
 * a late write still gives the right amounts as long as each day's last reading survives.
 */
#include "usage/recorder.h"

#include <filesystem>
#include <fstream>
#include <mutex>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/usage_fixture.h"

namespace {

using testsupport::Day;
using testsupport::Eth;
using testsupport::Seen;

struct Outcomes {
    std::mutex mutex;
    std::vector<usage::Recorder::Outcome> list;
    // The callback holds a pointer to this object, so an Outcomes must outlive the recorder it is
    // given to; the tests declare it outside the recorder's block. The lock lets the callback run
    // on another thread.
    usage::Recorder::OutcomeFn Collector() {
        return [this](const usage::Recorder::Outcome& o) {
            std::lock_guard lock(mutex);
            list.push_back(o);
        };
    }
};

std::uint64_t ReceivedOn(const std::string& path, usage::Date date) {
    usage::StoreError error;
    auto store = usage::Store::Open(path, usage::Store::Mode::kRead, &error);
    // A store that cannot be opened or read gives 0, the same as a day without traffic, so the
    // tests expect nonzero amounts.
    if (!store) return 0;
    std::uint64_t received = 0;
    const std::optional<usage::History> h = store->ReadHistory(Day(2000, 1, 1), &error);
    if (!h) return 0;
    for (const auto& d : h->days)
        if (d.date == date) received += d.received;
    return received;
}

TEST(Recorder, WhatCouldNotBeWrittenIsWrittenNextTimeOnItsOwnDay) {
    testsupport::TempDir scratch;
    const std::string blocker = scratch.File("data");
    // A plain file at this place stops the folders below it from being made, so the store cannot
    // be opened until the file is removed.
    std::ofstream(blocker) << "a file where the folder should be";
    const std::string path = blocker + "/vesmo/usage.sqlite3";
    Outcomes outcomes;
    {
        usage::Recorder recorder(path, outcomes.Collector());
        recorder.Submit(Seen(Day(2027, 1, 3), 10, {Eth(0, 0)}));
        recorder.Submit(Seen(Day(2027, 1, 3), 70, {Eth(300, 30)}));
        recorder.Flush();
        recorder.Submit(Seen(Day(2027, 1, 4), 130, {Eth(500, 50)}));
        recorder.Flush();
        ASSERT_FALSE(outcomes.list.empty());
        EXPECT_EQ(outcomes.list.back().error.fault, usage::StoreFault::kCannotOpen);
        std::filesystem::remove(blocker);
        recorder.Submit(Seen(Day(2027, 1, 4), 190, {Eth(900, 90)}));
    }  // the recorder writes what is left before it ends
    EXPECT_FALSE(outcomes.list.back().error) << outcomes.list.back().error.detail;
    EXPECT_EQ(ReceivedOn(path, Day(2027, 1, 3)), 300u);
    // (500 - 300) + (900 - 500) = 600: the growth between the last reading of 3 January and the
    // first of 4 January belongs to the later day.
    EXPECT_EQ(ReceivedOn(path, Day(2027, 1, 4)), 600u);
}

TEST(Recorder, KeepsADamagedOrForeignFileAsideAndBeginsANewStore) {
    struct Case {
        const char* what;
        bool damage_a_store;  // else: a file of text
    } cases[] = {{"text", false}, {"damaged store", true}};
    for (const Case& c : cases) {
        testsupport::TempDir scratch;
        const std::string path = scratch.File("usage.sqlite3");
        std::string original;
        if (c.damage_a_store) {
            {
                usage::StoreError error;
                auto store = usage::Store::Open(path, usage::Store::Mode::kWrite, &error);
                ASSERT_TRUE(store);
                std::vector<usage::AdapterSample> many;
                // 300 adapters make the file larger than the 4096 bytes kept below, so that there
                // is something to overwrite.
                for (int i = 0; i < 300; ++i) many.push_back(Eth(1, 1, "key" + std::to_string(i), "n"));
                ASSERT_FALSE(store->Record({Seen(Day(2027, 1, 3), 10, many)}).error);
            }
            // The block above has closed the store, so SQLite no longer has the file open while it
            // is overwritten.
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(4096);  // every page after the first
            f << std::string(static_cast<std::size_t>(std::filesystem::file_size(path)) - 4096, '\x5a');
        } else {
            original = std::string(5000, 't');
            std::ofstream(path) << original;
        }
        Outcomes outcomes;
        {
            usage::Recorder recorder(path, outcomes.Collector());
            recorder.Submit(Seen(Day(2027, 1, 3), 20, {Eth(100, 10)}));
            recorder.Submit(Seen(Day(2027, 1, 3), 80, {Eth(400, 40)}));
        }
        ASSERT_FALSE(outcomes.list.empty()) << c.what;
        const std::string aside = outcomes.list.front().set_aside;
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(aside.rfind(path + ".damaged-", 0), 0u) << c.what << ": " << aside;
        ASSERT_TRUE(std::filesystem::exists(aside)) << c.what;
        if (!original.empty()) {
            std::ifstream in(aside);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
        }
        EXPECT_FALSE(outcomes.list.back().error) << c.what << ": " << outcomes.list.back().error.detail;
        // The new store began with the first reading it could write.
        EXPECT_GT(ReceivedOn(path, Day(2027, 1, 3)), 0u) << c.what;
    }
}

TEST(TrimPending, KeepsTheLastObservationOfEachDay) {
    std::vector<usage::Observation> pending;
    for (int i = 0; i < 5; ++i) pending.push_back(Seen(Day(2027, 1, 3), i, {}));
    pending.push_back(Seen(Day(2027, 1, 4), 10, {}));
    pending.push_back(Seen(Day(2027, 1, 5), 11, {}));
    // Seven observations become three: of the five on 3 January only the last, taken at 4 s,
    // stays. Counters are cumulative, so it covers the growth the dropped ones showed.
    usage::TrimPending(pending, 3);
    ASSERT_EQ(pending.size(), 3u);
    EXPECT_EQ(pending[0].boot_ns, 4 * testsupport::kSecond);
    EXPECT_EQ(pending[1].date, Day(2027, 1, 4));
    // Three days do not fit into two places, so the oldest day goes.
    usage::TrimPending(pending, 2);
    EXPECT_EQ(pending[0].date, Day(2027, 1, 4));
}

}  // namespace
