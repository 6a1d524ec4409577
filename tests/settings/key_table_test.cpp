// The typed key table: read order and defaults taken from the target as it is then, the separate
// order of the writes, keys left out, and the check of a table against the program's key list.
#include "settings/key_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "settings/key_list.h"
#include "settings/stored_values.h"
#include "temp_dir.h"

namespace settings {
namespace {

using testing_support::ReadBytes;
using testing_support::TempDir;

struct Gadget {
    std::int32_t size = 9;
    std::int32_t width = 0;
    bool shown = true;
    std::optional<std::string> label;
    std::vector<std::string> applied;
};

SettingsTable<Gadget> GadgetTable() {
    SettingsTable<Gadget> table;
    table.keys.push_back(IntKey<Gadget>(
        "main", "size", [](const Gadget& g) { return g.size; },
        [](Gadget& g, std::int32_t v) {
            g.size = v;
            g.applied.push_back("size");
        },
        [](const Gadget& g) { return g.size; }));
    // Its default follows the size read just before.
    table.keys.push_back(IntKey<Gadget>(
        "main", "width", [](const Gadget& g) { return g.size * 10; },
        [](Gadget& g, std::int32_t v) {
            g.width = v;
            g.applied.push_back("width");
        },
        [](const Gadget& g) { return g.width; }));
    table.keys.push_back(BoolKey<Gadget>(
        "view", "shown", true,
        [](Gadget& g, bool v) {
            g.shown = v;
            g.applied.push_back("shown");
        },
        [](const Gadget& g) { return g.shown; }));
    table.keys.push_back(TextKey<Gadget>(
        "main", "label", "全アダプタ合計",
        [](Gadget& g, const std::string& v) {
            g.label = v;
            g.applied.push_back("label");
        },
        [](const Gadget& g) { return g.label; }));
    table.write_order = {{"view", "shown"}, {"main", "label"}, {"main", "width"}, {"main", "size"}};
    return table;
}

TEST(KeyTable, ReadsInTableOrderApplyingEachValueBeforeTheNextDefault) {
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
    ReadSettingsFile(path, GadgetTable(), read);
    EXPECT_EQ(read.size, 7);
    EXPECT_EQ(read.width, 300);
    EXPECT_FALSE(read.shown);
    EXPECT_EQ(read.label, "00-A0-C9-12-34-56");
    EXPECT_EQ(ReadBytes(path),
              "[view]\r\nshown=0\r\n[main]\r\nlabel=00-A0-C9-12-34-56\r\nwidth=300\r\nsize=7\r\n");
}

TEST(KeyTable, ShapeProblemsAreNamed) {
    const std::vector<KeyName> keys = {{"a", "x"}, {"a", "y"}, {"a", "x"}};
    const std::vector<KeyName> writes = {{"a", "x"}, {"a", "z"}, {"a", "x"}};
    EXPECT_EQ(TableShapeProblems(keys, writes),
              (std::vector<std::string>{"[a] y is never written", "[a] x is read twice",
                                        "[a] z is written but no key", "[a] x is written twice"}));
}

TEST(KeyList, EveryKeyIsReadOnceAndWrittenOnce) {
    const std::vector<KeyName> keys = [] {
        std::vector<KeyName> names;
        for (const ListedKey& key : kSettingsKeys) names.push_back(key.name);
        return names;
    }();
    const std::vector<KeyName> writes(kSettingsWriteOrder.begin(), kSettingsWriteOrder.end());
    EXPECT_TRUE(TableShapeProblems(keys, writes).empty());
}

// A table made from the list itself, with constant defaults where the list knows them.
struct Anything {};
SettingsTable<Anything> TableFromList() {
    SettingsTable<Anything> table;
    for (const ListedKey& listed : kSettingsKeys) {
        SettingValue value = std::visit(
            [&](const auto& v) -> SettingValue {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>)
                    return std::int32_t{9};
                else if constexpr (std::is_same_v<V, std::string_view>)
                    return std::string(v);
                else
                    return v;
            },
            listed.design_default);
        table.keys.push_back(SettingKey<Anything>{
            listed.name, listed.type, [value](const Anything&) { return value; },
            [](Anything&, const SettingValue&) {},
            [value](const Anything&) { return std::optional<SettingValue>(value); }});
    }
    table.write_order.assign(kSettingsWriteOrder.begin(), kSettingsWriteOrder.end());
    return table;
}

TEST(KeyList, TableThatFollowsTheListHasNoDifferences) {
    EXPECT_TRUE(DifferencesFromKeyList(TableFromList(), Anything{}).empty());
}

TEST(KeyList, TyposTypesDefaultsAndOrderAreCaught) {
    SettingsTable<Anything> table = TableFromList();
    table.keys[24].name.key = "2Line";      // form 2line
    table.keys[2].type = ValueType::kBool;  // vesmo graph_mode
    table.keys[9].default_value = [](const Anything&) { return SettingValue(0x008080); };  // color0
    std::swap(table.write_order[4], table.write_order[5]);  // rate1 and rate2
    EXPECT_EQ(DifferencesFromKeyList(table, Anything{}),
              (std::vector<std::string>{
                  "key 3 [vesmo] graph_mode is bool, not int",
                  "key 10 [vesmo] color0 defaults to 32896",
                  "key 25 is [form] 2Line, not [form] 2line",
                  "write 5 is [vesmo] rate2, not [vesmo] rate1",
                  "write 6 is [vesmo] rate1, not [vesmo] rate2",
              }));
}

TEST(KeyList, MissingKeyIsCaught) {
    SettingsTable<Anything> table = TableFromList();
    table.keys.pop_back();
    table.write_order.pop_back();
    const auto differences = DifferencesFromKeyList(table, Anything{});
    ASSERT_EQ(differences.size(), 2u);
    EXPECT_EQ(differences[0], "the table has 40 keys, not 41");
    EXPECT_EQ(differences[1], "the table writes 40 keys, not 41");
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
