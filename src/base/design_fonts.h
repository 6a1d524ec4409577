// The font families the design names: the proportional one of the window and the dialogs, and
// the fixed-pitch one of the adapter list. Stored settings carry these names.
#pragma once

#include <string_view>

namespace base {

inline constexpr std::string_view kPGothic = "ＭＳ Ｐゴシック";
inline constexpr std::string_view kGothic = "ＭＳ ゴシック";

}  // namespace base
