// The points a cubic Bézier piece is drawn through on the image canvas: its value at equal
// steps of the parameter, each rounded to a pixel exactly (whole-number arithmetic, no
// floating point), so a curve moved by whole pixels gives the same points moved, and a straight
// piece along a row or column stays on it.
#pragma once

#include <vector>

#include "monitor/graph/canvas.h"

namespace monitor {

// The largest step count: 2^kMaxCurveStepsLog2.
inline constexpr int kMaxCurveStepsLog2 = 8;

// The log2 of a step count for the piece whose chords stray at most half a pixel from it.
int CurveStepsLog2(const graph::Point (&piece)[4]);

// A curve's points as a row of x and a row of y coordinates, each point's at the same index.
struct CurvePointRows {
    std::vector<int> xs;
    std::vector<int> ys;

    std::size_t size() const { return xs.size(); }
    void clear() {
        xs.clear();
        ys.clear();
    }
    void push_back(graph::Point point) {
        xs.push_back(point.x);
        ys.push_back(point.y);
    }
};

// Appends the piece's points at t = k / n for k = 1 .. n, n = 2^steps_log2 (the start point
// is the caller's), repeats included. A coordinate is rounded down, or to the nearest with
// halves up when `to_nearest`. steps_log2 is clamped to 0 .. kMaxCurveStepsLog2.
void AppendCurvePoints(const graph::Point (&piece)[4], int steps_log2, bool to_nearest,
                       CurvePointRows& out);

}  // namespace monitor
