#include "settings/stored_values.h"

#include <algorithm>

namespace settings {

std::int32_t ItemIndexOrDefault(std::int32_t stored, std::int32_t item_count,
                                std::int32_t default_index) {
    return (stored >= 0 && stored < item_count) ? stored : default_index;
}

std::int32_t FullScaleOrDefault(std::int32_t stored, std::int32_t default_value) {
    return stored > 0 ? stored : default_value;
}

std::int32_t IntervalOrDefault(std::int32_t stored, std::int32_t default_value) {
    return stored > 0 ? stored : default_value;
}

std::optional<std::int32_t> FontPointsOrNone(std::int32_t stored) {
    if (stored <= 0) return std::nullopt;
    return std::min(stored, kLargestFontPoints);
}

}  // namespace settings
