#include "graph/styles.h"

#include <gtest/gtest.h>

#include "graph/draw_graph.h"
#include "support/graph_input.h"

namespace graph {
namespace {

using testsupport::DesignInput;
using testsupport::SetPlace;
using testsupport::SetRcvd;
using testsupport::SetSent;
using testsupport::StyleCalls;

constexpr Color kRed200 = 0x0000C8;

// Sent in red 200 fading to black for the oldest sample; received in green.
GraphInput ColouredInput(int mode) {
    GraphInput input = DesignInput(mode);
    input.colors.color1 = kRed200;
    input.colors.color4 = 0x000000;
    input.colors.color2 = 0x00FF00;
    input.colors.color5 = 0x00FF00;
    return input;
}

RecordingCanvas Draw(const GraphInput& input) {
    RecordingCanvas canvas;
    DrawGraph(canvas, input);
    return canvas;
}

TEST(LineStyleTest, RunsFromTheOldestOnTheLeftToTheNewestOnTheRight) {
    GraphInput input = ColouredInput(kModeLine);
    for (int i = 0; i < 20; ++i) SetSent(input, i, 100.0 * i);  // full scale 1000
    const RecordingCanvas canvas = Draw(input);
    const auto moves = StyleCalls(canvas, CanvasOp::MoveTo);
    const auto lines = StyleCalls(canvas, CanvasOp::LineTo);
    ASSERT_EQ(moves.size(), 2u);
    ASSERT_EQ(lines.size(), 40u);
    EXPECT_EQ(moves[0].points[0], (Point{0, 105}));
    EXPECT_EQ(lines[0].points[0], (Point{0, 105}));  // zero length
    EXPECT_EQ(lines[1].points[0], (Point{9, 94}));   // 10 percent: trunc(0.9 * 105)
    EXPECT_EQ(lines[5].points[0], (Point{48, 52}));
    EXPECT_EQ(lines[10].points[0], (Point{97, 0}));
    EXPECT_EQ(lines[19].points[0], (Point{185, -94}));  // above the full scale, outside the box
    // Each segment has the colour of the sample it ends at.
    EXPECT_EQ(lines[0].state.pen_color, 0x000000u);
    EXPECT_EQ(lines[10].state.pen_color, 100u);
    EXPECT_EQ(lines[19].state.pen_color, 190u);
    EXPECT_EQ(lines[0].state.pen_style, PenStyle::Solid);
    // Received, all zero, on the bottom edge.
    for (std::size_t i = 20; i < 40; ++i) EXPECT_EQ(lines[i].points[0].y, 105);
}

TEST(StepStyleTest, SeriesOneRunsOnePixelLeft) {
    for (bool sent_first : {true, false}) {
        GraphInput input = ColouredInput(kModeStep);
        input.sent_first = sent_first;
        SetSent(input, 1, 500);   // y 52
        SetRcvd(input, 1, 1000);  // half of 2000: y 52 too
        const RecordingCanvas canvas = Draw(input);
        const auto lines = StyleCalls(canvas, CanvasOp::LineTo);
        ASSERT_EQ(lines.size(), 80u);
        // Sample 1 spans the second twentieth: x 9 to 18.
        EXPECT_EQ(lines[2].points[0], (Point{9, 52}));
        EXPECT_EQ(lines[3].points[0], (Point{18, 52}));
        EXPECT_EQ(lines[42].points[0], (Point{8, 52}));
        EXPECT_EQ(lines[43].points[0], (Point{17, 52}));
        EXPECT_EQ(lines[39].points[0], (Point{185, 105}));
        EXPECT_EQ(lines[79].points[0], (Point{184, 105}));
        // The shifted line is the sent one exactly when the received series comes first.
        const Color series1_colour = lines[43].state.pen_color;
        EXPECT_EQ(series1_colour == 0x00FF00u, sent_first);
    }
}

TEST(BarStyleTest, SplitsEachTwentiethIntoTwoHalves) {
    GraphInput input = ColouredInput(kModeBar);
    SetSent(input, 0, 1000);
    SetRcvd(input, 0, 1000);
    SetSent(input, 19, 500);
    const RecordingCanvas canvas = Draw(input);
    const auto fills = StyleCalls(canvas, CanvasOp::FillRect);
    ASSERT_EQ(fills.size(), 40u);
    EXPECT_EQ(fills[0].rect, (Rect{0, 0, 4, 105}));
    EXPECT_EQ(fills[19].rect, (Rect{175, 52, 180, 105}));
    EXPECT_EQ(fills[20].rect, (Rect{4, 52, 9, 105}));
    EXPECT_EQ(fills[39].rect, (Rect{180, 105, 185, 105}));  // zero: no height
    EXPECT_EQ(fills[1].rect, (Rect{9, 105, 13, 105}));
    EXPECT_EQ(fills[0].state.brush_color, 0x000000u);
    EXPECT_EQ(fills[19].state.brush_color, 190u);
}

TEST(WaveformStyleTest, SmoothCurveThroughTheLinePoints) {
    GraphInput input = ColouredInput(kModeWaveform);
    for (int i = 0; i < 20; ++i) SetSent(input, i, i % 2 == 0 ? 1000 : 0);
    GraphInput line_input = input;
    line_input.graph_mode = kModeLine;
    const auto line_points = StyleCalls(Draw(line_input), CanvasOp::LineTo);
    const RecordingCanvas canvas = Draw(input);
    const auto pieces = StyleCalls(canvas, CanvasOp::PolyBezier);
    ASSERT_EQ(pieces.size(), 38u);
    for (std::size_t s = 0; s < 2; ++s) {
        for (std::size_t i = 1; i < 20; ++i) {
            const CanvasCall& piece = pieces[s * 19 + i - 1];
            ASSERT_EQ(piece.points.size(), 4u);
            EXPECT_EQ(piece.points[0], line_points[s * 20 + i - 1].points[0]);
            EXPECT_EQ(piece.points[3], line_points[s * 20 + i].points[0]);
            EXPECT_EQ(piece.state.pen_color, line_points[s * 20 + i].state.pen_color);
            EXPECT_EQ(piece.state.pen_width, 2);
        }
    }
    // At a peak between two troughs the tangent is level: both control points at the peak's
    // height (the chord of its neighbours is horizontal).
    EXPECT_EQ(pieces[1].points[2].y, 0);
    EXPECT_EQ(pieces[2].points[1].y, 0);
    // A flat series stays flat.
    for (std::size_t i = 19; i < 38; ++i)
        for (const Point& p : pieces[i].points) EXPECT_EQ(p.y, 105);
}

TEST(SignalStyleTest, DesignBoxGeometry) {
    const RecordingCanvas canvas = Draw(ColouredInput(kModeSignal));
    const auto discs = StyleCalls(canvas, CanvasOp::Ellipse);
    ASSERT_EQ(discs.size(), 20u);
    EXPECT_EQ(discs[0].rect, (Rect{1, 7, 91, 97}));     // r 90 around (46, 52)
    EXPECT_EQ(discs[10].rect, (Rect{93, 7, 183, 97}));  // around (138, 52)
    // k = 1: e = 4, d = 0.9 * 90 * 0.125 = 10.125.
    EXPECT_EQ(discs[9].rect, (Rect{31, 37, 39, 45}));
    // k = 5: e = 22, d = 5.625.
    EXPECT_EQ(discs[5].rect, (Rect{18, 24, 62, 68}));
}

TEST(SignalStyleTest, UnlitLampIsTheDarkenedBackgroundWithoutGradient) {
    GraphInput input = DesignInput(kModeSignal);  // default colours
    input.gradient = false;
    input.colors.color4 = 0x123456;  // not read while gradients are off
    const auto discs = StyleCalls(Draw(input), CanvasOp::Ellipse);
    ASSERT_EQ(discs.size(), 20u);
    EXPECT_EQ(discs[0].state.brush_color, 0x666600u);
    EXPECT_EQ(discs[0].state.pen_color, 0x666600u);
    EXPECT_EQ(discs[10].state.brush_color, 0x666600u);
    // The smallest disc: 28 percent lamp, 72 percent white.
    EXPECT_EQ(discs[9].state.brush_color, BlendColor(0x666600, kWhite, 28));
    EXPECT_EQ(discs[9].state.brush_color, 0xD4D4B7u);  // 255 * 72 / 100 = 183.6 in red
}

struct LevelCase {
    double fraction;  // newest sample over the full scale
    int level;
};

class SignalLevelTest : public testing::TestWithParam<LevelCase> {};

TEST_P(SignalLevelTest, LampStrengthFollowsTheNewestSample) {
    GraphInput input = ColouredInput(kModeSignal);
    input.gradient = true;  // lamp = level percent of red 200 over black
    input.sent_full_scale = 1000;
    input.rates.sent[static_cast<std::size_t>(input.rates.history_pos)] =
        GetParam().fraction * 1000;
    SetSent(input, 10, 1000);  // older samples do not matter
    const auto discs = StyleCalls(Draw(input), CanvasOp::Ellipse);
    ASSERT_EQ(discs.size(), 20u);
    EXPECT_EQ(discs[0].state.brush_color, static_cast<Color>(2 * GetParam().level));
    EXPECT_EQ(SignalLevel(GetParam().fraction * 1000, 1000), GetParam().level);
}

INSTANTIATE_TEST_SUITE_P(Table, SignalLevelTest,
                         testing::Values(LevelCase{0.499, 24}, LevelCase{0.99, 49},
                                         LevelCase{1.0, 100}, LevelCase{1.5, 100},
                                         LevelCase{0.0, 0}, LevelCase{-0.3, 0},
                                         LevelCase{0.02, 1}));

TEST(DotStyleTest, FullScaleDotFillsTheScatterSizeInsideTheBox) {
    GraphInput input = ColouredInput(kModeDots);
    SetRcvd(input, 19, 2000);  // full scale: diameter R = 92
    SetPlace(input, 19, 32767, 32767);
    SetSent(input, 3, 500);  // diameter 46
    SetPlace(input, 3, 16384, 0);
    const RecordingCanvas canvas = Draw(input);
    const auto dots = StyleCalls(canvas, CanvasOp::Ellipse);
    ASSERT_EQ(dots.size(), 40u);
    EXPECT_EQ(dots[39].rect, (Rect{93, 13, 185, 105}));
    EXPECT_EQ(dots[3].rect, (Rect{69, 0, 115, 46}));  // 16384 * 139 div 32767 = 69
    EXPECT_EQ(dots[0].rect, (Rect{0, 0, 0, 0}));      // a zero sample: diameter 0
    for (const CanvasCall& dot : dots) EXPECT_EQ(dot.state.pen_color, kBlack);
    EXPECT_EQ(dots[3].state.brush_color, BlendColor(kRed200, 0, 15));
}

TEST(DotStyleTest, DotLargerThanTheBoxIsNotDrawn) {
    GraphInput input = ColouredInput(kModeDots);
    SetSent(input, 5, 2000);  // twice the full scale: 184 wide, taller than the box
    SetPlace(input, 5, 30000, 30000);
    SetSent(input, 6, 1000);  // exactly the full scale: 92, still inside
    SetPlace(input, 6, 30000, 30000);
    const auto dots = StyleCalls(Draw(input), CanvasOp::Ellipse);
    ASSERT_EQ(dots.size(), 39u);
    for (const CanvasCall& dot : dots) EXPECT_LT(dot.rect.right - dot.rect.left, 106);
    EXPECT_EQ(dots.at(5).rect, (Rect{85, 11, 177, 103}));  // sample 6, one place earlier
}

// A star's size follows the sent rate without a full scale, so a fast link makes stars larger
// than the box; none of them is drawn, neither filled nor as the newest outline.
TEST(StarStyleTest, StarLargerThanTheBoxIsNotDrawn) {
    struct Case {
        double rate;  // bps; sizes: trunc(92 * rate / 10000)
        bool drawn;
    };
    for (const Case c : {Case{11521, true}, Case{11522, false}, Case{300000, false}}) {
        GraphInput input = ColouredInput(kModeStar);
        for (int i = 0; i < 20; ++i) {
            SetSent(input, i, c.rate);
            SetPlace(input, i, 20000, 20000);
        }
        RecordingCanvas canvas;
        const DrawResult result = DrawGraph(canvas, input);
        EXPECT_EQ(StyleCalls(canvas, CanvasOp::Polygon).size(), c.drawn ? 19u : 0u) << c.rate;
        EXPECT_EQ(result.star_outline.has_value(), c.drawn) << c.rate;
    }
}

TEST(ScatterTest, SizeAndPlacement) {
    EXPECT_EQ(ScatterSize(185, 105), 92);
    EXPECT_EQ(ScatterSize(100, 300), 100);
    EXPECT_EQ(ScatterSize(1920, 1080), 960);
    EXPECT_EQ(ScatterPlace(32767, 32767, 10, 185, 105), (Point{175, 95}));
    EXPECT_EQ(ScatterPlace(32767, 32767, 105, 185, 105), (Point{80, 0}));
    EXPECT_EQ(ScatterPlace(32767, 32767, 106, 185, 105), std::nullopt);
    EXPECT_EQ(ScatterPlace(32767, 32767, 186, 185, 300), std::nullopt);
}

TEST(StarStyleTest, ThresholdIsAboveOneThousandBps) {
    GraphInput input = ColouredInput(kModeStar);
    SetSent(input, 4, 1000);
    SetSent(input, 5, 1001);
    SetPlace(input, 5, 0, 0);
    const RecordingCanvas canvas = Draw(input);
    const auto stars = StyleCalls(canvas, CanvasOp::Polygon);
    ASSERT_EQ(stars.size(), 1u);
    // Size trunc(92 * 0.1001) = 9, centred on (0, 0), first tip to the right.
    const std::vector<Point> expected{{9, 0},   {2, 2},   {2, 8},  {-1, 3}, {-7, 5}, {-3, 0},
                                      {-7, -5}, {-1, -3}, {2, -8}, {2, -2}, {9, 0}};
    EXPECT_EQ(stars[0].points, expected);
    EXPECT_EQ(stars[0].state.brush_color, BlendColor(kRed200, 0, 25));
    EXPECT_EQ(stars[0].state.pen_color, kBlack);
}

TEST(StarStyleTest, AlwaysTheSentSeriesAndTheNewestOnlyAsAPendingOutline) {
    for (bool sent_first : {true, false}) {
        GraphInput input = ColouredInput(kModeStar);
        input.sent_first = sent_first;
        input.wide_pen = false;
        for (int i = 0; i < 20; ++i) SetRcvd(input, i, 50000);  // never drawn as stars
        SetSent(input, 0, 8000);                                // size 73, inside the box
        SetSent(input, 19, 5000);                               // the newest: size 46
        SetPlace(input, 19, 32767, 0);
        RecordingCanvas canvas;
        const DrawResult result = DrawGraph(canvas, input);
        const auto stars = StyleCalls(canvas, CanvasOp::Polygon);
        ASSERT_EQ(stars.size(), 1u);
        EXPECT_EQ(stars[0].state.brush_color, 0x000000u);  // the oldest: all gradient colour
        EXPECT_TRUE(StyleCalls(canvas, CanvasOp::LineTo).empty());  // no waiting in the draw
        ASSERT_TRUE(result.star_outline.has_value());
        const StarOutline& outline = *result.star_outline;
        EXPECT_EQ(outline.pen_width, 1);
        EXPECT_EQ(outline.points[0], (Point{185, 0}));  // x = 185 - 46 = 139, tip at 139 + 46
        EXPECT_EQ(outline.points[10], (Point{185, 0}));
    }
}

TEST(StarStyleTest, NoPendingOutlineWhenTheNewestIsSlow) {
    GraphInput input = ColouredInput(kModeStar);
    SetSent(input, 18, 5000);
    SetSent(input, 19, 1000);
    RecordingCanvas canvas;
    const DrawResult result = DrawGraph(canvas, input);
    EXPECT_FALSE(result.star_outline.has_value());
}

TEST(AllZeroSamplesTest, EveryStyleStaysOnTheBottomEdgeOrDrawsNothing) {
    for (int mode = 0; mode <= 6; ++mode) {
        const GraphInput input = ColouredInput(mode);
        RecordingCanvas canvas;
        const DrawResult result = DrawGraph(canvas, input);
        for (const CanvasCall& line : StyleCalls(canvas, CanvasOp::LineTo))
            EXPECT_EQ(line.points[0].y, 105) << mode;
        for (const CanvasCall& bezier : StyleCalls(canvas, CanvasOp::PolyBezier))
            for (const Point& p : bezier.points) EXPECT_EQ(p.y, 105) << mode;
        for (const CanvasCall& bar : StyleCalls(canvas, CanvasOp::FillRect))
            EXPECT_EQ(bar.rect.top, bar.rect.bottom) << mode;
        if (mode == kModeDots) {
            for (const CanvasCall& dot : StyleCalls(canvas, CanvasOp::Ellipse))
                EXPECT_EQ(dot.rect, (Rect{0, 0, 0, 0}));
        }
        EXPECT_TRUE(StyleCalls(canvas, CanvasOp::Polygon).empty()) << mode;
        EXPECT_FALSE(result.star_outline.has_value()) << mode;
    }
}

}  // namespace
}  // namespace graph
