// The window's frame: an outline edge changes no pixel outside the rectangle it reports, so the
// window shows again only that rectangle ten times a second.
#include "graph/graph_frame.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

#include "graph/qt_canvas.h"
#include "support/graph_input.h"

namespace graph {
namespace {

using testsupport::DesignInput;
using testsupport::SetPlace;
using testsupport::SetSent;

GraphInput StarInput(int pen_width) {
    GraphInput input = DesignInput(kModeStar);
    input.wide_pen = pen_width > 1;
    input.colors.color0 = 0xFFFFFF;  // stars in colours on white, so the black outline shows
    input.colors.color1 = 0x0000FF;
    input.colors.color4 = 0x00FF00;
    for (int i = 0; i < 20; ++i) {
        SetSent(input, i, 2000 + 300 * i);
        SetPlace(input, i, (i * 7919) % 32768, (i * 104729) % 32768);
    }
    SetSent(input, 19, 2000);  // the traced star: small, in the middle, wholly inside the box
    SetPlace(input, 19, 16384, 16384);
    return input;
}

TEST(GraphFrameTest, OutlineEdgesChangeOnlyTheRectangleTheyReport) {
    for (int pen_width : {1, 2}) {
        GraphFrame frame;
        const DrawResult result = frame.Draw(StarInput(pen_width), QFont());
        ASSERT_TRUE(result.star_outline);
        StarOutlineAnimator outline;
        outline.Start(*result.star_outline);
        int edges = 0;
        while (const auto edge = outline.Step()) {
            const QImage before = frame.Image().copy();
            const QRect changed = frame.DrawEdge(*edge, result.star_outline->pen_width);
            int changed_pixels = 0;
            for (int y = 0; y < before.height(); ++y)
                for (int x = 0; x < before.width(); ++x) {
                    if (before.pixel(x, y) == frame.Image().pixel(x, y)) continue;
                    ++changed_pixels;
                    ASSERT_TRUE(changed.contains(x, y))
                        << "edge " << edges << " pixel " << x << ", " << y << " pen " << pen_width;
                }
            // Not the whole box: a rectangle around the edge alone.
            const int span =
                std::max(std::abs(edge->to.x - edge->from.x), std::abs(edge->to.y - edge->from.y));
            EXPECT_LE(changed.width() + changed.height(), 2 * span + 6 * pen_width + 2);
            if (span > 0) {
                EXPECT_GT(changed_pixels, 0) << "edge " << edges;
            }
            ++edges;
        }
        EXPECT_EQ(edges, kStarOutlinePoints);
    }
}

QImage Fresh(const GraphInput& input, const QFont& font) {
    QImage image(input.width, input.height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setFont(font);
    QtCanvas canvas(painter);
    DrawGraph(canvas, input);
    return image;
}

// Each drawing is the whole picture afresh: no outline edge, size or font of the last one is left.
TEST(GraphFrameTest, EachDrawingIsThePictureDrawnAfresh) {
    GraphInput input = StarInput(2);
    input.graph_mode = kModeSignal;
    input.show_indicator = true;
    GraphFrame frame;
    frame.Draw(input, QFont());
    EXPECT_EQ(frame.Image(), Fresh(input, QFont()));

    frame.DrawEdge({{0, 0}, {40, 40}}, 2);
    ASSERT_NE(frame.Image(), Fresh(input, QFont()));
    frame.Draw(input, QFont());
    EXPECT_EQ(frame.Image(), Fresh(input, QFont())) << "the edge is gone";

    QFont larger;
    larger.setPixelSize(QFontInfo(QFont()).pixelSize() + 6);
    frame.Draw(input, larger);
    EXPECT_EQ(frame.Image(), Fresh(input, larger)) << "the scale's second line moves down";

    input.width -= 1;
    frame.Draw(input, larger);
    EXPECT_EQ(frame.Image(), Fresh(input, larger));

    // The star style's newest star is handed back to be traced, not drawn.
    GraphInput stars = StarInput(2);
    const auto first = frame.Draw(stars, QFont()).star_outline;
    stars.rates.sent[static_cast<std::size_t>(stars.rates.history_pos)] += 3000;
    const auto next = frame.Draw(stars, QFont()).star_outline;
    ASSERT_TRUE(first && next);
    EXPECT_NE(next->points, first->points);
}

TEST(GraphFrameTest, AnEmptyBoxGivesNoImageAndEdgesChangeNothing) {
    GraphFrame frame;
    GraphInput input = StarInput(1);
    input.width = 0;
    frame.Draw(input, QFont());
    EXPECT_TRUE(frame.Image().isNull());
    EXPECT_TRUE(frame.DrawEdge({{0, 0}, {10, 10}}, 1).isEmpty());
}

}  // namespace
}  // namespace graph
