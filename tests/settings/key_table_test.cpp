// The typed key table: read order and defaults taken from the target as it is then, the separate
// order of the writes, keys left out, and the check of a table against the program's key list.
#include "settings/key_table.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "settings/key_list.h"
#include "settings/stored_values.h"
#include "support/temp_dir.h"

namespace settings {
namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;

struct Gadget {
    std::int32_t size = 9;
    std::int32_t width = 0;
    bool shown = true;
    std::optional<std::string> label;
    std::vector<std::string> applied;
};

// Read in this order; written shown, label, width, size.
constexpr std::array<KeySpec, 4> kGadgetKeys = {{
    {{"main", "size"}, ValueType::kInt, DefaultSource::kCurrentState, 9, 3},
    // Its default is the gadget's width when it is read, which the size read before sets.
    {{"main", "width"}, ValueType::kInt, DefaultSource::kCurrentState, 0, 2},
    {{"view", "shown"}, ValueType::kBool, DefaultSource::kConstant, true, 0},
    {{"main", "label"}, ValueType::kText, DefaultSource::kConstant, "全アダプタ合計", 1},
}};

SettingsTable<Gadget> GadgetTable() {
    SettingsTable<Gadget> table(kGadgetKeys);
    table.Int(
        0,
        [](Gadget& g, std::int32_t v) {
            g.size = v;
            g.width = v * 10;
            g.applied.push_back("size");
        },
        [](const Gadget& g) { return g.size; });
    table.Int(
        1,
        [](Gadget& g, std::int32_t v) {
            g.width = v;
            g.applied.push_back("width");
        },
        [](const Gadget& g) { return g.width; });
    table.Bool(
        2,
        [](Gadget& g, bool v) {
            g.shown = v;
            g.applied.push_back("shown");
        },
        [](const Gadget& g) { return g.shown; });
    table.Text(
        3,
        [](Gadget& g, const std::string& v) {
            g.label = v;
            g.applied.push_back("label");
        },
        [](const Gadget& g) { return g.label; });
    return table;
}

TEST(KeyTable, ReadsInListOrderApplyingEachValueBeforeTheNextDefault) {
    Gadget gadget;
    ReadSettings(GadgetTable(), ProfileFile::FromBytes("[main]\r\nsize=12\r\n"), gadget);
    EXPECT_EQ(gadget.applied, (std::vector<std::string>{"size", "width", "shown", "label"}));
    EXPECT_EQ(gadget.size, 12);
    EXPECT_EQ(gadget.width, 120);
    EXPECT_TRUE(gadget.shown);
    EXPECT_EQ(gadget.label, "全アダプタ合計");
}

TEST(KeyTable, ReadsEachTypeByItsRules) {
    Gadget gadget;
    ReadSettings(
        GadgetTable(),
        ProfileFile::FromBytes("[MAIN]\nSIZE=0x10\nwidth=wide\nlabel=\"x y\"\n[view]\nshown=2\n"),
        gadget);
    EXPECT_EQ(gadget.size, 16);
    EXPECT_EQ(gadget.width, 160);
    EXPECT_TRUE(gadget.shown);
    EXPECT_EQ(gadget.label, "x y");
}

TEST(KeyTable, WritesInTheWriteOrderAndLeavesOutKeysWithoutValue) {
    Gadget gadget;
    gadget.size = 11;
    gadget.width = -4;
    gadget.shown = false;
    ProfileFile file;
    WriteSettings(GadgetTable(), gadget, file);
    EXPECT_EQ(file.ToBytes(), "[view]\r\nshown=0\r\n[main]\r\nwidth=-4\r\nsize=11\r\n");
}

TEST(KeyTable, FilePassesRoundTrip) {
    TempDir dir;
    const std::string path = dir.File("vesmo0.ini");
    Gadget written;
    written.size = 7;
    written.width = 300;
    written.shown = false;
    written.label = "00-A0-C9-12-34-56";
    ASSERT_TRUE(WriteSettingsFile(path, GadgetTable(), written).ok());
    Gadget read;
    ReadSettings(GadgetTable(), ProfileFile::Load(path), read);
    EXPECT_EQ(read.size, 7);
    EXPECT_EQ(read.width, 300);
    EXPECT_FALSE(read.shown);
    EXPECT_EQ(read.label, "00-A0-C9-12-34-56");
    EXPECT_EQ(ReadBytes(path),
              "[view]\r\nshown=0\r\n[main]\r\nlabel=00-A0-C9-12-34-56\r\nwidth=300\r\nsize=7\r\n");
}

TEST(KeyTable, BindingProblemsAreNamed) {
    SettingsTable<Gadget> table(kGadgetKeys);
    const auto ignore_int = [](Gadget&, std::int32_t) {};
    const auto no_int = [](const Gadget&) { return 0; };
    table.Int(0, ignore_int, no_int);
    table.Int(0, ignore_int, no_int);
    table.Int(2, ignore_int, no_int);
    table.Int(4, ignore_int, no_int);
    EXPECT_EQ(
        table.Problems(),
        (std::vector<std::string>{
            "[main] size is bound twice", "[view] shown is bound as int, listed as bool",
            "key 4 is not listed", "[main] width is not bound", "[main] label is not bound"}));
    EXPECT_TRUE(GadgetTable().Problems().empty());
}

TEST(KeyList, ProgramListHasEachKeyOnceAndEachWriteOnce) {
    EXPECT_EQ(KeyListProblems(kSettingsKeys), std::vector<std::string>{});
    EXPECT_EQ(kSettingsKeys.size(), 41u);
}

TEST(KeyList, ListProblemsAreNamed) {
    const std::array<KeySpec, 3> keys = {{
        {{"a", "x"}, ValueType::kInt, DefaultSource::kConstant, 0, 0},
        {{"a", "x"}, ValueType::kInt, DefaultSource::kConstant, 0, 0},
        {{"a", "y"}, ValueType::kInt, DefaultSource::kConstant, 0, 7},
    }};
    EXPECT_EQ(KeyListProblems(keys),
              (std::vector<std::string>{"[a] x is listed twice",
                                        "[a] y is written at 7, past the last write",
                                        "write 0 is taken by 2 keys", "write 1 is taken by 0 keys",
                                        "write 2 is taken by 0 keys"}));
}

struct IndexCase {
    std::int32_t stored;
    std::int32_t count;
    std::int32_t expected;
};
class ItemIndexTest : public testing::TestWithParam<IndexCase> {};
TEST_P(ItemIndexTest, IndexNamingNoItemGivesTheDefault) {
    EXPECT_EQ(ItemIndexOrDefault(GetParam().stored, GetParam().count, 9), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Table, ItemIndexTest,
                         testing::Values(IndexCase{0, 11, 0}, IndexCase{10, 11, 10},
                                         IndexCase{11, 11, 9}, IndexCase{-1, 11, 9},
                                         IndexCase{INT32_MIN, 11, 9}, IndexCase{0, 0, 9}));

TEST(StoredValues, FullScaleAndIntervalOfZeroOrBelowGiveTheDefault) {
    EXPECT_EQ(FullScaleOrDefault(64000, 10000000), 64000);
    EXPECT_EQ(FullScaleOrDefault(0, 10000000), 10000000);
    EXPECT_EQ(FullScaleOrDefault(-5, 10000000), 10000000);
    EXPECT_EQ(IntervalOrDefault(1, 60000), 1);
    EXPECT_EQ(IntervalOrDefault(0, 60000), 60000);
    EXPECT_EQ(IntervalOrDefault(INT32_MIN, 60000), 60000);
}

}  // namespace
}  // namespace settings
