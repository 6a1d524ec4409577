// The star style traces the newest star's outline one edge every 100 ms. The renderer never
// waits: it hands back the outline, and the window steps this animator from a timer.
#pragma once

#include <array>
#include <optional>

#include "graph/canvas.h"

namespace graph {

inline constexpr int kStarOutlinePoints = 11;  // ten corners and the closing point
inline constexpr int kStarStepMilliseconds = 100;

struct StarOutline {
    std::array<Point, kStarOutlinePoints> points{};
    int pen_width = 1;
    friend bool operator==(const StarOutline&, const StarOutline&) = default;
};

struct OutlineSegment {
    Point from;
    Point to;
    friend bool operator==(const OutlineSegment&, const OutlineSegment&) = default;
};

// Eleven steps: step j draws the edge into point j (the first has zero length), each followed
// by a pause of kStarStepMilliseconds. Starting again, as every redraw does, begins at step 0.
class StarOutlineAnimator {
  public:
    void Start(const StarOutline& outline);
    void Stop();
    // The next edge, or nothing when all eleven are drawn (or nothing was started).
    std::optional<OutlineSegment> Step();
    bool Done() const { return steps_taken_ >= kStarOutlinePoints; }
    int StepsTaken() const { return steps_taken_; }
    const StarOutline& Outline() const { return outline_; }

  private:
    StarOutline outline_;
    int steps_taken_ = kStarOutlinePoints;
};

// One edge in the black outline pen of the star.
void DrawOutlineSegment(Canvas& canvas, const OutlineSegment& segment, int pen_width);

}  // namespace graph
