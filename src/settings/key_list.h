// The program's settings keys as its files hold them: sections, key names, types, the defaults
// that are constants, the order start-up reads them in, and the order of the writes at close.
// Users' existing files depend on every name here; the window's table is checked against it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "settings/key_table.h"

namespace settings {

enum class DefaultSource {
    kConstant,      // the same value always
    kCurrentState,  // the target's state when the key is read (the design at start-up)
};

// The default on the design state where it is known; monostate where it depends on the system
// (a font's size in points).
using DesignDefault = std::variant<std::monostate, std::int32_t, bool, std::string_view>;

struct ListedKey {
    KeyName name;
    ValueType type;
    DefaultSource source;
    DesignDefault design_default;
};

// The system colour value of the window text colour, as the files hold it.
inline constexpr std::int32_t kClWindowText = static_cast<std::int32_t>(0x80000008u);

inline constexpr std::array<ListedKey, 41> kSettingsKeys = {{
    {{"vesmo", "disp_graph"}, ValueType::kBool, DefaultSource::kCurrentState, true},
    {{"vesmo", "disp_digit"}, ValueType::kBool, DefaultSource::kCurrentState, true},
    {{"vesmo", "graph_mode"}, ValueType::kInt, DefaultSource::kConstant, 2},
    {{"vesmo", "rate0"}, ValueType::kInt, DefaultSource::kCurrentState, 9},
    {{"vesmo", "rate2"}, ValueType::kInt, DefaultSource::kConstant, 10000000},
    {{"vesmo", "rate1"}, ValueType::kInt, DefaultSource::kCurrentState, 9},
    {{"vesmo", "rate3"}, ValueType::kInt, DefaultSource::kConstant, 10000000},
    {{"vesmo", "interval"}, ValueType::kInt, DefaultSource::kConstant, 1},
    {{"vesmo", "interval2"}, ValueType::kInt, DefaultSource::kConstant, 60000},
    {{"vesmo", "color0"}, ValueType::kInt, DefaultSource::kConstant, 0x808000},
    {{"vesmo", "color1"}, ValueType::kInt, DefaultSource::kConstant, 0},
    {{"vesmo", "color2"}, ValueType::kInt, DefaultSource::kConstant, 0x00FFFF},
    {{"vesmo", "color3"}, ValueType::kInt, DefaultSource::kConstant, 0x808000},
    {{"vesmo", "color4"}, ValueType::kInt, DefaultSource::kConstant, 0},
    {{"vesmo", "color5"}, ValueType::kInt, DefaultSource::kConstant, 0x00FFFF},
    {{"vesmo", "line"}, ValueType::kBool, DefaultSource::kCurrentState, true},
    {{"vesmo", "grad"}, ValueType::kBool, DefaultSource::kCurrentState, false},
    {{"form", "Top"}, ValueType::kInt, DefaultSource::kConstant, 0},
    {{"form", "Left"}, ValueType::kInt, DefaultSource::kConstant, 0},
    {{"form", "Height"}, ValueType::kInt, DefaultSource::kConstant, 100},
    {{"form", "Width"}, ValueType::kInt, DefaultSource::kConstant, 200},
    {{"form", "auto_width"}, ValueType::kBool, DefaultSource::kCurrentState, true},
    {{"form", "always_on_top"}, ValueType::kBool, DefaultSource::kCurrentState, true},
    {{"form", "title"}, ValueType::kBool, DefaultSource::kCurrentState, true},
    {{"form", "2line"}, ValueType::kBool, DefaultSource::kCurrentState, false},
    {{"form", "order"}, ValueType::kBool, DefaultSource::kCurrentState, true},
    {{"font", "Charset"}, ValueType::kInt, DefaultSource::kCurrentState, 128},
    {{"font", "Color"}, ValueType::kInt, DefaultSource::kCurrentState, kClWindowText},
    {{"font", "Name"}, ValueType::kText, DefaultSource::kCurrentState, "ＭＳ Ｐゴシック"},
    {{"font", "Size"}, ValueType::kInt, DefaultSource::kCurrentState, std::monostate{}},
    {{"font", "bold"}, ValueType::kBool, DefaultSource::kCurrentState, false},
    {{"font", "italic"}, ValueType::kBool, DefaultSource::kCurrentState, false},
    {{"font2", "Charset"}, ValueType::kInt, DefaultSource::kCurrentState, 128},
    {{"font2", "Name"}, ValueType::kText, DefaultSource::kCurrentState, "ＭＳ Ｐゴシック"},
    {{"font2", "Size"}, ValueType::kInt, DefaultSource::kCurrentState, std::monostate{}},
    {{"font2", "bold"}, ValueType::kBool, DefaultSource::kConstant, false},
    {{"font2", "italic"}, ValueType::kBool, DefaultSource::kConstant, true},
    {{"form", "minimized"}, ValueType::kInt, DefaultSource::kConstant, 0},
    {{"form", "mono"}, ValueType::kBool, DefaultSource::kCurrentState, false},
    {{"vesmo", "adapter"}, ValueType::kText, DefaultSource::kCurrentState, "全アダプタ合計"},
    {{"vesmo", "scale"}, ValueType::kBool, DefaultSource::kCurrentState, false},
}};

inline constexpr std::array<KeyName, 41> kSettingsWriteOrder = {{
    {"vesmo", "disp_graph"}, {"vesmo", "disp_digit"}, {"vesmo", "graph_mode"},
    {"vesmo", "rate0"},      {"vesmo", "rate1"},      {"vesmo", "rate2"},
    {"vesmo", "rate3"},      {"vesmo", "interval"},   {"vesmo", "interval2"},
    {"vesmo", "color0"},     {"vesmo", "color1"},     {"vesmo", "color2"},
    {"vesmo", "color3"},     {"vesmo", "color4"},     {"vesmo", "color5"},
    {"vesmo", "line"},       {"vesmo", "grad"},       {"vesmo", "adapter"},
    {"form", "Top"},         {"form", "Left"},        {"form", "Height"},
    {"form", "Width"},       {"form", "auto_width"},  {"form", "always_on_top"},
    {"form", "title"},       {"form", "2line"},       {"form", "order"},
    {"font", "Charset"},     {"font", "Color"},       {"font", "Name"},
    {"font", "Size"},        {"font", "bold"},        {"font", "italic"},
    {"form", "minimized"},   {"form", "mono"},        {"vesmo", "scale"},
    {"font2", "Charset"},    {"font2", "Name"},       {"font2", "Size"},
    {"font2", "bold"},       {"font2", "italic"},
}};

// Where a table differs from the list: names and types in read order, the write order, and the
// defaults the table gives on a target in its design state. Empty when they agree.
std::vector<std::string> KeyListDifferences(const std::vector<KeyName>& names,
                                            const std::vector<ValueType>& types,
                                            const std::vector<KeyName>& write_order,
                                            const std::vector<SettingValue>& design_defaults);

template <typename Target>
std::vector<std::string> DifferencesFromKeyList(const SettingsTable<Target>& table,
                                                const Target& design_state) {
    std::vector<KeyName> names;
    std::vector<ValueType> types;
    std::vector<SettingValue> defaults;
    for (const auto& key : table.keys) {
        names.push_back(key.name);
        types.push_back(key.type);
        defaults.push_back(key.default_value(design_state));
    }
    return KeyListDifferences(names, types, table.write_order, defaults);
}

}  // namespace settings
