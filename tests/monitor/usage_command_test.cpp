/*
 * Runs the usage command against files in a scratch folder and checks its exit status, output and
 * error text. RunCommand hands the command two temporary files in place of real output streams and
 * returns what was written to them. The first test records two readings made by Today in a real
 * store and lets the store close before the command reads the same path; the others give it a path
 * where nothing exists and a file that is not a database.
 */
#include "monitor/usage_command.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "usage/clock.h"
#include "usage/store.h"

namespace {

using Scratch = testsupport::TempDir;

struct CommandRun {
    int status;
    std::string out, err;
};

CommandRun RunCommand(const std::string& path, bool json) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The command has to finish before the loop below reads the files back; the two texts start
    // empty.
    CommandRun r{monitor::RunUsageCommand(path, json, out, err), {}, {}};
    for (auto [file, text] : {std::pair{out, &r.out}, std::pair{err, &r.err}}) {
        // The position stands at the end after writing, so without the rewind the read would find
        // nothing.
        std::rewind(file);
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text->append(chunk, n);
        std::fclose(file);
    }
    return r;
}

// The date comes from the real clock because the command labels its rows relative to today.
usage::Observation Today(std::int64_t at, std::uint64_t received, std::uint64_t sent) {
    const usage::Moment now = usage::Now();
    usage::Observation o;
    o.boot_id = "b";
    o.boot_ns = at;
    o.wall_time = now.wall_time;
    o.date = now.date;
    usage::AdapterSample a;
    a.key = "00-A0-C9-12-34-56";
    a.name = "eth0";
    a.received = received;
    a.sent = sent;
    o.adapters = {a};
    return o;
}

TEST(UsageCommand, PrintsTodaysBytesAsJsonAndText) {
    Scratch scratch;
    const std::string path = scratch.File("vesmo/usage.sqlite3");
    {
        usage::StoreError error;
        auto store = usage::Store::Open(path, usage::Store::Mode::kWrite, &error);
        ASSERT_TRUE(store) << error.detail;
        // The first reading is the baseline: 1123 - 1000 = 123 received and 145 - 100 = 45 sent.
        ASSERT_FALSE(store->Record({Today(1, 1000, 100), Today(2, 1123, 145)}).error);
    }
    const std::string today = usage::DateText(usage::Now().date);
    const CommandRun json = RunCommand(path, true);
    EXPECT_EQ(json.status, 0);
    EXPECT_EQ(json.err, "");
    // rfind from position 0 can match at the very start alone, so this is a "starts with" check.
    EXPECT_EQ(json.out.rfind("{\"adapters\":[{\"id\":\"00-A0-C9-12-34-56\",\"name\":\"eth0\",\"days\":[", 0), 0u);
    EXPECT_NE(json.out.find("{\"date\":\"" + today + "\",\"received\":123,\"sent\":45}]"), std::string::npos)
        << json.out;
    EXPECT_EQ(json.out.back(), '\n');
    const CommandRun text = RunCommand(path, false);
    EXPECT_EQ(text.status, 0);
    EXPECT_NE(text.out.find("eth0 (00-A0-C9-12-34-56)\n  今日 (" + today + ")"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("123 Byte  送信    45.0 Byte"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("全アダプタ合計"), std::string::npos);
}

TEST(UsageCommand, NothingRecordedYetIsAnEmptyHistory) {
    Scratch scratch;
    const CommandRun r = RunCommand(scratch.File("none/usage.sqlite3"), true);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("{\"adapters\":[],\"sum\":{\"days\":[", 0), 0u) << r.out;
    // Asking for the history must not create the folder.
    EXPECT_FALSE(std::filesystem::exists(scratch.File("none")));
}

TEST(UsageCommand, AStoreThatCannotBeReadGivesOneLineAndStatusOne) {
    Scratch scratch;
    const std::string path = scratch.File("usage.sqlite3");
    // The file exists but has no SQLite header, which is a failure and not an empty history.
    std::ofstream(path) << std::string(4096, 'x');
    for (bool json : {true, false}) {
        const CommandRun r = RunCommand(path, json);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("vesmo: 使用量の履歴を読めません: " + path, 0), 0u) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    }
}

}  // namespace
