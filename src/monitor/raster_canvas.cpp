#include "monitor/raster_canvas.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "monitor/qt_canvas.h"

namespace monitor {
namespace {

using std::int64_t;
__extension__ using Int128 = __int128;  // an ellipse's squared terms need 92 bits at the limits

// Image pixels are 0xAARRGGBB; the canvas's colours keep red in the low byte.
std::uint32_t ToPixel(graph::Color color) {
    return 0xFF000000u | (color & 0xFFu) << 16 | (color & 0xFF00u) | ((color >> 16) & 0xFFu);
}

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

// A product of two coordinates and a difference of two needs more than 64 bits at the int limits.
int64_t FloorDiv128(Int128 a, int64_t b) {
    // The common case, small numbers, without the slow 128-bit division.
    if (a >= INT64_MIN && a <= INT64_MAX) return FloorDiv(static_cast<int64_t>(a), b);
    const Int128 q = a / b;
    return static_cast<int64_t>((a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q);
}

int64_t CeilDiv128(Int128 a, int64_t b) { return -FloorDiv128(-a, b); }

// An ellipse's box is pulled in to this reach, which keeps its squared terms within 128 bits;
// inside any image the figure it cuts differs by less than a pixel.
constexpr int kEllipseReach = 1 << 26;

// [begin, end) of the pixels on row `row` whose centres lie inside the ellipse inscribed in
// [left, right) x [top, bottom); the caller keeps the row inside the box. Worked in doubled
// coordinates, where pixel i's centre is 2i + 1 and the box's centre is left + right.
struct ColumnSpan {
    int64_t begin = 0;
    int64_t end = 0;
};
ColumnSpan EllipseRow(int64_t left, int64_t top, int64_t right, int64_t bottom, int64_t row) {
    const int64_t w = right - left;
    const int64_t h = bottom - top;
    const int64_t v = 2 * row + 1 - (top + bottom);
    const int64_t rest = h * h - v * v;
    if (rest <= 0) return {};
    // The largest |u| with u^2 h^2 + v^2 w^2 <= w^2 h^2, from a close guess made exact.
    const Int128 limit = Int128{w} * w * rest;
    const bool small = w < (1 << 15) && h < (1 << 15);  // every product then fits 64 bits
    const int64_t small_limit = small ? w * w * rest : 0;
    const auto fits = [&](int64_t u) {
        return small ? u * u * h * h <= small_limit : Int128{u} * u * h * h <= limit;
    };
    auto u = static_cast<int64_t>(static_cast<double>(w) * std::sqrt(static_cast<double>(rest)) /
                                  static_cast<double>(h));
    while (u > 0 && !fits(u)) --u;
    while (fits(u + 1)) ++u;
    const int64_t centre = left + right;
    return {CeilDiv(centre - u - 1, 2), FloorDiv(centre + u - 1, 2) + 1};
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Enough straight pieces that each spans about a pixel of the curve's control polygon.
int BezierPieces(const graph::Point* p) {
    double length = 0;
    for (int k = 0; k < 3; ++k)
        length += std::hypot(static_cast<double>(p[k + 1].x) - p[k].x,
                             static_cast<double>(p[k + 1].y) - p[k].y);
    return static_cast<int>(std::clamp(length, 1.0, 256.0));
}

}  // namespace

RasterCanvas::RasterCanvas(QImage& image, const QFont& font) : image_(image), font_(font) {
    if (image_.format() != QImage::Format_RGB32) image_.convertTo(QImage::Format_RGB32);
    pixels_ = reinterpret_cast<Pixel*>(image_.bits());
    stride_ = image_.bytesPerLine() / static_cast<int64_t>(sizeof(Pixel));
    width_ = image_.width();
    height_ = image_.height();
}

RasterCanvas::~RasterCanvas() = default;

void RasterCanvas::Span(int64_t y, int64_t x0, int64_t x1, Pixel pixel) {
    if (y < 0 || y >= height_) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, width_);
    if (x0 >= x1) return;
    Pixel* row = pixels_ + y * stride_;
    std::fill(row + x0, row + x1, pixel);
}

void RasterCanvas::Dab(int64_t x, int64_t y, int width, Pixel pixel) {
    if (width == 1) {
        if (x >= 0 && x < width_ && y >= 0 && y < height_) pixels_[y * stride_ + x] = pixel;
        return;
    }
    // Centred as a wide pen is: two pixels cover the point and the one up and to the left.
    const int64_t x0 = x - width / 2;
    const int64_t y0 = y - width / 2;
    for (int64_t row = std::max<int64_t>(y0, 0); row < std::min<int64_t>(y0 + width, height_);
         ++row)
        Span(row, x0, x0 + width, pixel);
}

void RasterCanvas::FillRect(const graph::Rect& rect) {
    if (!BrushFills()) return;
    const Pixel pixel = ToPixel(brush_color_);
    for (int64_t y = std::max(rect.top, 0); y < std::min(rect.bottom, height_); ++y)
        Span(y, rect.left, rect.right, pixel);
}

void RasterCanvas::MoveTo(int x, int y) { current_ = {x, y}; }

void RasterCanvas::LineTo(int x, int y) {
    const graph::Point to{x, y};
    if (to != current_ && PenDraws()) Line(current_, to, PenWidth(), ToPixel(pen_color_));
    current_ = to;
}

void RasterCanvas::Line(graph::Point from, graph::Point to, int width, Pixel pixel) {
    if (from == to) return;
    const bool x_major = std::abs(int64_t{to.x} - from.x) >= std::abs(int64_t{to.y} - from.y);
    const int64_t a0 = x_major ? from.x : from.y;  // along the major axis
    const int64_t a1 = x_major ? to.x : to.y;
    const int64_t b0 = x_major ? from.y : from.x;  // across it
    const int64_t b1 = x_major ? to.y : to.x;
    // A one-pixel line leaves out its end point; a wide pen covers both ends.
    const bool with_end = width > 1;
    int64_t first = std::min(a0, a1);
    int64_t last = std::max(a0, a1);
    if (!with_end) (a1 > a0 ? last : first) += (a1 > a0 ? -1 : 1);
    // Only the stretch that can reach the image is walked.
    const int64_t extent = x_major ? width_ : height_;
    first = std::max<int64_t>(first, -width);
    last = std::min<int64_t>(last, extent + width);
    if (first > last) return;
    // The minor coordinate is the exact line's, measured from its low end so the same pixels
    // show whichever way the line runs: rounded down for a thin pen, as QPainter's thin lines
    // fall, and to the nearest for a wide one, whose square is centred on the line.
    // Worked over twice the length, so that the half for rounding stays whole.
    const int64_t base = std::min(a0, a1);
    const int64_t length = 2 * std::abs(a1 - a0);
    const int64_t base_minor = a1 > a0 ? b0 : b1;
    const int64_t rise = 2 * ((a1 > a0 ? b1 : b0) - base_minor);
    const Int128 numerator =
        Int128{base_minor} * length + Int128{rise} * (first - base) + (with_end ? length / 2 : 0);
    int64_t minor = FloorDiv128(numerator, length);
    auto remainder = static_cast<int64_t>(numerator - Int128{minor} * length);
    for (int64_t a = first; a <= last; ++a) {
        if (x_major)
            Dab(a, minor, width, pixel);
        else
            Dab(minor, a, width, pixel);
        remainder += rise;  // |rise| <= length: at most one step across per step along
        if (remainder >= length) {
            remainder -= length;
            ++minor;
        } else if (remainder < 0) {
            remainder += length;
            --minor;
        }
    }
}

void RasterCanvas::EllipseSpans(int left, int top, int right, int bottom, bool outline, Pixel pen,
                                bool fill, Pixel brush) {
    const int pen_width = outline ? PenWidth() : 0;
    // The brush fills the ellipse of the box shrunk by the pen on every side.
    const int64_t inner_left = int64_t{left} + pen_width;
    const int64_t inner_top = int64_t{top} + pen_width;
    const int64_t inner_right = int64_t{right} - pen_width;
    const int64_t inner_bottom = int64_t{bottom} - pen_width;
    const bool has_inner = inner_left < inner_right && inner_top < inner_bottom;
    for (int64_t y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
        ColumnSpan inner{};
        if (has_inner && y >= inner_top && y < inner_bottom)
            inner = EllipseRow(inner_left, inner_top, inner_right, inner_bottom, y);
        if (outline) {
            const ColumnSpan outer = EllipseRow(left, top, right, bottom, y);
            if (inner.begin >= inner.end) {
                Span(y, outer.begin, outer.end, pen);
            } else {
                Span(y, outer.begin, inner.begin, pen);
                Span(y, inner.end, outer.end, pen);
            }
        }
        if (fill) Span(y, inner.begin, inner.end, brush);
    }
}

void RasterCanvas::Ellipse(int left, int top, int right, int bottom) {
    for (int* edge : {&left, &top, &right, &bottom})
        *edge = std::clamp(*edge, -kEllipseReach, kEllipseReach);
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    if (right - left < 1 || bottom - top < 1) return;
    if (PenDraws()) {
        EllipseSpans(left, top, right, bottom, true, ToPixel(pen_color_), BrushFills(),
                     ToPixel(brush_color_));
    } else if (BrushFills()) {
        // Without a pen the figure is one pixel smaller to the right and below.
        EllipseSpans(left, top, right - 1, bottom - 1, false, 0, true, ToPixel(brush_color_));
    }
}

void RasterCanvas::Polygon(std::span<const graph::Point> points) {
    if (points.empty()) return;
    const std::size_t n = points.size();
    if (BrushFills()) {
        const auto [low, high] = std::minmax_element(
            points.begin(), points.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
        const Pixel pixel = ToPixel(brush_color_);
        for (int64_t y = std::max(low->y, 0); y < std::min(high->y, height_); ++y) {
            // Where each edge crosses the row's centre line, as the first pixel right of it.
            crossings_.clear();
            const int64_t centre2 = 2 * y + 1;  // doubled, so the centre stays whole
            for (std::size_t k = 0; k < n; ++k) {
                graph::Point p = points[k];
                graph::Point q = points[(k + 1) % n];
                if (p.y == q.y) continue;
                if (p.y > q.y) std::swap(p, q);
                if (centre2 < 2 * int64_t{p.y} || centre2 > 2 * int64_t{q.y}) continue;
                const int64_t dy = int64_t{q.y} - p.y;
                const int64_t dx = int64_t{q.x} - p.x;
                // x - 1/2 at the centre line, over 2 dy.
                const Int128 numerator =
                    Int128{2} * p.x * dy + Int128{centre2 - 2 * int64_t{p.y}} * dx - dy;
                crossings_.push_back(CeilDiv128(numerator, 2 * dy));
            }
            std::sort(crossings_.begin(), crossings_.end());
            for (std::size_t k = 0; k + 1 < crossings_.size(); k += 2)
                Span(y, crossings_[k], crossings_[k + 1], pixel);
        }
    }
    if (PenDraws()) {
        const Pixel pixel = ToPixel(pen_color_);
        for (std::size_t k = 0; k < n; ++k) Line(points[k], points[(k + 1) % n], PenWidth(), pixel);
    }
}

void RasterCanvas::PolyBezier(std::span<const graph::Point> points) {
    if (points.size() < 4 || (points.size() - 1) % 3 != 0) return;
    if (!PenDraws()) return;
    // Points on the curve fall into pixels as the line's own do: rounded down for a thin pen,
    // to the nearest for a wide one.
    const double bias = PenWidth() > 1 ? 0.5 : 0.0;
    flattened_.clear();
    flattened_.push_back(points[0]);
    for (std::size_t i = 0; i + 3 < points.size(); i += 3) {
        const graph::Point* p = &points[i];
        const int pieces = BezierPieces(p);
        for (int k = 1; k <= pieces; ++k) {
            const double t = static_cast<double>(k) / pieces;
            const double s = 1 - t;
            const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
            // Inside the control points' hull, so as far from the int limits as they are.
            const graph::Point at{static_cast<int>(std::floor(a * p[0].x + b * p[1].x + c * p[2].x +
                                                              d * p[3].x + bias)),
                                  static_cast<int>(std::floor(a * p[0].y + b * p[1].y + c * p[2].y +
                                                              d * p[3].y + bias))};
            if (at != flattened_.back()) flattened_.push_back(at);
        }
    }
    const Pixel pixel = ToPixel(pen_color_);
    for (std::size_t k = 1; k < flattened_.size(); ++k)
        Line(flattened_[k - 1], flattened_[k], PenWidth(), pixel);
}

QPainter& RasterCanvas::TextPainter() {
    if (!text_painter_) {
        text_painter_ = std::make_unique<QPainter>(&image_);
        text_painter_->setFont(font_);
        // The painter may have made the image's buffer its own.
        pixels_ = reinterpret_cast<Pixel*>(image_.bits());
    }
    return *text_painter_;
}

void RasterCanvas::TextOut(int x, int y, std::string_view text) {
    const QString string = ToQString(text);
    const QFontMetrics metrics(font_, &image_);
    // Far outside the image nothing shows, and the baseline below must not overflow.
    if (x >= width_ || y >= height_ || int64_t{y} + metrics.height() <= 0) return;
    if (int64_t{x} + metrics.horizontalAdvance(string) <= 0) return;
    if (BrushFills()) {
        const Pixel pixel = ToPixel(brush_color_);
        const int64_t right = int64_t{x} + metrics.horizontalAdvance(string);
        for (int64_t row = std::max(y, 0);
             row < std::min<int64_t>(int64_t{y} + metrics.height(), height_); ++row)
            Span(row, x, right, pixel);
    }
    QPainter& painter = TextPainter();
    painter.setPen(ToQColor(font_color_));
    painter.drawText(QPoint(x, y + metrics.ascent()), string);
}

int RasterCanvas::TextHeight(std::string_view text) {
    static_cast<void>(text);  // one height for every text of a font
    return QFontMetrics(font_, &image_).height();
}

int RasterCanvas::TextWidth(std::string_view text) {
    return QFontMetrics(font_, &image_).horizontalAdvance(ToQString(text));
}

}  // namespace monitor
