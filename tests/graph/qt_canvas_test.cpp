// The renderer on the real QPainter canvas, read back pixel by pixel from a QImage.
#include "monitor/qt_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "graph_test_support.h"
#include "monitor/graph/draw_graph.h"

namespace monitor {
namespace {

using graph::testing_support::DesignInput;
using graph::testing_support::SetRcvd;
using graph::testing_support::SetSent;

QImage BlankImage(int width = 185, int height = 105) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

graph::Color PixelAt(const QImage& image, int x, int y) {
    return FromQColor(QColor(image.pixel(x, y)));
}

// The painted pixels' bounding box, right and bottom exclusive.
graph::Rect PaintedArea(const QImage& image) {
    graph::Rect area{image.width(), image.height(), -1, -1};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != QColor(Qt::white).rgb()) {
                area.left = std::min(area.left, x);
                area.top = std::min(area.top, y);
                area.right = std::max(area.right, x + 1);
                area.bottom = std::max(area.bottom, y + 1);
            }
    return area;
}

TEST(QtCanvasTest, ColoursRoundTripInTheWindowSystemsByteOrder) {
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0x808000), QColor(0, 128, 128));
    EXPECT_EQ(FromQColor(QColor(1, 2, 3)), 0x030201u);
}

TEST(QtCanvasTest, BarStylePixels) {
    graph::GraphInput input = DesignInput(graph::kModeBar);
    input.colors = graph::ResetGradientColors(input.colors, input.graph_mode);  // plain colours
    input.colors.color1 = 0x0000FF;
    input.colors.color4 = 0x0000FF;
    SetSent(input, 0, 1000);  // full height, x 0..3
    SetRcvd(input, 0, 1000);  // half of 2000: rows 52.., x 4..8
    QImage image = BlankImage();
    {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        graph::DrawGraph(canvas, input);
    }
    const graph::Color background = 0x808000;
    const graph::Color received = 0x00FFFF;
    EXPECT_EQ(PixelAt(image, 0, 0), 0x0000FFu);
    EXPECT_EQ(PixelAt(image, 3, 104), 0x0000FFu);
    EXPECT_EQ(PixelAt(image, 4, 51), background);  // right edge of the sent bar is exclusive
    EXPECT_EQ(PixelAt(image, 4, 52), received);
    EXPECT_EQ(PixelAt(image, 8, 104), received);
    EXPECT_EQ(PixelAt(image, 9, 104), background);  // sample 1 is zero: no bar
    EXPECT_EQ(PixelAt(image, 184, 0), background);
    EXPECT_EQ(PixelAt(image, 184, 104), background);
}

TEST(QtCanvasTest, FillRectLeavesRightAndBottomEdgesOut) {
    QImage image = BlankImage(20, 20);
    {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        canvas.SetBrushColor(graph::kBlack);
        canvas.FillRect({2, 3, 9, 6});
        canvas.FillRect({12, 12, 12, 15});  // empty
        canvas.SetBrushStyle(graph::BrushStyle::Clear);
        canvas.FillRect({10, 10, 18, 18});
    }
    EXPECT_EQ(PaintedArea(image), (graph::Rect{2, 3, 9, 6}));
}

TEST(QtCanvasTest, EllipseStaysInsideItsBox) {
    for (int pen_width : {1, 2}) {
        QImage image = BlankImage();
        {
            QPainter painter(&image);
            QtCanvas canvas(painter);
            canvas.SetPenWidth(pen_width);
            canvas.SetPenColor(0x0000FF);
            canvas.SetBrushColor(0x00FF00);
            canvas.Ellipse(1, 7, 91, 97);
        }
        if (pen_width == 1) {
            EXPECT_EQ(PaintedArea(image), (graph::Rect{1, 7, 91, 97}));
        }
        EXPECT_EQ(PixelAt(image, 46, 52), 0x00FF00u);  // filled with the brush
        EXPECT_EQ(PixelAt(image, 1, 52), 0x0000FFu);   // outlined with the pen
    }
}

TEST(QtCanvasTest, ThinLineStopsShortOfItsEndPoint) {
    QImage image = BlankImage(30, 30);
    {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        canvas.MoveTo(5, 10);
        canvas.LineTo(20, 10);
        canvas.LineTo(20, 10);  // zero length: nothing
    }
    EXPECT_EQ(PaintedArea(image), (graph::Rect{5, 10, 20, 11}));
}

TEST(QtCanvasTest, ClearBrushTextLeavesTheBackground) {
    QImage image = BlankImage(60, 30);
    int height = 0;
    {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        height = canvas.TextHeight("8");
        canvas.SetBrushStyle(graph::BrushStyle::Clear);
        canvas.SetFontColor(graph::kBlack);
        canvas.TextOut(2, 3, "88");
    }
    const graph::Rect area = PaintedArea(image);
    EXPECT_GT(height, 0);
    EXPECT_GE(area.left, 2);
    EXPECT_GE(area.top, 3);  // anchored at the top-left corner
    EXPECT_LE(area.bottom, 3 + height);
    EXPECT_LT(area.left, area.right);  // something was written
}

TEST(QtCanvasTest, SolidBrushTextFillsItsBackground) {
    QImage image = BlankImage(60, 30);
    {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        canvas.SetBrushColor(0x00FF00);
        canvas.SetFontColor(graph::kBlack);
        canvas.TextOut(2, 3, "88");
    }
    EXPECT_EQ(PixelAt(image, 2, 3), 0x00FF00u);
    EXPECT_EQ(PixelAt(image, 1, 3), 0xFFFFFFu);
}

}  // namespace
}  // namespace monitor
