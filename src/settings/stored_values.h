// Rules for stored values that would otherwise stop the program or divide by zero: such a value
// gives way to the key's default.
#pragma once

#include <cstdint>
#include <optional>

namespace settings {

// A stored index of a submenu's chosen item ("rate0", "rate1", "interval", "graph_mode"):
// one that names no item of the item_count there are gives the default.
std::int32_t ItemIndexOrDefault(std::int32_t stored, std::int32_t item_count,
                                std::int32_t default_index);

// A stored full scale in bits per second ("rate2", "rate3"): 0 or below gives the default.
std::int32_t FullScaleOrDefault(std::int32_t stored, std::int32_t default_value);

// A stored interval in milliseconds ("interval2"): 0 or below gives the default.
std::int32_t IntervalOrDefault(std::int32_t stored, std::int32_t default_value);

// The largest font size in points a stored "Size" may give: far beyond any rate text a screen
// shows, and small enough that the size in pixels cannot overflow.
inline constexpr std::int32_t kLargestFontPoints = 512;

// A stored font size in points ("Size" of "font" and "font2"): 0 or below means no size (the
// font keeps its own), and sizes above kLargestFontPoints are clamped to it.
std::optional<std::int32_t> FontPointsOrNone(std::int32_t stored);

}  // namespace settings
