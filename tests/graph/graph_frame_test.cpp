// The window's frame: an outline edge changes no pixel outside the rectangle it reports, so the
// window shows again only that rectangle ten times a second.
#include "graph/graph_frame.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <random>

#include "graph/qt_canvas.h"
#include "graph_test_support.h"

namespace graph {
namespace {

using testing_support::DesignInput;
using testing_support::SetPlace;
using testing_support::SetSent;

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
        const DrawResult result = frame.Draw(StarInput(pen_width), QFont()).result;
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

// Frames drawn with kept discs and outlines, once they are kept and again from them, are the
// frames QPainter draws afresh, in every style and pen, across a run of changing ticks.
TEST(GraphFrameTest, FramesFromKeptShapesAreTheFramesDrawnAfresh) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> rate(0.0, 12000.0);
    std::uniform_int_distribution<int> place(0, 32767);
    for (int mode = kModeLine; mode <= kModeStar; ++mode) {
        for (bool wide : {true, false}) {
            GraphInput input = StarInput(wide ? 2 : 1);
            input.graph_mode = mode;
            input.sent_full_scale = 10000;
            input.rcvd_full_scale = 10000;
            GraphFrame frame;
            for (int tick = 0; tick < 6; ++tick) {
                input.rates.Advance();
                const auto slot = static_cast<std::size_t>(input.rates.history_pos);
                input.rates.sent[slot] = rate(random);
                input.rates.rcvd[slot] = rate(random);
                for (auto& ring : input.scatter.rings) ring[slot] = place(random);
                for (int again = 0; again < 2; ++again) {  // the second draws from what was kept
                    if (again == 1) {  // another picture in between, so the frame is drawn again
                        GraphInput other = input;
                        // The newest (the signal's lamps) and the one before (the newest star
                        // drawn; the newest is only traced).
                        for (const std::size_t changed : {slot, (slot + 19) % 20})
                            other.rates.sent[changed] =
                                input.rates.sent[changed] > 5000 ? 3000 : 9000;
                        ASSERT_TRUE(frame.Draw(other, QFont()).changed);
                    }
                    ASSERT_TRUE(frame.Draw(input, QFont()).changed);
                    QImage fresh(input.width, input.height, QImage::Format_RGB32);
                    {
                        QPainter painter(&fresh);
                        QtCanvas canvas(painter);
                        DrawGraph(canvas, input);
                    }
                    ASSERT_EQ(frame.Image(), fresh)
                        << "style " << mode << " wide " << wide << " tick " << tick;
                }
            }
        }
    }
}

// A tick whose drawing is the picture the frame holds leaves it as it is and says so: the signal
// style shows only the newest samples, so an older one may change unseen. Another font, size or
// picture, or an outline edge drawn since, draws it again.
TEST(GraphFrameTest, DrawsAgainOnlyWhenThePictureWouldChange) {
    GraphInput input = StarInput(2);
    input.graph_mode = kModeSignal;
    input.show_indicator = true;
    const auto fresh = [](const GraphInput& drawn, const QFont& font) {
        QImage image(drawn.width, drawn.height, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(font);
        QtCanvas canvas(painter);
        DrawGraph(canvas, drawn);
        return image;
    };
    GraphFrame frame;
    ASSERT_TRUE(frame.Draw(input, QFont()).changed);
    const auto newest = static_cast<std::size_t>(input.rates.history_pos);
    const std::size_t older = (newest + 1) % sampling::kHistorySize;
    input.rates.sent[older] += 5000;
    EXPECT_FALSE(frame.Draw(input, QFont()).changed);
    EXPECT_EQ(frame.Image(), fresh(input, QFont()));

    // The star style's newest star is handed back to be traced, not drawn: a new one comes back
    // although the frame stays.
    GraphInput stars = StarInput(2);
    GraphFrame star_frame;
    const auto first = star_frame.Draw(stars, QFont()).result.star_outline;
    stars.rates.sent[newest] += 3000;
    const FrameDrawing next = star_frame.Draw(stars, QFont());
    EXPECT_FALSE(next.changed);
    ASSERT_TRUE(first && next.result.star_outline);
    EXPECT_NE(next.result.star_outline->points, first->points);

    QFont larger;
    larger.setPixelSize(QFontInfo(QFont()).pixelSize() + 6);
    EXPECT_TRUE(frame.Draw(input, larger).changed) << "the scale's second line moves down";
    EXPECT_EQ(frame.Image(), fresh(input, larger));
    EXPECT_FALSE(frame.Draw(input, larger).changed);

    frame.DrawEdge({{0, 0}, {40, 40}}, 2);
    EXPECT_TRUE(frame.Draw(input, larger).changed);
    EXPECT_EQ(frame.Image(), fresh(input, larger)) << "the edge is gone";

    input.rates.sent[newest] = 0;  // the lamp goes out
    EXPECT_TRUE(frame.Draw(input, larger).changed);
    EXPECT_EQ(frame.Image(), fresh(input, larger));
    input.width -= 1;
    EXPECT_TRUE(frame.Draw(input, larger).changed);
    EXPECT_EQ(frame.Image(), fresh(input, larger));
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
