// The points a cubic Bézier piece is drawn through on the image canvas: its value at equal
// steps of the parameter, each rounded to a pixel exactly (whole-number arithmetic, no
// floating point), so a curve moved by whole pixels gives the same points moved, and a straight
// piece along a row or column stays on it.
#pragma once

#include <vector>

#include "monitor/graph/canvas.h"

namespace monitor {

// Appends the piece's points at t = k / steps for k = 1 .. steps (the start point is the
// caller's), each one that differs from the last point of `out`. A coordinate is rounded down,
// or to the nearest with halves up when `to_nearest`. Steps are clamped to 1 .. 256.
void AppendCurvePoints(const graph::Point (&piece)[4], int steps, bool to_nearest,
                       std::vector<graph::Point>& out);

}  // namespace monitor
