// The program's settings keys as its files hold them, in the order start-up reads them: section,
// name, type, default and place among the writes at close. Users' existing files depend on every
// name here. This is the one place each key and its constant default are written; the window binds
// each key to the component that holds its value, and takes its own starting values from here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/color.h"
#include "base/design_fonts.h"
#include "settings/key_table.h"

namespace settings {

enum class Setting : std::uint8_t {
    kDispGraph,
    kDispDigit,
    kGraphMode,
    kRate0,
    kRate2,
    kRate1,
    kRate3,
    kInterval,
    kInterval2,
    kColor0,
    kColor1,
    kColor2,
    kColor3,
    kColor4,
    kColor5,
    kLine,
    kGrad,
    kTop,
    kLeft,
    kHeight,
    kWidth,
    kAutoWidth,
    kAlwaysOnTop,
    kTitle,
    kTwoLine,
    kOrder,
    kFontCharset,
    kFontColor,
    kFontName,
    kFontSize,
    kFontBold,
    kFontItalic,
    kFont2Charset,
    kFont2Name,
    kFont2Size,
    kFont2Bold,
    kFont2Italic,
    kMinimized,
    kMono,
    kAdapter,
    kScale,
};

constexpr std::size_t Index(Setting key) { return static_cast<std::size_t>(key); }

// The system colour value of the window text colour, as the files hold it.
inline constexpr std::int32_t kClWindowText = static_cast<std::int32_t>(base::kClWindowText);

namespace key_list_detail {
constexpr DefaultSource kConstant = DefaultSource::kConstant;
constexpr DefaultSource kState = DefaultSource::kCurrentState;
constexpr ValueType kInt = ValueType::kInt;
constexpr ValueType kBool = ValueType::kBool;
constexpr ValueType kText = ValueType::kText;
constexpr std::int32_t kBackground = static_cast<std::int32_t>(base::kDefaultBackground);
constexpr std::int32_t kSent = static_cast<std::int32_t>(base::kDefaultSent);
constexpr std::int32_t kReceived = static_cast<std::int32_t>(base::kDefaultReceived);
}  // namespace key_list_detail

// Defaults from the state name the design's state (check marks, the design fonts): the window's
// design must match them, which a test checks.
inline constexpr std::array<KeySpec, 41> kSettingsKeys = [] {
    using namespace key_list_detail;
    return std::array<KeySpec, 41>{{
        {{"vesmo", "disp_graph"}, kBool, kState, true, 0},
        {{"vesmo", "disp_digit"}, kBool, kState, true, 1},
        {{"vesmo", "graph_mode"}, kInt, kConstant, 2, 2},
        {{"vesmo", "rate0"}, kInt, kState, 9, 3},  // the automatic item, second to last
        {{"vesmo", "rate2"}, kInt, kConstant, 10000000, 5},
        {{"vesmo", "rate1"}, kInt, kState, 9, 4},
        {{"vesmo", "rate3"}, kInt, kConstant, 10000000, 6},
        {{"vesmo", "interval"}, kInt, kConstant, 1, 7},  // 5秒
        {{"vesmo", "interval2"}, kInt, kConstant, 60000, 8},
        {{"vesmo", "color0"}, kInt, kConstant, kBackground, 9},
        {{"vesmo", "color1"}, kInt, kConstant, kSent, 10},
        {{"vesmo", "color2"}, kInt, kConstant, kReceived, 11},
        {{"vesmo", "color3"}, kInt, kConstant, kBackground, 12},
        {{"vesmo", "color4"}, kInt, kConstant, kSent, 13},
        {{"vesmo", "color5"}, kInt, kConstant, kReceived, 14},
        {{"vesmo", "line"}, kBool, kState, true, 15},
        {{"vesmo", "grad"}, kBool, kState, false, 16},
        {{"form", "Top"}, kInt, kConstant, 0, 18},
        {{"form", "Left"}, kInt, kConstant, 0, 19},
        {{"form", "Height"}, kInt, kConstant, 100, 20},
        {{"form", "Width"}, kInt, kConstant, 200, 21},
        {{"form", "auto_width"}, kBool, kState, true, 22},
        {{"form", "always_on_top"}, kBool, kState, true, 23},
        {{"form", "title"}, kBool, kState, true, 24},
        {{"form", "2line"}, kBool, kState, false, 25},
        {{"form", "order"}, kBool, kState, true, 26},
        {{"font", "Charset"}, kInt, kState, 128, 27},
        {{"font", "Color"}, kInt, kState, kClWindowText, 28},
        {{"font", "Name"}, kText, kState, base::kPGothic, 29},
        {{"font", "Size"}, kInt, kState, std::monostate{}, 30},
        {{"font", "bold"}, kBool, kState, false, 31},
        {{"font", "italic"}, kBool, kState, false, 32},
        {{"font2", "Charset"}, kInt, kState, 128, 36},
        {{"font2", "Name"}, kText, kState, base::kPGothic, 37},
        {{"font2", "Size"}, kInt, kState, std::monostate{}, 38},
        {{"font2", "bold"}, kBool, kConstant, false, 39},
        {{"font2", "italic"}, kBool, kConstant, true, 40},
        {{"form", "minimized"}, kInt, kConstant, 0, 33},
        {{"form", "mono"}, kBool, kState, false, 34},
        {{"vesmo", "adapter"}, kText, kConstant, "全アダプタ合計", 17},
        {{"vesmo", "scale"}, kBool, kState, false, 35},
    }};
}();

static_assert(kSettingsKeys[Index(Setting::kScale)].name.key == "scale");
static_assert(kSettingsKeys[Index(Setting::kFontCharset)].name.section == "font");

// A listed default, for the window's starting state.
constexpr std::int32_t DefaultInt(Setting key) {
    return std::get<std::int32_t>(kSettingsKeys[Index(key)].listed_default);
}
constexpr bool DefaultBool(Setting key) {
    return std::get<bool>(kSettingsKeys[Index(key)].listed_default);
}
constexpr std::string_view DefaultText(Setting key) {
    return std::get<std::string_view>(kSettingsKeys[Index(key)].listed_default);
}

}  // namespace settings
