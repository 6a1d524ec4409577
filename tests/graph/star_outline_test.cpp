/*
 * Checks that a star outline is handed out one segment per step, and that a single segment reaches
 * the canvas as one move and one line. Start loads an outline and resets the step count, Step
 * returns segments until it comes back empty, and Stop ends the sequence early. Drawing is a
 * separate call, so the sequence tests need no canvas.
 */
#include "graph/star_outline.h"

#include <gtest/gtest.h>

#include "graph/recording_canvas.h"

namespace graph {
namespace {

// Gives each point its own coordinates, so a skipped or repeated point shows up. The offset moves
// x only: with 100, point 3 is {103, 6}.
StarOutline NumberedOutline(int offset) {
    StarOutline outline;
    for (int j = 0; j < kStarOutlinePoints; ++j)
        outline.points[static_cast<std::size_t>(j)] = {offset + j, 2 * j};
    outline.pen_width = 2;
    return outline;
}

TEST(StarOutlineAnimatorTest, ElevenStepsTheFirstOfZeroLength) {
    const StarOutline outline = NumberedOutline(0);
    StarOutlineAnimator animator;
    animator.Start(outline);
    EXPECT_FALSE(animator.Done());
    std::vector<OutlineSegment> segments;
    while (auto segment = animator.Step()) segments.push_back(*segment);
    ASSERT_EQ(segments.size(), 11u);
    EXPECT_EQ(segments[0], (OutlineSegment{{0, 0}, {0, 0}}));
    for (std::size_t j = 1; j < segments.size(); ++j)
        EXPECT_EQ(segments[j], (OutlineSegment{outline.points[j - 1], outline.points[j]}));
    EXPECT_TRUE(animator.Done());
    EXPECT_FALSE(animator.Step().has_value());
}

TEST(StarOutlineAnimatorTest, ARedrawRestartsTheSequence) {
    StarOutlineAnimator animator;
    animator.Start(NumberedOutline(0));
    for (int j = 0; j < 4; ++j) animator.Step();
    EXPECT_EQ(animator.StepsTaken(), 4);
    // Starts again with seven steps still pending; the offset of 100 tells the new outline's
    // points from the old.
    animator.Start(NumberedOutline(100));
    EXPECT_EQ(animator.StepsTaken(), 0);
    const auto first = animator.Step();
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, (OutlineSegment{{100, 0}, {100, 0}}));
    int remaining = 0;
    while (animator.Step()) ++remaining;
    // Eleven steps less the one taken above.
    EXPECT_EQ(remaining, 10);
}

TEST(StarOutlineAnimatorTest, NothingToDrawUntilStartedOrAfterStop) {
    StarOutlineAnimator animator;
    EXPECT_TRUE(animator.Done());
    EXPECT_FALSE(animator.Step().has_value());
    animator.Start(NumberedOutline(0));
    animator.Step();
    animator.Stop();
    EXPECT_TRUE(animator.Done());
    EXPECT_FALSE(animator.Step().has_value());
}

TEST(DrawOutlineSegmentTest, DrawsOneBlackEdgeInThePensWidth) {
    RecordingCanvas canvas;
    // A colour other than black, so the check below fails unless the draw call sets the pen
    // itself.
    canvas.SetPenColor(0x123456);
    DrawOutlineSegment(canvas, {{3, 4}, {10, 12}}, 2);
    const auto moves = canvas.CallsOf(CanvasOp::MoveTo);
    const auto lines = canvas.CallsOf(CanvasOp::LineTo);
    ASSERT_EQ(moves.size(), 1u);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(moves[0].points[0], (Point{3, 4}));
    EXPECT_EQ(lines[0].points[0], (Point{10, 12}));
    EXPECT_EQ(lines[0].state.pen_color, kBlack);
    EXPECT_EQ(lines[0].state.pen_width, 2);
}

}  // namespace
}  // namespace graph
