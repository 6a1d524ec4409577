// The canvas over QPainter, read back pixel by pixel from a QImage: its pixel rules as a table,
// thin lines in every direction, text, and one whole frame.
#include "graph/qt_canvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graph/coords.h"
#include "graph/draw_graph.h"
#include "support/graph_input.h"

namespace graph {
namespace {

using testsupport::DesignInput;
using testsupport::SetRcvd;
using testsupport::SetSent;

// A new QImage holds undefined pixels, so the fill is needed. White also means "not painted" to
// the scans below, which cannot see anything drawn in white.
QImage BlankImage(int width = 185, int height = 105) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Goes back to the canvas's own colour order, so a probe compares with the very constant that was
// given to the pen or brush.
Color PixelAt(const QImage& image, int x, int y) { return FromQColor(QColor(image.pixel(x, y))); }

// The painted pixels' bounding box, right and bottom exclusive.
Rect PaintedArea(const QImage& image) {
    // Starts inside out, so that the first painted pixel sets all four sides: a lone pixel at (4,
    // 5) gives {4, 5, 5, 6}. A blank image keeps the start value, {40, 40, -1, -1} for one of 40
    // by 40.
    Rect area{image.width(), image.height(), -1, -1};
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

// Red is the lowest byte and blue the highest: 0x808000 has blue and green at 128 and no red, and
// red 1, green 2, blue 3 make 0x030201.
TEST(QtCanvasTest, ColoursRoundTripInTheWindowSystemsByteOrder) {
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0x808000), QColor(0, 128, 128));
    EXPECT_EQ(FromQColor(QColor(1, 2, 3)), 0x030201u);
}

TEST(QtCanvasTest, BarStylePixels) {
    GraphInput input = DesignInput(kModeBar);
    input.colors = ResetGradientColors(input.colors, input.graph_mode);  // plain colours
    input.colors.color1 = 0x0000FF;
    input.colors.color4 = 0x0000FF;
    SetSent(input, 0, 1000);  // full height, x 0..3
    SetRcvd(input, 0, 1000);  // half of 2000: rows 52.., x 4..8
    QImage image = BlankImage();
    {
        // The block ends the drawing before any pixel is read. The canvas is declared after the
        // painter and so is destroyed first, while its painter is still alive.
        QPainter painter(&image);
        QtCanvas canvas(painter);
        DrawGraph(canvas, input);
    }
    const Color background = 0x808000;
    const Color received = 0x00FFFF;
    EXPECT_EQ(PixelAt(image, 0, 0), 0x0000FFu);
    EXPECT_EQ(PixelAt(image, 3, 104), 0x0000FFu);
    // This pixel is also the one just above the received bar, so it checks that bar's top edge
    // together with the next probe.
    EXPECT_EQ(PixelAt(image, 4, 51), background);  // right edge of the sent bar is exclusive
    EXPECT_EQ(PixelAt(image, 4, 52), received);
    EXPECT_EQ(PixelAt(image, 8, 104), received);
    EXPECT_EQ(PixelAt(image, 9, 104), background);  // sample 1 is zero: no bar
    EXPECT_EQ(PixelAt(image, 184, 0), background);
    EXPECT_EQ(PixelAt(image, 184, 104), background);
}

constexpr Color kRed = 0x0000FF;
constexpr Color kGreen = 0x00FF00;
// A shape reaching from -kHuge to kHuge lies almost wholly outside the 40 by 40 image, so the
// rules using it test how the canvas cuts a shape down to what can be seen.
constexpr int kHuge = kCoordinateLimit;

struct Probe {
    int x;
    int y;
    Color color;
};

// One pixel rule: a drawing on a white image, the painted pixels' bounding box (empty when
// nothing may be painted), and pixels that must have a colour.
struct PixelRule {
    // Also becomes part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    std::function<void(Canvas&)> draw;
    Rect painted;
    std::vector<Probe> probes;
    // A blank image passes this looser check too, since its left and top are 40 and its right and
    // bottom -1. A rule that sets it needs probes on painted pixels to prove that something was
    // drawn.
    bool within = false;  // the painted box need only lie inside `painted`
};

// GoogleTest finds this by its name and prints the rule's name when a test fails, instead of
// dumping the struct's bytes.
void PrintTo(const PixelRule& rule, std::ostream* os) { *os << rule.name; }

// Leaves the canvas's current point at the line's end, so a LineTo after it goes on from there.
// The width can be more than one in spite of the name.
void ThinLine(Canvas& canvas, Point from, Point to, int width = 1) {
    canvas.SetPenColor(kRed);
    canvas.SetPenWidth(width);
    canvas.MoveTo(from.x, from.y);
    canvas.LineTo(to.x, to.y);
}

// Pen and brush differ in colour, so that probes can tell the outline from the filling.
void Disc(Canvas& canvas, Rect box, int pen_width) {
    canvas.SetPenWidth(pen_width);
    canvas.SetPenColor(kRed);
    canvas.SetBrushColor(kGreen);
    canvas.Ellipse(box.left, box.top, box.right, box.bottom);
}

// A five-pointed star in one closed stroke: its middle is crossed twice.
const std::vector<Point> kPentagram{{20, 2}, {31, 36}, {2, 15}, {38, 15}, {9, 36}};

const PixelRule kPixelRules[] = {
    {"FillIsHalfOpen",
     [](Canvas& c) {
         c.SetBrushColor(kRed);
         // Covers columns 2 to 8 and rows 3 to 5. The two fills after it must add nothing, or the
         // painted box would grow beyond {2, 3, 9, 6}.
         c.FillRect({2, 3, 9, 6});
         c.FillRect({12, 12, 12, 15});  // empty
         c.SetBrushStyle(BrushStyle::Clear);
         c.FillRect({10, 10, 18, 18});
     },
     {2, 3, 9, 6},
     {{2, 3, kRed}, {8, 5, kRed}}},
    {"ThinLineLeavesOutItsLastPixel",
     [](Canvas& c) {
         ThinLine(c, {5, 10}, {20, 10});
         c.LineTo(20, 10);  // zero length: nothing
     },
     {5, 10, 20, 11},
     {{5, 10, kRed}}},
    {"ThinLineBackwardsLeavesOutItsLastPixel",
     [](Canvas& c) {
         // Runs upwards from row 30 to row 12. Row 12 is the end and stays white, so the painted
         // rows are 13 to 30.
         ThinLine(c, {7, 30}, {7, 12});
     },
     {7, 13, 8, 31},
     {{7, 30, kRed}}},
    {"WidePenCoversItsLastPixel",
     [](Canvas& c) {
         // A pen two wide covers the pixel of each point and the ones to its left and above.
         // Columns 4 to 20 and rows 9 to 10 are painted, the end point's column among them.
         ThinLine(c, {5, 10}, {20, 10}, 2);
     },
     {4, 9, 21, 11},
     {{20, 10, kRed}, {5, 10, kRed}}},
    {"FillsOneBelowTheOtherKeepTheirOrderAroundALine",
     [](Canvas& c) {
         c.SetBrushColor(kGreen);
         // The two green fills meet at row 10 and could be taken for one rectangle. Joined before
         // the line, row 10 would stay red; joined after it, row 9 would turn green. The probes
         // rule out both.
         c.FillRect({2, 2, 30, 10});
         ThinLine(c, {2, 10}, {30, 10}, 2);  // rows 9 and 10
         c.FillRect({2, 10, 30, 20});        // covers the line's row 10
     },
     {1, 2, 31, 20},
     {{15, 9, kRed}, {15, 10, kGreen}, {15, 5, kGreen}}},
    {"HugeWideLineDrawsItsVisiblePart",
     [](Canvas& c) {
         ThinLine(c, {-kHuge, 20}, {kHuge, 20}, 2);
     },
     {0, 19, 40, 21},
     {{0, 19, kRed}, {39, 20, kRed}}},
    {"EllipseOutlineStaysInItsBox",
     [](Canvas& c) {
         Disc(c, {1, 7, 31, 27}, 1);
     },
     {1, 7, 31, 27},
     {{16, 17, kGreen}, {1, 17, kRed}, {30, 17, kRed}, {16, 26, kRed}}},
    {"TinyEllipseStillShows",
     [](Canvas& c) {
         // Two by two pixels leave no clear line between outline and filling, so no colour is
         // probed. The exact box still demands paint reaching all four sides.
         Disc(c, {4, 4, 6, 6}, 1);
     },
     {4, 4, 6, 6},
     {}},
    {"PolygonFillsByTheAlternateRule",
     [](Canvas& c) {
         c.SetPenStyle(PenStyle::Clear);
         c.SetBrushColor(kGreen);
         // The centre is enclosed twice, an even count, and so stays white, while the points of
         // the star are enclosed once and filled. Sharp tips may cover no pixel, so the painted
         // box only has to lie within the corners' extent.
         c.Polygon(kPentagram);
     },
     {2, 2, 39, 37},
     {{20, 10, kGreen}, {20, 22, kWhite}, {8, 16, kGreen}},
     true},
    {"HugeDiagonalDrawsItsVisiblePart",
     [](Canvas& c) {
         // The white probe at (17, 18), beside the diagonal, shows that cutting the line down
         // neither thickens nor shifts it.
         ThinLine(c, {-kHuge, -kHuge}, {kHuge, kHuge});
     },
     {0, 0, 40, 40},
     {{0, 0, kRed}, {17, 17, kRed}, {39, 39, kRed}, {17, 18, kWhite}}},
    {"HugeRowCrossesTheImage",
     [](Canvas& c) {
         // Drawn from right to left, so the end point left out is far off the image and column 0
         // must still be painted.
         ThinLine(c, {kHuge, 5}, {-kHuge, 5});
     },
     {0, 5, 40, 6},
     {{0, 5, kRed}, {39, 5, kRed}}},
    {"HugeFlatEllipseShowsItsMiddle",
     [](Canvas& c) {
         Disc(c, {-kHuge, 10, kHuge, 16}, 1);
     },
     {0, 10, 40, 16},
     {{0, 10, kRed}, {39, 10, kRed}, {20, 12, kGreen}},
     true},
    {"HugePolygonCoversTheImage",
     [](Canvas& c) {
         c.SetPenStyle(PenStyle::Clear);
         c.SetBrushColor(kGreen);
         // The triangle narrows downwards, but at the image's height it still reaches about half
         // of kHuge to either side, so all 40 by 40 pixels lie inside it.
         const std::vector<Point> cover{{-kHuge, -kHuge}, {kHuge, -kHuge}, {0, kHuge}};
         c.Polygon(cover);
     },
     {0, 0, 40, 40},
     {{0, 0, kGreen}, {39, 39, kGreen}}},
};

class QtCanvasPixelRules : public ::testing::TestWithParam<PixelRule> {};

TEST_P(QtCanvasPixelRules, Hold) {
    const PixelRule& rule = GetParam();
    QImage direct = BlankImage(40, 40);
    {
        QPainter painter(&direct);
        QtCanvas canvas(painter);
        rule.draw(canvas);
    }
    // What PaintedArea gives for an image of this size that nobody drew on. It must change along
    // with the size above.
    const Rect nothing{40, 40, -1, -1};
    const bool empty = rule.painted.left >= rule.painted.right;
    const Rect area = PaintedArea(direct);
    if (rule.within) {
        EXPECT_TRUE(area.left >= rule.painted.left && area.top >= rule.painted.top &&
                    area.right <= rule.painted.right && area.bottom <= rule.painted.bottom)
            << ::testing::PrintToString(area);
    } else {
        EXPECT_EQ(area, empty ? nothing : rule.painted);
    }
    for (const Probe& probe : rule.probes)
        EXPECT_EQ(PixelAt(direct, probe.x, probe.y), probe.color)
            << "at " << probe.x << ", " << probe.y;
}

INSTANTIATE_TEST_SUITE_P(QtCanvas, QtCanvasPixelRules, ::testing::ValuesIn(kPixelRules),
                         [](const auto& rule) { return std::string(rule.param.name); });

// Uses the pen a new canvas starts with, so the caller's checks also depend on that pen being
// solid, one pixel wide and not white. With the centre at 20 and offsets up to 15, lines stay
// within 5 to 35 and none is cut off by the image's edge.
std::set<std::pair<int, int>> LinePixels(Point from, Point to) {
    QImage image = BlankImage(41, 41);
    {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        canvas.MoveTo(from.x, from.y);
        canvas.LineTo(to.x, to.y);
    }
    std::set<std::pair<int, int>> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != QColor(Qt::white).rgb()) pixels.insert({x, y});
    return pixels;
}

// A thin line in any direction: one pixel per step along its longer axis, its start drawn and
// its end point left out, and the same pixels run either way apart from that end.
TEST(QtCanvasTest, ThinLinesDrawTheirStartButNotTheirEndInEveryDirection) {
    const Point centre{20, 20};
    for (const Point offset :
         {Point{15, 0}, Point{15, 4}, Point{15, 15}, Point{4, 15}, Point{0, 15}, Point{-4, 15},
          Point{-15, 15}, Point{-15, 4}, Point{-15, 0}, Point{-15, -7}, Point{-15, -15},
          Point{-7, -15}, Point{0, -15}, Point{6, -15}, Point{15, -15}, Point{15, -6}}) {
        const Point end{centre.x + offset.x, centre.y + offset.y};
        auto forth = LinePixels(centre, end);
        auto back = LinePixels(end, centre);
        SCOPED_TRACE(::testing::PrintToString(end));
        EXPECT_TRUE(forth.contains({centre.x, centre.y}));
        EXPECT_FALSE(forth.contains({end.x, end.y}));
        // The offset {15, 4} must give 15 pixels, columns 20 to 34, with column 35 left out as the
        // end.
        EXPECT_EQ(forth.size(),
                  static_cast<std::size_t>(std::max(std::abs(offset.x), std::abs(offset.y))));
        // Each run lacks only its own end, so putting both ends back must make the sets equal.
        // They would differ if rounding between two rows or columns depended on the line's
        // direction.
        forth.insert({end.x, end.y});
        back.insert({centre.x, centre.y});
        EXPECT_EQ(forth, back);
    }
}

TEST(QtCanvasTest, ClearBrushTextLeavesTheBackground) {
    QImage image = BlankImage(60, 30);
    int height = 0;
    {
        QPainter painter(&image);
        QtCanvas canvas(painter);
        // The glyphs depend on the font at hand, so the height is asked of the canvas and the text
        // is held only to bounds, not to exact pixels.
        height = canvas.TextHeight("8");
        canvas.SetBrushStyle(BrushStyle::Clear);
        canvas.SetFontColor(kBlack);
        canvas.TextOut(2, 3, "88");
    }
    const Rect area = PaintedArea(image);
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
        // No brush style is set here: the test relies on a new canvas starting with a solid brush.
        // The first probe is the corner of the text's background and the second the pixel just
        // left of it, which must stay white.
        canvas.SetBrushColor(0x00FF00);
        canvas.SetFontColor(kBlack);
        canvas.TextOut(2, 3, "88");
    }
    EXPECT_EQ(PixelAt(image, 2, 3), 0x00FF00u);
    EXPECT_EQ(PixelAt(image, 1, 3), 0xFFFFFFu);
}

}  // namespace
}  // namespace graph
