// The canvas that writes straight into an image: its pixel rules per primitive, its clipping of
// shapes partly or far outside, and whole frames against the QPainter canvas.
#include "monitor/raster_canvas.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <optional>
#include <random>
#include <set>
#include <utility>

#include "graph_test_support.h"
#include "monitor/curve_points.h"
#include "monitor/graph/draw_graph.h"
#include "monitor/qt_canvas.h"

namespace monitor {
namespace {

using Pixels = std::set<std::pair<int, int>>;
using Drawing = std::function<void(graph::Canvas&)>;

constexpr graph::Color kRed = 0x0000FF;
constexpr graph::Color kGreen = 0x00FF00;
constexpr int kHuge = 1 << 22;  // the renderer's coordinate limit

QImage Paint(int width, int height, const Drawing& draw) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    RasterCanvas canvas(image, QFont());
    draw(canvas);
    return image;
}

graph::Color PixelAt(const QImage& image, int x, int y) {
    return FromQColor(QColor(image.pixel(x, y)));
}

Pixels Painted(const QImage& image) {
    Pixels painted;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != QColor(Qt::white).rgb()) painted.insert({x, y});
    return painted;
}

// The painted pixels' bounding box, right and bottom exclusive.
graph::Rect PaintedArea(const QImage& image) {
    graph::Rect area{image.width(), image.height(), -1, -1};
    for (const auto& [x, y] : Painted(image)) {
        area.left = std::min(area.left, x);
        area.top = std::min(area.top, y);
        area.right = std::max(area.right, x + 1);
        area.bottom = std::max(area.bottom, y + 1);
    }
    return area;
}

Drawing ThinLine(graph::Point from, graph::Point to) {
    return [=](graph::Canvas& canvas) {
        canvas.MoveTo(from.x, from.y);
        canvas.LineTo(to.x, to.y);
    };
}

TEST(RasterCanvasTest, FillRectCoversItsHalfOpenAreaClippedToTheImage) {
    struct Case {
        graph::Rect rect;
        graph::Rect painted;  // right < left: nothing
    };
    const Case cases[] = {
        {{2, 3, 9, 6}, {2, 3, 9, 6}},
        {{-5, -5, 3, 2}, {0, 0, 3, 2}},          // over the top-left corner
        {{15, 10, 30, 40}, {15, 10, 20, 20}},    // over the bottom-right corner
        {{-kHuge, 4, kHuge, 5}, {0, 4, 20, 5}},  // far beyond both sides
        {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0, 20, 20}},
        {{12, 12, 12, 15}, {20, 20, -1, -1}},  // empty
        {{9, 6, 2, 3}, {20, 20, -1, -1}},      // reversed: empty
        {{20, 0, 30, 20}, {20, 20, -1, -1}},   // wholly outside
        {{-kHuge, -kHuge, 0, 20}, {20, 20, -1, -1}},
    };
    for (const Case& c : cases) {
        const QImage image = Paint(20, 20, [&](graph::Canvas& canvas) {
            canvas.SetBrushColor(graph::kBlack);
            canvas.FillRect(c.rect);
        });
        EXPECT_EQ(PaintedArea(image), c.painted) << c.rect.left << ',' << c.rect.top;
        if (c.painted.right > c.painted.left) {  // every pixel of the area, not only its corners
            EXPECT_EQ(Painted(image).size(),
                      static_cast<std::size_t>((c.painted.right - c.painted.left) *
                                               (c.painted.bottom - c.painted.top)));
        }
    }
    const QImage clear = Paint(20, 20, [](graph::Canvas& canvas) {
        canvas.SetBrushStyle(graph::BrushStyle::Clear);
        canvas.FillRect({0, 0, 20, 20});
    });
    EXPECT_TRUE(Painted(clear).empty());
}

TEST(RasterCanvasTest, ThinLineDrawsItsStartButNotItsEndPoint) {
    struct Case {
        graph::Point from, to;
        graph::Rect painted;
    };
    const Case cases[] = {
        {{5, 10}, {20, 10}, {5, 10, 20, 11}}, {{20, 10}, {5, 10}, {6, 10, 21, 11}},
        {{10, 5}, {10, 20}, {10, 5, 11, 20}}, {{10, 20}, {10, 5}, {10, 6, 11, 21}},
        {{2, 2}, {12, 12}, {2, 2, 12, 12}},   {{12, 12}, {2, 2}, {3, 3, 13, 13}},
        {{3, 4}, {4, 4}, {3, 4, 4, 5}},  // one pixel long
    };
    for (const Case& c : cases) {
        const QImage image = Paint(30, 30, ThinLine(c.from, c.to));
        EXPECT_EQ(PaintedArea(image), c.painted) << c.from.x << ',' << c.from.y;
        EXPECT_EQ(PixelAt(image, c.from.x, c.from.y), graph::kBlack);
        EXPECT_EQ(PixelAt(image, c.to.x, c.to.y), graph::kWhite);
    }
    const QImage nothing = Paint(30, 30, ThinLine({7, 7}, {7, 7}));
    EXPECT_TRUE(Painted(nothing).empty());
}

// One pixel per step along the major axis, each within half a pixel of the line's floor, and
// the same pixels whichever way the line runs, apart from the end left out.
TEST(RasterCanvasTest, ThinLinesAreOnePixelPerStepAndDirectionFree) {
    std::mt19937 random(11);
    for (int n = 0; n < 300; ++n) {
        const graph::Point a{static_cast<int>(random() % 40), static_cast<int>(random() % 40)};
        const graph::Point b{static_cast<int>(random() % 40), static_cast<int>(random() % 40)};
        if (a == b) continue;
        Pixels forward = Painted(Paint(40, 40, ThinLine(a, b)));
        Pixels backward = Painted(Paint(40, 40, ThinLine(b, a)));
        const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        ASSERT_EQ(forward.size(), static_cast<std::size_t>(steps));
        forward.insert({b.x, b.y});
        backward.insert({a.x, a.y});
        ASSERT_EQ(forward, backward) << a.x << ',' << a.y << " - " << b.x << ',' << b.y;
        for (const auto& [x, y] : forward) {
            // Distance across the major axis from the exact line, below one pixel.
            const bool x_major = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
            const double t =
                x_major ? double(x - a.x) / (b.x - a.x) : double(y - a.y) / (b.y - a.y);
            const double across =
                x_major ? y - (a.y + t * (b.y - a.y)) : x - (a.x + t * (b.x - a.x));
            ASSERT_GT(across, -1.0);
            ASSERT_LE(across, 0.0);
        }
    }
}

// Long lines inside the image, against the rule worked out pixel by pixel: along the major
// axis, the exact line's minor coordinate from its low end, rounded down for a thin pen (whose
// end point is left out) and to the nearest for a wider one (a square of its width, both ends).
TEST(RasterCanvasTest, LinesInsideTheImageFollowTheExactRule) {
    constexpr int kSize = 300;
    std::mt19937 random(13);
    const auto floor_div = [](std::int64_t a, std::int64_t b) {
        return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
    };
    for (int n = 0; n < 240; ++n) {
        const int pen = 1 + n % 3;
        const auto coordinate = [&] { return 2 + static_cast<int>(random() % (kSize - 4)); };
        const graph::Point from{coordinate(), coordinate()};
        const graph::Point to{coordinate(), coordinate()};
        if (from == to) continue;
        const bool x_major = std::abs(to.x - from.x) >= std::abs(to.y - from.y);
        const auto major = [&](graph::Point p) { return x_major ? p.x : p.y; };
        const auto minor = [&](graph::Point p) { return x_major ? p.y : p.x; };
        const graph::Point low = major(from) < major(to) ? from : to;
        const graph::Point high = major(from) < major(to) ? to : from;
        const std::int64_t length = major(high) - major(low);
        Pixels expected;
        for (int a = major(low); a <= major(high); ++a) {
            if (pen == 1 && a == major(to)) continue;
            const std::int64_t rise = std::int64_t{minor(high) - minor(low)} * (a - major(low));
            const std::int64_t b = pen == 1 ? minor(low) + floor_div(rise, length)
                                            : minor(low) + floor_div(2 * rise + length, 2 * length);
            const int x = x_major ? a : static_cast<int>(b);
            const int y = x_major ? static_cast<int>(b) : a;
            const int back = pen > 1 ? pen / 2 : 0;
            for (int dy = 0; dy < pen; ++dy)
                for (int dx = 0; dx < pen; ++dx) expected.insert({x - back + dx, y - back + dy});
        }
        const QImage image = Paint(kSize, kSize, [&](graph::Canvas& canvas) {
            canvas.SetPenWidth(pen);
            ThinLine(from, to)(canvas);
        });
        ASSERT_EQ(Painted(image), expected) << "pen " << pen << " from " << from.x << ',' << from.y
                                            << " to " << to.x << ',' << to.y;
    }
}

TEST(RasterCanvasTest, TwoPixelPenCoversTwoPixelsAcrossAndBothEnds) {
    const QImage flat = Paint(30, 30, [](graph::Canvas& canvas) {
        canvas.SetPenWidth(2);
        ThinLine({5, 10}, {20, 10})(canvas);
    });
    EXPECT_EQ(PaintedArea(flat), (graph::Rect{4, 9, 21, 11}));
    EXPECT_EQ(Painted(flat).size(), 17u * 2u);

    const graph::Point from{3, 4};
    const graph::Point to{25, 13};
    const QImage slanted = Paint(30, 30, [&](graph::Canvas& canvas) {
        canvas.SetPenWidth(2);
        ThinLine(from, to)(canvas);
    });
    const Pixels wide = Painted(slanted);
    // At every step along the line, the two pixels across it nearest to it, and those of the
    // step before: a square of two by two centred on the line.
    for (int x = from.x; x <= to.x; ++x) {
        const double exact = from.y + double(x - from.x) * (to.y - from.y) / (to.x - from.x);
        const int y = static_cast<int>(std::floor(exact + 0.5));
        for (const auto& p : {std::pair{x, y}, {x - 1, y}, {x, y - 1}, {x - 1, y - 1}})
            EXPECT_TRUE(wide.count(p)) << p.first << ',' << p.second;
    }
    // Nothing strays from the line: pixel centres within 1.75 of the segment.
    const double dx = to.x - from.x, dy = to.y - from.y;
    for (const auto& [x, y] : wide) {
        const double px = x + 0.5 - from.x, py = y + 0.5 - from.y;
        const double t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        EXPECT_LT(std::hypot(px - t * dx, py - t * dy), 1.75) << x << ',' << y;
    }
}

TEST(RasterCanvasTest, EllipseStaysInsideItsBoxForEveryPenWidth) {
    for (int pen_width : {1, 2, 3}) {
        const QImage image = Paint(100, 100, [&](graph::Canvas& canvas) {
            canvas.SetPenWidth(pen_width);
            canvas.SetPenColor(kRed);
            canvas.SetBrushColor(kGreen);
            canvas.Ellipse(1, 7, 91, 97);
        });
        EXPECT_EQ(PaintedArea(image), (graph::Rect{1, 7, 91, 97})) << pen_width;
        EXPECT_EQ(PixelAt(image, 46, 52), kGreen);               // filled with the brush
        EXPECT_EQ(PixelAt(image, 1 + pen_width - 1, 52), kRed);  // outlined with the pen
        EXPECT_EQ(PixelAt(image, 1 + pen_width, 52), kGreen);    // as wide as the pen
        EXPECT_EQ(PixelAt(image, 90 - pen_width + 1, 52), kRed);
        EXPECT_EQ(PixelAt(image, 90 - pen_width, 52), kGreen);
        EXPECT_EQ(PixelAt(image, 46, 7 + pen_width - 1), kRed);
        EXPECT_EQ(PixelAt(image, 46, 7 + pen_width), kGreen);
        EXPECT_EQ(PixelAt(image, 2, 8), graph::kWhite);  // the box's corner is outside it
        // Mirror-symmetric in its box.
        for (int y = 7; y < 97; ++y)
            for (int x = 1; x < 91; ++x)
                ASSERT_EQ(image.pixel(x, y), image.pixel(91 - 1 - (x - 1), y)) << x << ',' << y;
        for (int y = 7; y < 97; ++y)
            for (int x = 1; x < 91; ++x)
                ASSERT_EQ(image.pixel(x, y), image.pixel(x, 97 - 1 - (y - 7))) << x << ',' << y;
    }
}

TEST(RasterCanvasTest, EllipseWithAClearBrushIsAnOutlineAndTinyBoxesStillShow) {
    const QImage ring = Paint(40, 40, [](graph::Canvas& canvas) {
        canvas.SetBrushStyle(graph::BrushStyle::Clear);
        canvas.SetPenColor(kRed);
        canvas.Ellipse(30, 30, 5, 5);  // reversed corners are the same box
    });
    EXPECT_EQ(PaintedArea(ring), (graph::Rect{5, 5, 30, 30}));
    EXPECT_EQ(PixelAt(ring, 17, 17), graph::kWhite);
    EXPECT_EQ(PixelAt(ring, 5, 17), kRed);

    const QImage dot = Paint(10, 10, [](graph::Canvas& canvas) { canvas.Ellipse(3, 4, 4, 5); });
    EXPECT_EQ(Painted(dot), (Pixels{{3, 4}}));
    const QImage empty = Paint(10, 10, [](graph::Canvas& canvas) { canvas.Ellipse(3, 4, 3, 8); });
    EXPECT_TRUE(Painted(empty).empty());
}

TEST(RasterCanvasTest, PolygonFillsAtPixelCentresThenOutlinesItsEdges) {
    const std::vector<graph::Point> box{{2, 2}, {10, 2}, {10, 8}, {2, 8}};
    const QImage filled = Paint(14, 12, [&](graph::Canvas& canvas) {
        canvas.SetPenStyle(graph::PenStyle::Clear);
        canvas.SetBrushColor(kGreen);
        canvas.Polygon(box);
    });
    EXPECT_EQ(PaintedArea(filled), (graph::Rect{2, 2, 10, 8}));
    EXPECT_EQ(Painted(filled).size(), 8u * 6u);

    const QImage outlined = Paint(14, 12, [&](graph::Canvas& canvas) {
        canvas.SetPenColor(kRed);
        canvas.SetBrushColor(kGreen);
        canvas.Polygon(box);
    });
    EXPECT_EQ(PaintedArea(outlined), (graph::Rect{2, 2, 11, 9}));  // the edges close the figure
    for (const auto& [x, y] : Painted(outlined)) {
        const bool edge = x == 2 || x == 10 || y == 2 || y == 8;
        EXPECT_EQ(PixelAt(outlined, x, y), edge ? kRed : kGreen) << x << ',' << y;
    }
}

TEST(RasterCanvasTest, PolygonFillsByTheAlternateRule) {
    // A pentagram drawn corner to every second corner: its middle is crossed twice, so empty.
    std::vector<graph::Point> star;
    for (int k = 0; k < 5; ++k) {
        const double angle = -std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
        star.push_back({static_cast<int>(std::lround(50 + 45 * std::cos(angle))),
                        static_cast<int>(std::lround(50 + 45 * std::sin(angle)))});
    }
    const QImage image = Paint(100, 100, [&](graph::Canvas& canvas) {
        canvas.SetPenStyle(graph::PenStyle::Clear);
        canvas.SetBrushColor(kGreen);
        canvas.Polygon(star);
    });
    EXPECT_EQ(PixelAt(image, 50, 52), graph::kWhite);  // the inner pentagon
    EXPECT_EQ(PixelAt(image, 50, 15), kGreen);         // the top point
    EXPECT_EQ(PixelAt(image, 15, 38), kGreen);         // the left point
}

// A shape in a small image is the same as the corner of a large one holding all of it.
TEST(RasterCanvasTest, ShapesPartlyOrWhollyOutsideAreClipped) {
    constexpr int kMargin = 60;
    const auto shifted = [](std::vector<graph::Point> points, int by) {
        for (auto& p : points) p = {p.x + by, p.y + by};
        return points;
    };
    struct Shape {
        const char* name;
        std::function<void(graph::Canvas&, int shift)> draw;
    };
    const Shape shapes[] = {
        {"rect",
         [](graph::Canvas& c, int s) {
             c.FillRect({-10 + s, -4 + s, 8 + s, 50 + s});
         }},
        {"thin line",
         [](graph::Canvas& c, int s) {
             c.MoveTo(-30 + s, 5 + s);
             c.LineTo(50 + s, 25 + s);
         }},
        {"wide line",
         [](graph::Canvas& c, int s) {
             c.SetPenWidth(2);
             c.MoveTo(15 + s, -20 + s);
             c.LineTo(-1 + s, 40 + s);
         }},
        {"line along the edge",
         [](graph::Canvas& c, int s) {
             c.SetPenWidth(2);
             c.MoveTo(-10 + s, 0 + s);
             c.LineTo(50 + s, 0 + s);
         }},
        {"ellipse", [](graph::Canvas& c, int s) { c.Ellipse(-20 + s, 10 + s, 25 + s, 45 + s); }},
        {"wide ellipse",
         [](graph::Canvas& c, int s) {
             c.SetPenWidth(2);
             c.Ellipse(20 + s, -15 + s, 55 + s, 12 + s);
         }},
        {"polygon",
         [&](graph::Canvas& c, int s) {
             c.Polygon(shifted({{-20, -5}, {35, 10}, {5, 45}, {10, 12}}, s));
         }},
        {"bezier",
         [&](graph::Canvas& c, int s) {
             c.PolyBezier(shifted({{-30, 20}, {0, -40}, {30, 70}, {55, 10}}, s));
         }},
        {"wholly outside",
         [&](graph::Canvas& c, int s) {
             c.Ellipse(-50 + s, -50 + s, -5 + s, -5 + s);
             c.Polygon(shifted({{45, 0}, {55, 0}, {50, 29}}, s));
             c.MoveTo(-40 + s, 31 + s);
             c.LineTo(50 + s, 40 + s);
         }},
    };
    for (const Shape& shape : shapes) {
        const Drawing with_colours = [](graph::Canvas& c) {
            c.SetPenColor(kRed);
            c.SetBrushColor(kGreen);
        };
        const QImage small = Paint(40, 30, [&](graph::Canvas& c) {
            with_colours(c);
            shape.draw(c, 0);
        });
        const QImage large = Paint(40 + 2 * kMargin, 30 + 2 * kMargin, [&](graph::Canvas& c) {
            with_colours(c);
            shape.draw(c, kMargin);
        });
        EXPECT_EQ(small, large.copy(kMargin, kMargin, 40, 30)) << shape.name;
    }
}

// Shapes wholly inside the image are drawn without clipping checks, those partly outside with
// them: the same shape must give the same pixels either way, for every pen width and style.
TEST(RasterCanvasTest, ShapesInsideAndAcrossTheEdgesGiveTheSamePixels) {
    constexpr int kWidth = 50;
    constexpr int kHeight = 40;
    constexpr int kMargin = 120;  // every shape below fits in the large image
    std::mt19937 random(23);
    const auto coordinate = [&](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    for (int n = 0; n < 2000; ++n) {
        const int kind = n % 4;
        const int pen_width = 1 + n / 4 % 3;
        const bool clear_brush = n / 12 % 4 == 0;
        const bool clear_pen = n / 48 % 5 == 0;
        // Near the small image, so that most shapes cross one or more of its edges.
        std::vector<graph::Point> points;
        for (int k = 0; k < 4; ++k)
            points.push_back({coordinate(-40, kWidth + 40), coordinate(-40, kHeight + 40)});
        const auto draw = [&](graph::Canvas& canvas, int shift) {
            canvas.SetPenWidth(pen_width);
            canvas.SetPenColor(kRed);
            canvas.SetBrushColor(kGreen);
            if (clear_brush) canvas.SetBrushStyle(graph::BrushStyle::Clear);
            if (clear_pen) canvas.SetPenStyle(graph::PenStyle::Clear);
            std::vector<graph::Point> moved = points;
            for (auto& p : moved) p = {p.x + shift, p.y + shift};
            switch (kind) {
                case 0:
                    canvas.Ellipse(moved[0].x, moved[0].y, moved[1].x, moved[1].y);
                    break;
                case 1:
                    canvas.MoveTo(moved[0].x, moved[0].y);
                    for (std::size_t k = 1; k < moved.size(); ++k)
                        canvas.LineTo(moved[k].x, moved[k].y);
                    break;
                case 2:
                    canvas.PolyBezier(moved);
                    break;
                default:
                    canvas.Polygon(moved);
                    break;
            }
        };
        const QImage small = Paint(kWidth, kHeight, [&](graph::Canvas& c) { draw(c, 0); });
        const QImage large = Paint(kWidth + 2 * kMargin, kHeight + 2 * kMargin,
                                   [&](graph::Canvas& c) { draw(c, kMargin); });
        ASSERT_EQ(small, large.copy(kMargin, kMargin, kWidth, kHeight))
            << "kind " << kind << " pen " << pen_width << " from " << points[0].x << ','
            << points[0].y << " to " << points[1].x << ',' << points[1].y;
    }
}

// Ellipses drawn one after another on one canvas must show as each drawn whole in turn, however
// they overlap, whatever their pens and brushes, and across every edge of the image: the
// reference draws each on a canvas of its own over the last one's result.
TEST(RasterCanvasTest, OverlappingEllipsesShowAsIfDrawnOneByOne) {
    constexpr int kWidth = 60;
    constexpr int kHeight = 45;
    std::mt19937 random(41);
    const auto pick = [&](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    struct Shape {
        graph::Rect box;
        int pen_width;
        bool clear_pen;
        bool clear_brush;
        graph::Color pen;
        graph::Color brush;
    };
    const auto draw = [](graph::Canvas& canvas, const Shape& shape) {
        canvas.SetPenWidth(shape.pen_width);
        canvas.SetPenStyle(shape.clear_pen ? graph::PenStyle::Clear : graph::PenStyle::Solid);
        canvas.SetBrushStyle(shape.clear_brush ? graph::BrushStyle::Clear
                                               : graph::BrushStyle::Solid);
        canvas.SetPenColor(shape.pen);
        canvas.SetBrushColor(shape.brush);
        canvas.Ellipse(shape.box.left, shape.box.top, shape.box.right, shape.box.bottom);
    };
    for (int batch = 0; batch < 300; ++batch) {
        std::vector<Shape> shapes;
        const int count = 1 + batch % 12;
        for (int k = 0; k < count; ++k) {
            const int x = pick(-30, kWidth + 5);
            const int y = pick(-30, kHeight + 5);
            const int size = pick(0, 70);
            // Mostly the dots' own solid discs, with every other pen and brush among them.
            const int kind = pick(0, 9);
            shapes.push_back({{x, y, x + size + pick(-3, 3), y + size},
                              pick(1, 4),
                              kind == 0,
                              kind == 1 || kind == 2,
                              0x010203u * static_cast<graph::Color>(pick(1, 80)),
                              0x030201u * static_cast<graph::Color>(pick(1, 80))});
        }
        const QImage together = Paint(kWidth, kHeight, [&](graph::Canvas& canvas) {
            for (const Shape& shape : shapes) draw(canvas, shape);
        });
        QImage in_turn(kWidth, kHeight, QImage::Format_RGB32);
        in_turn.fill(Qt::white);
        for (const Shape& shape : shapes) {
            RasterCanvas canvas(in_turn, QFont());
            draw(canvas, shape);
        }
        ASSERT_EQ(together, in_turn) << "batch " << batch << " of " << count;
    }
}

// Rows kept from frame to frame draw what rows worked out afresh draw, also once more sizes
// than the cache has slots have passed through it and pushed one another out.
TEST(RasterCanvasTest, KeptEllipseRowsDrawWhatFreshRowsDraw) {
    EllipseRowCache kept;
    std::mt19937 random(17);
    const auto pick = [&](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    for (int frame = 0; frame < 400; ++frame) {
        std::vector<graph::Rect> boxes;
        for (int k = 0; k < 8; ++k) {
            // Early frames repeat a few sizes (found in the cache); later ones bring many new.
            const int w = frame < 100 ? pick(1, 6) * 9 : pick(1, 120);
            const int h = frame < 100 ? w : pick(1, 120);
            const int x = pick(-40, 70), y = pick(-40, 50);
            boxes.push_back({x, y, x + w, y + h});
        }
        const int pen = pick(1, 3);
        const auto draw = [&](graph::Canvas& canvas) {
            canvas.SetPenWidth(pen);
            for (std::size_t k = 0; k < boxes.size(); ++k) {
                canvas.SetPenColor(0x101010u * static_cast<graph::Color>(k + 1));
                canvas.SetBrushColor(0x020406u * static_cast<graph::Color>(k + 1));
                canvas.Ellipse(boxes[k].left, boxes[k].top, boxes[k].right, boxes[k].bottom);
            }
        };
        QImage with_kept(70, 50, QImage::Format_RGB32);
        with_kept.fill(Qt::white);
        {
            RasterCanvas canvas(with_kept, QFont(), nullptr, &kept);
            draw(canvas);
        }
        ASSERT_EQ(with_kept, Paint(70, 50, draw)) << "frame " << frame;
    }
    EXPECT_GT(kept.Size(), 100u);
    EXPECT_LE(kept.Size(), EllipseRowCache::kSlots);
}

// Polygons kept from frame to frame draw what polygons worked out afresh draw: stars that keep
// their shapes while their colours change, across the image's edges, over it whole, and
// polygons of many points, with every pen; in two image sizes, and once more shapes than the
// cache holds have pushed one another out.
TEST(RasterCanvasTest, KeptPolygonFiguresDrawWhatFreshPolygonsDraw) {
    PolygonFigureCache kept;
    std::mt19937 random(19);
    const auto pick = [&](int low, int high) {
        return low + static_cast<int>(random() % static_cast<unsigned>(high - low + 1));
    };
    const auto star = [&](int reach) {
        const int cx = pick(-20, 80), cy = pick(-20, 60);
        std::vector<graph::Point> points;
        for (int j = 0; j < 10; ++j) {
            const double angle = j * 0.6283185307179586;
            const double r = (j % 2 == 0 ? 1.0 : 0.4) * reach;
            points.push_back({cx + static_cast<int>(r * std::cos(angle)),
                              cy + static_cast<int>(r * std::sin(angle))});
        }
        points.push_back(points.front());
        return points;
    };
    std::vector<std::vector<graph::Point>> shapes;
    for (int k = 0; k < 30; ++k) shapes.push_back(star(pick(2, 60)));
    shapes.push_back(star(5000));  // round the whole image: its fill waits, and is never kept
    shapes.push_back({{-10, -10}, {200, 5}, {-10, 30}});  // whole rows of the image
    std::vector<graph::Point> many;
    for (int k = 0; k < 40; ++k) many.push_back({pick(0, 70), pick(0, 50)});
    shapes.push_back(many);
    for (int frame = 0; frame < 300; ++frame) {
        // Later frames bring new shapes, more than the cache holds.
        if (frame >= 150 && frame % 2 == 0)
            shapes[static_cast<std::size_t>(pick(0, 29))] = star(pick(2, 60));
        const int width = frame < 200 ? 70 : 50;
        const int pen = pick(1, 3);
        std::vector<std::size_t> drawn;
        for (int k = 0; k < 12; ++k) drawn.push_back(static_cast<std::size_t>(pick(0, 32)));
        const auto draw = [&](graph::Canvas& canvas) {
            canvas.SetPenWidth(pen);
            for (std::size_t k = 0; k < drawn.size(); ++k) {
                canvas.SetPenColor(0x101010u * static_cast<graph::Color>(k + frame % 7));
                canvas.SetBrushColor(0x020406u * static_cast<graph::Color>(k + frame % 5 + 1));
                canvas.Polygon(shapes[drawn[k]]);
            }
        };
        QImage with_kept(width, 50, QImage::Format_RGB32);
        with_kept.fill(Qt::white);
        {
            RasterCanvas canvas(with_kept, QFont(), nullptr, nullptr, &kept);
            draw(canvas);
        }
        ASSERT_EQ(with_kept, Paint(width, 50, draw)) << "frame " << frame;
    }
    EXPECT_GT(kept.Hits(), 1000u);
    EXPECT_EQ(kept.Size(), PolygonFigureCache::kCapacity);
}

TEST(RasterCanvasTest, EllipseRowCacheGivesEachSizeItsOwnRows) {
    // Every size up to 120 x 120, twice over in a shuffled order: sizes share slots and push
    // one another out, and each answer must still be its own size's rows.
    std::vector<std::pair<int, int>> sizes;
    for (int w = 1; w <= 120; ++w)
        for (int h = 1; h <= 120; ++h) sizes.emplace_back(w, h);
    std::mt19937 random(5);
    EllipseRowCache cache;
    std::vector<std::int32_t> fresh;
    for (int pass = 0; pass < 2; ++pass) {
        std::shuffle(sizes.begin(), sizes.end(), random);
        for (const auto& [w, h] : sizes) {
            ComputeUpperHalfWidths(w, h, fresh);
            const auto kept = cache.UpperHalfWidths(w, h);
            ASSERT_TRUE(std::equal(kept.begin(), kept.end(), fresh.begin(), fresh.end()))
                << w << " x " << h;
        }
    }
    EXPECT_LE(cache.Size(), EllipseRowCache::kSlots);
}

// Ellipses between other drawing keep their place in the order of the calls.
TEST(RasterCanvasTest, EllipsesAndOtherDrawingKeepTheirOrder) {
    const QImage image = Paint(30, 20, [](graph::Canvas& canvas) {
        canvas.SetPenStyle(graph::PenStyle::Clear);
        canvas.SetBrushColor(kRed);
        canvas.Ellipse(0, 0, 21, 21);
        canvas.SetBrushColor(kGreen);
        canvas.FillRect({5, 5, 15, 15});  // over the first disc
        canvas.SetBrushColor(graph::kBlack);
        canvas.Ellipse(8, 8, 13, 13);  // over the square
        canvas.SetPenStyle(graph::PenStyle::Solid);
        canvas.SetPenColor(kRed);
        canvas.MoveTo(0, 10);
        canvas.LineTo(30, 10);  // across all of them
    });
    EXPECT_EQ(PixelAt(image, 3, 5), kRed);
    EXPECT_EQ(PixelAt(image, 6, 6), kGreen);
    EXPECT_EQ(PixelAt(image, 10, 9), graph::kBlack);
    EXPECT_EQ(PixelAt(image, 10, 10), kRed);
    EXPECT_EQ(PixelAt(image, 25, 10), kRed);
}

// A curve whose control points lie on one row or column, in order, is the straight line between
// its ends: its points are worked out exactly, so none falls off the line.
TEST(RasterCanvasTest, StraightCurvesCoverTheirLinesPixels) {
    for (int pen_width : {1, 2}) {
        for (int along = 3; along < 90; along += 7) {
            for (int at = 1; at < 60; at += 3) {
                for (bool vertical : {false, true}) {
                    const auto point = [&](int a) {
                        return vertical ? graph::Point{at, 2 + a} : graph::Point{2 + a, at};
                    };
                    // Evenly spaced control points, and bunched towards the start.
                    for (const auto& inner :
                         {std::pair{along / 3, 2 * along / 3 + 1}, std::pair{1, along / 4}}) {
                        const std::vector<graph::Point> curve{point(0), point(inner.first),
                                                              point(inner.second), point(along)};
                        const auto pen = [&](graph::Canvas& canvas) {
                            canvas.SetPenWidth(pen_width);
                        };
                        const QImage drawn = Paint(100, 100, [&](graph::Canvas& canvas) {
                            pen(canvas);
                            canvas.PolyBezier(curve);
                        });
                        const QImage line = Paint(100, 100, [&](graph::Canvas& canvas) {
                            pen(canvas);
                            ThinLine(curve.front(), curve.back())(canvas);
                        });
                        ASSERT_EQ(Painted(drawn), Painted(line))
                            << "pen " << pen_width << " along " << along << " at " << at
                            << (vertical ? " vertical" : " horizontal");
                    }
                }
            }
        }
    }
}

// The curve's points, each worked out on its own by one exact division.
std::vector<graph::Point> ExactCurvePoints(const graph::Point (&p)[4], int steps, bool to_nearest) {
    __extension__ using Int128 = __int128;
    const auto floor_div = [](Int128 a, Int128 b) {
        const Int128 q = a / b;
        return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
    };
    std::vector<graph::Point> points{p[0]};
    const Int128 n = steps;
    for (Int128 k = 1; k <= n; ++k) {
        const Int128 s = n - k;
        const auto at = [&](int graph::Point::*axis) {
            const Int128 cubic = s * s * s * (p[0].*axis) + 3 * s * s * k * (p[1].*axis) +
                                 3 * s * k * k * (p[2].*axis) + k * k * k * (p[3].*axis);
            return static_cast<int>(to_nearest ? floor_div(2 * cubic + n * n * n, 2 * n * n * n)
                                               : floor_div(cubic, n * n * n));
        };
        points.push_back({at(&graph::Point::x), at(&graph::Point::y)});
    }
    return points;
}

TEST(RasterCanvasTest, CurvePointsAreTheExactValuesRounded) {
    std::mt19937 random(31);
    for (int n = 0; n < 3000; ++n) {
        // Small pieces as the waveform draws, and pieces reaching the int limits.
        const int reach = n % 3 == 0 ? INT_MAX : 300;
        graph::Point piece[4];
        for (auto& p : piece)
            p = {static_cast<int>(static_cast<std::int64_t>(random()) % reach),
                 static_cast<int>(static_cast<std::int64_t>(random()) % reach)};
        if (n % 3 == 0) piece[1] = {INT_MIN, INT_MAX};
        const int steps_log2 = n % (kMaxCurveStepsLog2 + 1);
        const bool to_nearest = n % 2 == 0;
        CurvePointRows rows;
        rows.push_back(piece[0]);
        AppendCurvePoints(piece, steps_log2, to_nearest, rows);
        std::vector<graph::Point> points;
        for (std::size_t k = 0; k < rows.size(); ++k) points.push_back({rows.xs[k], rows.ys[k]});
        ASSERT_EQ(points, ExactCurvePoints(piece, 1 << steps_log2, to_nearest)) << "case " << n;
    }
}

// However the canvas joins a curve's points, the pixels are those of lines through them.
TEST(RasterCanvasTest, CurvesAreTheLinesThroughTheirPoints) {
    std::mt19937 random(37);
    for (int n = 0; n < 1500; ++n) {
        const int pen_width = 1 + n % 2;
        graph::Point piece[4];
        for (auto& p : piece)
            p = {static_cast<int>(random() % 70) - 5, static_cast<int>(random() % 70) - 5};
        const auto points = ExactCurvePoints(piece, 1 << CurveStepsLog2(piece), pen_width > 1);
        const QImage curve = Paint(60, 60, [&](graph::Canvas& canvas) {
            canvas.SetPenWidth(pen_width);
            canvas.PolyBezier(piece);
        });
        const QImage lines = Paint(60, 60, [&](graph::Canvas& canvas) {
            canvas.SetPenWidth(pen_width);
            canvas.MoveTo(points.front().x, points.front().y);
            for (const auto& p : points) canvas.LineTo(p.x, p.y);
        });
        ASSERT_EQ(Painted(curve), Painted(lines)) << "case " << n;
    }
}

// Whatever steps the canvas takes, the drawn pixels follow the exact curve: each drawn pixel
// lies by it, and each stretch of it has a drawn pixel by it, for gentle and sharp pieces.
TEST(RasterCanvasTest, CurvesFollowTheExactCurve) {
    std::mt19937 random(41);
    for (int n = 0; n < 400; ++n) {
        const int pen_width = 1 + n % 2;
        const int reach = n % 3 == 0 ? 12 : 58;  // small pieces, and pieces with sharp bends
        graph::Point piece[4];
        for (auto& p : piece)
            p = {1 + static_cast<int>(random() % reach), 1 + static_cast<int>(random() % reach)};
        const QImage image = Paint(60, 60, [&](graph::Canvas& canvas) {
            canvas.SetPenWidth(pen_width);
            canvas.PolyBezier(piece);
        });
        std::vector<std::pair<double, double>> curve;
        for (int k = 0; k <= 4000; ++k) {
            const double t = k / 4000.0, s = 1 - t;
            const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
            curve.emplace_back(a * piece[0].x + b * piece[1].x + c * piece[2].x + d * piece[3].x,
                               a * piece[0].y + b * piece[1].y + c * piece[2].y + d * piece[3].y);
        }
        // A thin pen's pixel holds the point rounded down, so its centre is half a pixel off;
        // a wide pen's square reaches a pixel either side.
        const double near = pen_width == 1 ? 1.3 : 2.2;
        const Pixels drawn = Painted(image);
        const auto distance = [](double x, double y, const std::pair<int, int>& p) {
            return std::hypot(x - (p.first + 0.5), y - (p.second + 0.5));
        };
        for (const auto& p : drawn) {
            double best = 1e9;
            for (const auto& [x, y] : curve) best = std::min(best, distance(x, y, p));
            ASSERT_LE(best, near) << "case " << n << " stray pixel " << p.first << ',' << p.second;
        }
        for (std::size_t k = 0; k < curve.size(); k += 7) {
            // A thin pen leaves out the end point's pixel.
            if (std::hypot(curve[k].first - piece[3].x, curve[k].second - piece[3].y) < 2) continue;
            double best = 1e9;
            for (const auto& p : drawn)
                best = std::min(best, distance(curve[k].first, curve[k].second, p));
            ASSERT_LE(best, near) << "case " << n << " gap at step " << k;
        }
    }
}

// Whether pixel (x, y)'s centre lies inside the ellipse inscribed in [l, r) x [t, b).
bool CentreInside(int x, int y, std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    __extension__ using Wide = __int128;
    const Wide w = r - l, h = b - t;
    const Wide u = 2 * x + 1 - (l + r), v = 2 * y + 1 - (t + b);
    return w > 0 && h > 0 && u * u * h * h + v * v * w * w <= w * w * h * h;
}

TEST(RasterCanvasTest, EllipsesOfEverySizeFollowThePixelCentreRule) {
    // Boxes either side of the size where the rows are worked differently, their curved sides
    // across the image, with and without a pen: each pixel is the pen's inside the box's ellipse
    // but outside the ellipse of the box shrunk by the pen, the brush's inside that one.
    for (const int size : {30000, 40000}) {
        for (const int pen : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << "size " << size << " pen " << pen);
            const int l = 5, t = 20 - size / 2, r = 5 + size, b = 20 + size / 2 + 1;
            const QImage image = Paint(60, 40, [&](graph::Canvas& canvas) {
                canvas.SetPenStyle(pen > 0 ? graph::PenStyle::Solid : graph::PenStyle::Clear);
                canvas.SetPenWidth(pen);
                canvas.SetPenColor(kRed);
                canvas.SetBrushColor(kGreen);
                canvas.Ellipse(l, t, r, b);
            });
            // Without a pen the figure is a pixel smaller to the right and below.
            const int p = pen, rr = pen > 0 ? r : r - 1, bb = pen > 0 ? b : b - 1;
            int mismatches = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const bool outer = CentreInside(x, y, l, t, rr, bb);
                    const bool inner = CentreInside(x, y, l + p, t + p, rr - p, bb - p);
                    const graph::Color expected = inner ? kGreen : outer ? kRed : graph::kWhite;
                    mismatches += PixelAt(image, x, y) != expected;
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST(RasterCanvasTest, HugeCoordinatesDrawTheirVisiblePart) {
    const QImage diagonal = Paint(30, 20, ThinLine({-kHuge, -kHuge}, {kHuge, kHuge}));
    Pixels expected;
    for (int i = 0; i < 20; ++i) expected.insert({i, i});
    EXPECT_EQ(Painted(diagonal), expected);

    const QImage row = Paint(30, 20, ThinLine({kHuge, 5}, {-kHuge, 5}));
    EXPECT_EQ(PaintedArea(row), (graph::Rect{0, 5, 30, 6}));
    EXPECT_EQ(Painted(row).size(), 30u);

    const QImage flat = Paint(30, 20, [](graph::Canvas& canvas) {
        canvas.SetPenColor(kRed);
        canvas.SetBrushColor(kGreen);
        canvas.Ellipse(-kHuge, 10, kHuge, 16);
    });
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(PixelAt(flat, x, 10), kRed);
        EXPECT_EQ(PixelAt(flat, x, 12), kGreen);
        EXPECT_EQ(PixelAt(flat, x, 15), kRed);
    }
    EXPECT_EQ(PaintedArea(flat), (graph::Rect{0, 10, 30, 16}));

    const std::vector<graph::Point> cover{{-kHuge, -kHuge}, {kHuge, -kHuge}, {0, kHuge}};
    const QImage covered = Paint(30, 20, [&](graph::Canvas& canvas) {
        canvas.SetPenStyle(graph::PenStyle::Clear);
        canvas.SetBrushColor(kGreen);
        canvas.Polygon(cover);
    });
    EXPECT_EQ(Painted(covered).size(), 30u * 20u);
}

// Beyond the renderer's limit, up to the ints' own: nothing overflows and nothing is written
// outside the image (the sanitizer build watches both).
TEST(RasterCanvasTest, ExtremeIntsDoNotOverflow) {
    const std::vector<graph::Point> corners{
        {INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}};
    const QImage image = Paint(30, 20, [&](graph::Canvas& canvas) {
        canvas.SetBrushColor(kGreen);
        canvas.SetPenColor(kRed);
        for (int width : {1, 2}) {
            canvas.SetPenWidth(width);
            canvas.MoveTo(INT_MIN, INT_MIN);
            canvas.LineTo(INT_MAX, INT_MAX);
            canvas.LineTo(INT_MIN, INT_MAX);
            canvas.LineTo(INT_MAX, 3);
            canvas.Ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
            canvas.Polygon(corners);
            canvas.PolyBezier(corners);
            canvas.TextOut(INT_MAX, INT_MAX, "8");
            canvas.TextOut(INT_MIN, INT_MIN, "8");
        }
    });
    EXPECT_EQ(PixelAt(image, 15, 10), kGreen);  // the square covering everything, last
}

TEST(RasterCanvasTest, TextKeepsItsBackgroundUnlessTheBrushIsSolid) {
    QFont font;
    font.setPixelSize(12);
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    const QFontMetrics metrics(font, &image);
    int height = 0;
    int width = 0;
    {
        RasterCanvas canvas(image, font);
        height = canvas.TextHeight("8");
        width = canvas.TextWidth("88");
        canvas.SetBrushStyle(graph::BrushStyle::Clear);
        canvas.SetFontColor(graph::kBlack);
        canvas.TextOut(2, 3, "88");
        canvas.SetBrushStyle(graph::BrushStyle::Solid);
        canvas.SetBrushColor(kRed);
        canvas.FillRect({50, 0, 52, 2});  // shapes after text still reach the image
    }
    EXPECT_EQ(height, metrics.height());
    EXPECT_EQ(width, metrics.horizontalAdvance("88"));
    EXPECT_EQ(PixelAt(image, 50, 0), kRed);
    image.setPixel(50, 0, qRgb(255, 255, 255));
    image.setPixel(51, 0, qRgb(255, 255, 255));
    image.setPixel(50, 1, qRgb(255, 255, 255));
    image.setPixel(51, 1, qRgb(255, 255, 255));
    const graph::Rect area = PaintedArea(image);
    EXPECT_GE(area.left, 2);
    EXPECT_GE(area.top, 3);  // anchored at the top-left corner
    EXPECT_LE(area.bottom, 3 + height);
    EXPECT_LT(area.left, area.right);  // something was written
    EXPECT_EQ(PixelAt(image, 2, 3), graph::kWhite);

    const QImage solid = [&] {
        QImage on(60, 30, QImage::Format_RGB32);
        on.fill(Qt::white);
        RasterCanvas canvas(on, font);
        canvas.SetBrushColor(kGreen);
        canvas.TextOut(2, 3, "88");
        return on;
    }();
    EXPECT_EQ(PixelAt(solid, 2, 3), kGreen);
    EXPECT_EQ(PixelAt(solid, 1, 3), graph::kWhite);
    EXPECT_EQ(PixelAt(solid, 2 + width - 1, 3 + height - 1), kGreen);
    EXPECT_EQ(PixelAt(solid, 2 + width, 3), graph::kWhite);
}

TEST(RasterCanvasTest, PolygonsRoundTheWholeImageShowTheLastAndWhatCameAfter) {
    // A square far larger than the image, and one with a hole the image sits in.
    const std::vector<graph::Point> around = {
        {-kHuge, -kHuge}, {kHuge, -kHuge}, {kHuge, kHuge}, {-kHuge, kHuge}};
    const std::vector<graph::Point> with_hole = {
        {-kHuge, -kHuge}, {kHuge, -kHuge}, {kHuge, kHuge}, {-kHuge, kHuge}, {-kHuge, -kHuge},
        {-5, -5},         {-5, 40},        {40, 40},       {40, -5},        {-5, -5}};
    struct Case {
        const char* name;
        std::vector<std::vector<graph::Point>> polygons;  // red, then green, alternately
        bool rect_after;                                  // a black 2x2 square at (3, 4) last
        graph::Color expected_corner;                     // at (0, 0)
    };
    const Case cases[] = {
        {"one, last", {around}, false, kRed},
        {"two, last", {around, around}, false, kGreen},
        {"then a square", {around, around, around}, true, kRed},
        {"round a hole", {around, with_hole}, false, kRed},
    };
    for (const Case& c : cases) {
        const QImage image = Paint(20, 10, [&](graph::Canvas& canvas) {
            canvas.SetPenStyle(graph::PenStyle::Clear);
            for (std::size_t k = 0; k < c.polygons.size(); ++k) {
                canvas.SetBrushColor(k % 2 == 0 ? kRed : kGreen);
                canvas.Polygon(c.polygons[k]);
            }
            if (c.rect_after) {
                canvas.SetBrushColor(graph::kBlack);
                canvas.FillRect({3, 4, 5, 6});
            }
        });
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const bool in_rect = c.rect_after && x >= 3 && x < 5 && y >= 4 && y < 6;
                ASSERT_EQ(PixelAt(image, x, y), in_rect ? graph::kBlack : c.expected_corner)
                    << c.name << " at " << x << ", " << y;
            }
    }
}

// A background of many colours, so that every blend of the text shows.
QImage Patterned(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(
                x, y, 0xFF000000u | ((0x1F2B37u * static_cast<unsigned>(x + 31 * y)) & 0xFFFFFFu));
    return image;
}

TEST(RasterCanvasTest, MaskedTextGivesQPainterTextsPixelsWhereverItFalls) {
    QFont font;
    font.setPixelSize(12);
    TextMaskCache masks;
    struct Case {
        int x, y;
        graph::BrushStyle brush;
        graph::Color colour;
    };
    const Case cases[] = {
        {2, 3, graph::BrushStyle::Clear, graph::kBlack},
        {0, 0, graph::BrushStyle::Clear, kRed},
        {-7, -4, graph::BrushStyle::Clear, kGreen},
        {50, 25, graph::BrushStyle::Clear, kRed},
        {5, 10, graph::BrushStyle::Solid, 0x123456},
        {2, 3, graph::BrushStyle::Clear, graph::kBlack},
    };
    for (const Case& c : cases) {
        const auto draw = [&](TextMaskCache* cache) {
            QImage image = Patterned(60, 30);
            {
                RasterCanvas canvas(image, font, cache);
                canvas.SetBrushStyle(c.brush);
                canvas.SetBrushColor(kGreen);
                canvas.SetFontColor(c.colour);
                canvas.TextOut(c.x, c.y, "10.5 Mbps");
            }
            return image;
        };
        const QImage by_painter = draw(nullptr);
        EXPECT_NE(by_painter, Patterned(60, 30));  // the text showed
        EXPECT_EQ(draw(&masks), by_painter) << c.x << ", " << c.y;
    }
    EXPECT_EQ(masks.Size(), 4u);  // one mask per text, font and colour
    // Offscreen, text is grey coverage without gamma: the masks are blended, not redrawn.
    EXPECT_TRUE(masks.Find("10.5 Mbps", font, 0xFF000000u, Patterned(1, 1)).blendable);
}

TEST(RasterCanvasTest, TextMaskCacheKeepsOnlyItsCapacityAndStillDrawsEveryText) {
    QFont font;
    font.setPixelSize(12);
    TextMaskCache masks(2);
    const char* texts[] = {"1 kbps", "2 kbps", "3 kbps", "1 kbps"};
    for (const char* text : texts) {
        const auto draw = [&](TextMaskCache* cache) {
            QImage image = Patterned(50, 20);
            {
                RasterCanvas canvas(image, font, cache);
                canvas.SetBrushStyle(graph::BrushStyle::Clear);
                canvas.TextOut(1, 1, text);
            }
            return image;
        };
        EXPECT_EQ(draw(&masks), draw(nullptr)) << text;
        EXPECT_LE(masks.Size(), 2u);
    }
}

// A busy frame: every sample somewhere between 0 and twice its full scale, random places.
graph::GraphInput BusyInput(int graph_mode, bool wide_pen) {
    graph::GraphInput input = graph::testing_support::DesignInput(graph_mode);
    std::mt19937 random(static_cast<unsigned>(5 + graph_mode));
    for (int i = 0; i < sampling::kHistorySize; ++i) {
        graph::testing_support::SetSent(input, i, static_cast<double>(random() % 20000));
        graph::testing_support::SetRcvd(input, i, static_cast<double>(random() % 4000));
        graph::testing_support::SetPlace(input, i, static_cast<int>(random() % 32768),
                                         static_cast<int>(random() % 32768));
    }
    input.sent_full_scale = 10000;
    input.wide_pen = wide_pen;
    input.show_indicator = true;
    return input;
}

struct FrameDifference {
    int edges = 0;  // pixels of the QPainter picture beside one of another colour
    int differing = 0;
    int unexplained = 0;  // not an edge moved by at most `reach` pixels
};

// A differing pixel is a moved edge when the colour RasterCanvas gave it is in the QPainter
// picture within `reach` pixels of it.
FrameDifference CompareFrames(const QImage& qt, const QImage& raster, int reach) {
    FrameDifference difference;
    const int w = qt.width();
    const int h = qt.height();
    const auto has_near = [&](int x, int y, QRgb colour, int r) {
        for (int ny = std::max(y - r, 0); ny <= std::min(y + r, h - 1); ++ny)
            for (int nx = std::max(x - r, 0); nx <= std::min(x + r, w - 1); ++nx)
                if (qt.pixel(nx, ny) == colour) return true;
        return false;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb here = qt.pixel(x, y);
            if ((x + 1 < w && qt.pixel(x + 1, y) != here) ||
                (y + 1 < h && qt.pixel(x, y + 1) != here))
                ++difference.edges;
            if (here == raster.pixel(x, y)) continue;
            ++difference.differing;
            if (!has_near(x, y, raster.pixel(x, y), reach)) ++difference.unexplained;
        }
    return difference;
}

TEST(RasterCanvasTest, WholeFramesMatchTheQPainterCanvasUpToEdges) {
    QFont font;
    font.setPixelSize(12);
    TextMaskCache masks;
    for (int mode = graph::kModeLine; mode <= graph::kModeStar; ++mode) {
        for (bool wide : {false, true}) {
            const graph::GraphInput input = BusyInput(mode, wide);
            QImage qt(input.width, input.height, QImage::Format_RGB32);
            QImage raster(input.width, input.height, QImage::Format_RGB32);
            std::optional<graph::StarOutline> qt_star, raster_star;
            {
                QPainter painter(&qt);
                painter.setFont(font);
                QtCanvas canvas(painter);
                qt_star = graph::DrawGraph(canvas, input).star_outline;
                if (qt_star)
                    graph::DrawOutlineSegment(canvas, {qt_star->points[0], qt_star->points[5]},
                                              qt_star->pen_width);
            }
            {
                RasterCanvas canvas(raster, font, &masks);
                raster_star = graph::DrawGraph(canvas, input).star_outline;
                if (raster_star)
                    graph::DrawOutlineSegment(canvas,
                                              {raster_star->points[0], raster_star->points[5]},
                                              raster_star->pen_width);
            }
            {
                // Text masks change no pixel.
                QImage plain(input.width, input.height, QImage::Format_RGB32);
                {
                    RasterCanvas canvas(plain, font);
                    const auto star = graph::DrawGraph(canvas, input).star_outline;
                    if (star)
                        graph::DrawOutlineSegment(canvas, {star->points[0], star->points[5]},
                                                  star->pen_width);
                }
                EXPECT_EQ(plain, raster) << "mode " << mode << " wide " << wide;
            }
            const FrameDifference difference = CompareFrames(qt, raster, wide ? 2 : 1);
            if (qEnvironmentVariableIsSet("VESMO_FRAME_DUMP")) {
                const QString stem = qEnvironmentVariable("VESMO_FRAME_DUMP") +
                                     QString("/m%1w%2").arg(mode).arg(int(wide));
                qt.scaled(qt.size() * 4).save(stem + "qt.png");
                raster.scaled(qt.size() * 4).save(stem + "raster.png");
            }
            // Tolerance, as a share of the QPainter picture's edge pixels. Lines, steps, bars,
            // curves and stars: QPainter's line stepping differs from the exact line's in
            // places, so up to 10 % of the edges may lie one pixel off, and nothing else may
            // differ. Dots and lamps: QPainter's thin ellipse outline is a one-pixel curve, this
            // canvas's the pixels between two inscribed ellipses (20 %); QPainter's two-pixel
            // outline also reaches one pixel beyond the box to the left and above, where this
            // canvas stays inside it (60 %, up to two pixels off). Where overlapping shapes
            // hide one another's shifted edge, a few per cent move further.
            const bool ellipses = mode == graph::kModeSignal || mode == graph::kModeDots;
            const int share = ellipses ? (wide ? 60 : 20) : 10;
            EXPECT_LE(difference.differing, difference.edges * share / 100)
                << "mode " << mode << " wide " << wide;
            EXPECT_LE(difference.unexplained, ellipses ? difference.differing / 10 : 0)
                << "mode " << mode << " wide " << wide;
            std::printf("mode %d wide %d: %d differing of %d edge pixels, %d unexplained\n", mode,
                        wide, difference.differing, difference.edges, difference.unexplained);
        }
    }
}

}  // namespace
}  // namespace monitor
