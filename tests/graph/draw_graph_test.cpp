#include "graph/draw_graph.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "graph/coords.h"
#include "support/graph_input.h"

namespace graph {
namespace {

using testsupport::DesignInput;
using testsupport::SetSent;
using testsupport::StyleCalls;

struct StripCase {
    int height;
    int strips;
    int rows;
};

class BackgroundStripsTest : public testing::TestWithParam<StripCase> {};

TEST_P(BackgroundStripsTest, FillsStripsOfAFewRows) {
    const StripCase& c = GetParam();
    RecordingCanvas canvas;
    DrawBackground(canvas, GraphColors{}, 185, c.height);
    const auto fills = canvas.CallsOf(CanvasOp::FillRect);
    ASSERT_EQ(static_cast<int>(fills.size()), c.strips);
    for (std::size_t k = 0; k < fills.size(); ++k) {
        const int top = static_cast<int>(k) * c.rows;
        EXPECT_EQ(fills[k].rect, (Rect{0, top, 185, top + c.rows})) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BackgroundStripsTest,
                         testing::Values(StripCase{1, 1, 1}, StripCase{49, 49, 1},
                                         StripCase{50, 25, 2}, StripCase{105, 35, 3},
                                         StripCase{104, 35, 3},  // the last strip reaches past H
                                         StripCase{199, 50, 4}, StripCase{200, 40, 5},
                                         StripCase{1080, 216, 5}, StripCase{0, 0, 1}));

TEST(BackgroundTest, RunsFromTheGradientColourAtTheTopTowardsTheBackground) {
    GraphColors colors;
    colors.color0 = 0x0000C8;  // red 200 at the bottom
    colors.color3 = 0x000000;
    RecordingCanvas canvas;
    DrawBackground(canvas, colors, 185, 105);
    const auto fills = canvas.CallsOf(CanvasOp::FillRect);
    ASSERT_EQ(fills.size(), 35u);
    EXPECT_EQ(fills[0].state.brush_color, 0x000000u);
    // y = 51: 51 * 100 div 105 = 48 percent of 200.
    EXPECT_EQ(fills[17].state.brush_color, 96u);
    // y = 102: 97 percent.
    EXPECT_EQ(fills[34].state.brush_color, 194u);
}

// Whatever an earlier drawing left behind, the background is solid strips that cover the whole
// box from the top down, and the style draws over it in the wide pen.
TEST(DrawGraphTest, SolidBackgroundOverTheWholeBoxThenTheStyleInTheWidePen) {
    GraphInput input = DesignInput(kModeLine);
    RecordingCanvas canvas;
    canvas.SetBrushStyle(BrushStyle::Clear);  // left behind by an earlier indicator
    canvas.SetPenWidth(1);
    canvas.ClearCalls();
    DrawGraph(canvas, input);
    const auto fills = canvas.CallsOf(CanvasOp::FillRect);
    ASSERT_FALSE(fills.empty());
    int covered_to = 0;
    for (const CanvasCall& fill : fills) {
        EXPECT_EQ(fill.state.brush_style, BrushStyle::Solid);
        EXPECT_EQ(fill.rect.left, 0);
        EXPECT_EQ(fill.rect.right, 185);
        EXPECT_EQ(fill.rect.top, covered_to);
        covered_to = fill.rect.bottom;
    }
    EXPECT_GE(covered_to, 105);
    const auto lines = canvas.CallsOf(CanvasOp::LineTo);
    ASSERT_FALSE(lines.empty());
    for (const CanvasCall& line : lines) EXPECT_EQ(line.state.pen_width, 2);
    const auto& calls = canvas.Calls();
    const auto last_fill = std::find_if(calls.rbegin(), calls.rend(), [](const CanvasCall& call) {
        return call.op == CanvasOp::FillRect;
    });
    const auto first_line = std::find_if(calls.begin(), calls.end(), [](const CanvasCall& call) {
        return call.op == CanvasOp::LineTo;
    });
    // Indexes from the start: the last fill's is one less than its distance from the far end.
    EXPECT_GT(first_line - calls.begin(), calls.rend() - last_fill - 1)
        << "the style over the background";
}

TEST(DrawGraphTest, NarrowPenWhenWideningIsOff) {
    GraphInput input = DesignInput(kModeLine);
    input.wide_pen = false;
    RecordingCanvas canvas;
    DrawGraph(canvas, input);
    for (const CanvasCall& call : canvas.CallsOf(CanvasOp::LineTo))
        EXPECT_EQ(call.state.pen_width, 1);
}

TEST(DrawGraphTest, IndicatorWritesSeriesZeroFirstInItsColour) {
    GraphInput input = DesignInput(kModeBar);
    input.show_indicator = true;
    input.sent_full_scale = 56000;
    input.rcvd_full_scale = 1500000;
    input.colors.color1 = 0x0000FF;
    input.colors.color2 = 0x00FF00;
    for (bool sent_first : {true, false}) {
        input.sent_first = sent_first;
        RecordingCanvas canvas(/*text_height=*/13);
        DrawGraph(canvas, input);
        const auto texts = canvas.CallsOf(CanvasOp::TextOut);
        ASSERT_EQ(texts.size(), 2u);
        const CanvasCall& first = sent_first ? texts[0] : texts[1];
        const CanvasCall& second = sent_first ? texts[1] : texts[0];
        EXPECT_EQ(first.text, " 56k");
        EXPECT_EQ(first.state.font_color, 0x0000FFu);
        EXPECT_EQ(second.text, "1.5M");
        EXPECT_EQ(second.state.font_color, 0x00FF00u);
        EXPECT_EQ(texts[0].points[0], (Point{0, 0}));
        EXPECT_EQ(texts[1].points[0], (Point{0, 13}));
        for (const CanvasCall& text : texts) EXPECT_EQ(text.state.brush_style, BrushStyle::Clear);
        EXPECT_EQ(canvas.CallsOf(CanvasOp::TextHeight).at(0).text, "8");
    }
}

TEST(DrawGraphTest, NoIndicatorWhenSwitchedOff) {
    RecordingCanvas canvas;
    DrawGraph(canvas, DesignInput(kModeBar));
    EXPECT_TRUE(canvas.CallsOf(CanvasOp::TextOut).empty());
}

TEST(DrawGraphTest, UnknownStyleDrawsOnlyBackgroundAndIndicator) {
    for (int mode : {-1, 7, 100}) {
        GraphInput input = DesignInput(mode);
        input.show_indicator = true;
        SetSent(input, 19, 500);
        RecordingCanvas canvas;
        const DrawResult result = DrawGraph(canvas, input);
        EXPECT_EQ(canvas.CallsOf(CanvasOp::FillRect).size(), 35u);
        EXPECT_TRUE(canvas.CallsOf(CanvasOp::LineTo).empty());
        EXPECT_TRUE(canvas.CallsOf(CanvasOp::Ellipse).empty());
        EXPECT_EQ(canvas.CallsOf(CanvasOp::TextOut).size(), 2u);
        EXPECT_FALSE(result.star_outline.has_value());
    }
}

TEST(DrawGraphTest, FullScaleOfZeroOrBelowDrawsTheSeriesAsZero) {
    for (double full_scale : {0.0, -5.0}) {
        GraphInput input = DesignInput(kModeLine);
        input.sent_full_scale = full_scale;
        for (int i = 0; i < 20; ++i) SetSent(input, i, 1000.0 * i);
        RecordingCanvas canvas;
        DrawGraph(canvas, input);
        const auto lines = StyleCalls(canvas, CanvasOp::LineTo);
        ASSERT_EQ(lines.size(), 40u);
        for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(lines[i].points[0].y, 105) << i;
    }
}

TEST(DrawGraphTest, RateFarAboveItsFullScaleSaturatesInsteadOfOverflowing) {
    GraphInput input = DesignInput(kModeLine);
    input.sent_full_scale = 1;
    SetSent(input, 19, 1e15);
    RecordingCanvas canvas;
    DrawGraph(canvas, input);
    const auto lines = StyleCalls(canvas, CanvasOp::LineTo);
    EXPECT_EQ(lines.at(19).points[0].y, -kCoordinateLimit);
}

TEST(DrawGraphTest, EmptyBoxDrawsNoBackgroundInAnyStyle) {
    // The graph switched back on gets the height above the rate text, 0 until the window grows.
    for (const auto& [width, height] : {std::pair{160, 0}, std::pair{0, 0}, std::pair{185, -3}}) {
        for (int mode = kModeLine; mode <= kModeStar; ++mode) {
            GraphInput input = DesignInput(mode);
            input.width = width;
            input.height = height;
            for (int i = 0; i < 20; ++i) SetSent(input, i, 5000);
            RecordingCanvas canvas;
            DrawGraph(canvas, input);
            // Only the bars, no background strip.
            EXPECT_EQ(canvas.CallsOf(CanvasOp::FillRect).size(), mode == kModeBar ? 40u : 0u)
                << mode;
        }
    }
}

}  // namespace
}  // namespace graph
