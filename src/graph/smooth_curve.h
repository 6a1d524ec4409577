// A smooth curve through a row of points: Catmull-Rom pieces written as cubic Bézier pieces.
#pragma once

#include <array>
#include <span>

#include "graph/canvas.h"

namespace graph {

// The Bézier piece from points[i - 1] to points[i] (1 <= i < size): start, two control points,
// end. The curve's tangent at each point is parallel to the chord of its neighbours; the end
// points count as their own neighbours.
std::array<Point, 4> CatmullRomPiece(std::span<const Point> points, std::size_t i);

}  // namespace graph
