/*
 * Turns the span between two neighbouring points into a cubic Bézier piece, each control point
 * lying a sixth of the neighbours' chord from its end.
 */
#include "graph/smooth_curve.h"

#include "graph/coords.h"

namespace graph {
namespace {

// With base x 10, ahead 22 and behind 4, sign 1 gives 10 + 18 / 6 = 13 and sign -1 gives 7.
Point ControlPoint(const Point& base, const Point& ahead, const Point& behind, double sign) {
    return {TruncCoord(base.x + sign * (ahead.x - behind.x) / 6.0),
            TruncCoord(base.y + sign * (ahead.y - behind.y) / 6.0)};
}

}  // namespace

std::array<Point, 4> CatmullRomPiece(std::span<const Point> points, std::size_t i) {
    const std::size_t last = points.size() - 1;
    const Point& p0 = points[i >= 2 ? i - 2 : 0];
    const Point& p1 = points[i - 1];
    const Point& p2 = points[i];
    const Point& p3 = points[i < last ? i + 1 : last];
    return {p1, ControlPoint(p1, p2, p0, 1.0), ControlPoint(p2, p3, p1, -1.0), p2};
}

}  // namespace graph
