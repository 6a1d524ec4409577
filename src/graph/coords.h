// Turning the renderer's floating-point positions into pixel coordinates.
#pragma once

#include <cmath>

namespace graph {

// Far outside any box, yet far enough from the int limits that sums of a few such coordinates
// cannot overflow.
inline constexpr int kCoordinateLimit = 1 << 22;

// Truncates toward zero; a rate far above its full scale (or not a number) saturates instead of
// overflowing the integer.
inline int TruncCoord(double value) {
    if (std::isnan(value)) return 0;
    if (value >= kCoordinateLimit) return kCoordinateLimit;
    if (value <= -kCoordinateLimit) return -kCoordinateLimit;
    return static_cast<int>(value);
}

}  // namespace graph
