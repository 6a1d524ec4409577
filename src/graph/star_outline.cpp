/*
 * Hands out a star's outline one edge at a time: Start loads it and rewinds the step counter, Step
 * advances the counter, and DrawOutlineSegment paints an edge.
 */
#include "graph/star_outline.h"

namespace graph {

void StarOutlineAnimator::Start(const StarOutline& outline) {
    outline_ = outline;
    steps_taken_ = 0;
}

// Moves the counter to the end, so Done() holds and Step() returns nothing until the next Start().
void StarOutlineAnimator::Stop() { steps_taken_ = kStarOutlinePoints; }

std::optional<OutlineSegment> StarOutlineAnimator::Step() {
    if (Done()) return std::nullopt;
    const auto j = static_cast<std::size_t>(steps_taken_);
    const Point from = j == 0 ? outline_.points[0] : outline_.points[j - 1];
    ++steps_taken_;
    return OutlineSegment{from, outline_.points[j]};
}

void DrawOutlineSegment(Canvas& canvas, const OutlineSegment& segment, int pen_width) {
    canvas.SetPenStyle(PenStyle::Solid);
    canvas.SetPenColor(kBlack);
    canvas.SetPenWidth(pen_width);
    canvas.MoveTo(segment.from.x, segment.from.y);
    canvas.LineTo(segment.to.x, segment.to.y);
}

}  // namespace graph
