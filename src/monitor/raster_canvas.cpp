#include "monitor/raster_canvas.h"

#include <QFontMetrics>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#include "monitor/pixel_runs.h"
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
// [left, right) x [top, bottom). Worked in doubled coordinates, where pixel i's centre is 2i + 1
// and the box's centre is left + right: a row's half width u is the largest with
// u^2 h^2 + v^2 w^2 <= w^2 h^2. Rows are asked for in order, and u changes little from one row
// to the next, so each row starts from the last row's u and steps to its own; a far jump starts
// from a square root's guess instead. The caller keeps the rows inside the box.
class EllipseRows {
  public:
    EllipseRows(int64_t left, int64_t top, int64_t right, int64_t bottom)
        : w_(right - left),
          h_(bottom - top),
          vertical_centre_(top + bottom),
          centre_(left + right),
          small_(w_ < (1 << 15) && h_ < (1 << 15)) {}

    struct Span {
        int64_t begin = 0;
        int64_t end = 0;
    };

    Span Row(int64_t row) {
        const int64_t v = 2 * row + 1 - vertical_centre_;
        rest_ = h_ * h_ - v * v;
        if (rest_ <= 0) {
            u_ = -1;
            return {};
        }
        if (small_)
            small_limit_ = w_ * w_ * rest_;
        else
            limit_ = Int128{w_} * w_ * rest_;
        if (u_ < 0 || !StepTo()) u_ = Guess();
        while (u_ > 0 && !Fits(u_)) --u_;
        while (Fits(u_ + 1)) ++u_;
        return {CeilDiv(centre_ - u_ - 1, 2), FloorDiv(centre_ + u_ - 1, 2) + 1};
    }

  private:
    bool Fits(int64_t u) const {
        return small_ ? u * u * h_ * h_ <= small_limit_ : Int128{u} * u * h_ * h_ <= limit_;
    }
    // A few steps from the last row's u; false if that does not reach this row's.
    bool StepTo() {
        constexpr int kSteps = 4;
        for (int k = 0; k < kSteps; ++k) {
            if (u_ > 0 && !Fits(u_))
                --u_;
            else if (Fits(u_ + 1))
                ++u_;
            else
                return true;
        }
        return false;
    }
    int64_t Guess() const {
        return static_cast<int64_t>(static_cast<double>(w_) *
                                    std::sqrt(static_cast<double>(rest_)) /
                                    static_cast<double>(h_));
    }

    int64_t w_;
    int64_t h_;
    int64_t vertical_centre_;
    int64_t centre_;
    bool small_;  // every product then fits 64 bits
    int64_t rest_ = 0;
    int64_t small_limit_ = 0;
    Int128 limit_ = 0;
    int64_t u_ = -1;  // the last row's, -1 before the first row inside
};

// How far a pen's square reaches up and to the left of its point: half its width, nothing for
// a one-pixel pen.
int64_t Reach(int pen_width) { return pen_width / 2; }

// Calls draw(dab) with the footprint of a pen of the width inside the image, given its first
// pixel: the common widths with no loop.
template <typename Draw>
void WithInsideDab(int width, std::uint32_t pixel, int64_t stride, const Draw& draw) {
    if (width == 1) {
        draw([=](std::uint32_t* at) { *at = pixel; });
    } else if (width == 2) {
        const std::uint64_t pair = std::uint64_t{pixel} << 32 | pixel;
        draw([=](std::uint32_t* at) {
            std::memcpy(at, &pair, sizeof pair);
            std::memcpy(at + stride, &pair, sizeof pair);
        });
    } else {
        draw([=](std::uint32_t* at) {
            for (int row = 0; row < width; ++row, at += stride) FillRun(at, width, pixel);
        });
    }
}

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The image's pixels as the inner loops of lines and curves write them, once any pending fill
// of the whole image has been written.
struct PixelGrid {
    std::uint32_t* pixels;
    int64_t stride;  // in pixels
    int64_t width;
    int64_t height;

    // The pen's footprint at a point of a line: one pixel, or a square of the pen's width,
    // centred as a wide pen is: two pixels cover the point and the one up and to the left.
    void DabInside(int64_t x, int64_t y, int pen_width, std::uint32_t pixel) const {
        std::uint32_t* at = pixels + (y * stride + x - Reach(pen_width) * (stride + 1));
        WithInsideDab(pen_width, pixel, stride, [at](const auto& dab) { dab(at); });
    }

    void DabClipped(int64_t x, int64_t y, int pen_width, std::uint32_t pixel) const {
        if (pen_width == 1) {
            if (x >= 0 && x < width && y >= 0 && y < height) pixels[y * stride + x] = pixel;
            return;
        }
        // Most footprints of a line across an edge lie wholly on one side of it.
        const int64_t left = x - Reach(pen_width);
        const int64_t top = y - Reach(pen_width);
        if (left >= 0 && top >= 0 && left + pen_width <= width && top + pen_width <= height) {
            DabInside(x, y, pen_width, pixel);
            return;
        }
        ClippedFootprint(x, y, pen_width, [&](int64_t row, int64_t x0, int64_t x1) {
            for (int64_t column = x0; column < x1; ++column) pixels[row * stride + column] = pixel;
        });
    }

    // Calls each_row(row, x0, x1) for each row of the footprint's part inside the image.
    template <typename EachRow>
    void ClippedFootprint(int64_t x, int64_t y, int pen_width, const EachRow& each_row) const {
        const int64_t back = Reach(pen_width);
        const int64_t x0 = std::max<int64_t>(x - back, 0);
        const int64_t x1 = std::min<int64_t>(x - back + pen_width, width);
        const int64_t y0 = std::max<int64_t>(y - back, 0);
        const int64_t y1 = std::min<int64_t>(y - back + pen_width, height);
        if (x0 >= x1) return;
        for (int64_t row = y0; row < y1; ++row) each_row(row, x0, x1);
    }
};

// The smallest box holding the points, both ends in.
struct PointBox {
    int left;
    int top;
    int right;
    int bottom;
};

PointBox BoxOf(std::span<const graph::Point> points) {
    PointBox box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const graph::Point& p : points) {
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    return box;
}

bool Adjacent(graph::Point a, graph::Point b) {
    return std::abs(int64_t{b.x} - a.x) <= 1 && std::abs(int64_t{b.y} - a.y) <= 1;
}

// The pixels of the line from `from` to `to`, one per step along its major axis, the stretch
// walked cut to the image's extent along that axis, grown by the pen's width. The minor
// coordinate is the exact line's, measured from its low end so the same pixels show whichever
// way the line runs: rounded down for a thin pen, as QPainter's thin lines fall, and to the
// nearest for a wide one, whose square is centred on the line. Worked over twice the length,
// so that the half for rounding stays whole. The steps across are taken without branches,
// which a slope's pattern would mispredict: the remainder is counted the way the line goes
// across, so it only ever grows past the length.
struct LineWalk {
    bool x_major = true;
    int64_t first = 0;  // along the major axis, both ends walked
    int64_t last = -1;
    int64_t minor = 0;  // across it, at `first`
    int64_t across_step = 1;
    int64_t climb = 0;  // |rise| <= length: at most one step across a step along
    int64_t length = 1;
    int64_t counted = 0;  // in [0, length)

    LineWalk(graph::Point from, graph::Point to, int width, int64_t major_extent) {
        x_major = std::abs(int64_t{to.x} - from.x) >= std::abs(int64_t{to.y} - from.y);
        const int64_t a0 = x_major ? from.x : from.y;  // along the major axis
        const int64_t a1 = x_major ? to.x : to.y;
        const int64_t b0 = x_major ? from.y : from.x;  // across it
        const int64_t b1 = x_major ? to.y : to.x;
        // A one-pixel line leaves out its end point; a wide pen covers both ends.
        const bool with_end = width > 1;
        first = std::min(a0, a1);
        last = std::max(a0, a1);
        if (!with_end) (a1 > a0 ? last : first) += (a1 > a0 ? -1 : 1);
        // Only the stretch that can reach the image is walked.
        first = std::max<int64_t>(first, -width);
        last = std::min<int64_t>(last, major_extent + width);
        if (first > last) return;
        const int64_t base = std::min(a0, a1);
        length = 2 * std::abs(a1 - a0);
        const int64_t base_minor = a1 > a0 ? b0 : b1;
        const int64_t rise = 2 * ((a1 > a0 ? b1 : b0) - base_minor);
        minor = base_minor;
        int64_t remainder = with_end ? length / 2 : 0;
        if (first != base) {  // cut at the image: the walk starts part way along
            const Int128 offset = Int128{rise} * (first - base) + remainder;
            const int64_t across = FloorDiv128(offset, length);
            minor += across;
            remainder = static_cast<int64_t>(offset - Int128{across} * length);
        }
        across_step = rise >= 0 ? 1 : -1;
        climb = rise >= 0 ? rise : -rise;
        counted = rise >= 0 ? remainder : length - 1 - remainder;
    }

    // All ones when this step along also steps across, else zero.
    int64_t Step() {
        counted += climb;
        const int64_t over = -static_cast<int64_t>(counted >= length);
        counted -= length & over;
        return over;
    }

    int64_t Steps() const { return last - first + 1; }

    // The first step k (from 0) after which the minor coordinate has moved across by at least
    // q, or one past the last step if it never does.
    int64_t FirstStepAcross(int64_t q) const {
        if (q <= 0) return 0;
        if (climb == 0) return Steps();
        // (counted + k climb) / length >= q
        const int64_t k = CeilDiv128(Int128{q} * length - counted, climb);
        return std::min(k, Steps());
    }

    // The steps [begin, end) whose minor coordinate lies in [low, high].
    std::pair<int64_t, int64_t> StepsWithMinorIn(int64_t low, int64_t high) const {
        if (low > high) return {0, 0};
        // The minor coordinate is minor + across_step F(k), F(k) the steps across so far,
        // which never falls: so the steps form one stretch.
        const int64_t f_low = across_step > 0 ? low - minor : minor - high;
        const int64_t f_high = across_step > 0 ? high - minor : minor - low;
        if (f_high < 0) return {0, 0};
        return {FirstStepAcross(f_low), FirstStepAcross(f_high + 1)};
    }

    // The walk of steps [begin, end) alone.
    LineWalk Part(int64_t begin, int64_t end) const {
        LineWalk part = *this;
        const Int128 total = Int128{counted} + Int128{climb} * begin;
        const int64_t across = FloorDiv128(total, length);
        part.minor = minor + across_step * across;
        part.counted = static_cast<int64_t>(total - Int128{across} * length);
        part.first = first + begin;
        part.last = first + end - 1;
        return part;
    }
};

// The walk of a line in an image of the size.
LineWalk WalkOf(graph::Point from, graph::Point to, int width, int64_t image_width,
                int64_t image_height) {
    const bool x_major = std::abs(int64_t{to.x} - from.x) >= std::abs(int64_t{to.y} - from.y);
    return LineWalk(from, to, width, x_major ? image_width : image_height);
}

// Calls plot(x, y) for each pixel of the walk.
template <typename Plot>
void WalkLine(LineWalk walk, const Plot& plot) {
    int64_t minor = walk.minor;
    for (int64_t a = walk.first; a <= walk.last; ++a) {
        if (walk.x_major)
            plot(a, minor);
        else
            plot(minor, a);
        minor += walk.across_step & walk.Step();
    }
}

// The start of a walk whose footprints stay inside the image, `back` pixels before its first
// pixel, and its steps along and across.
struct InsideStart {
    std::uint32_t* at;
    int64_t along;
    int64_t across;
};

InsideStart StartInside(const LineWalk& walk, std::uint32_t* pixels, int64_t stride, int64_t back) {
    return {pixels + ((walk.x_major ? walk.minor * stride + walk.first
                                    : walk.first * stride + walk.minor) -
                      back),
            walk.x_major ? 1 : stride, (walk.x_major ? stride : 1) * walk.across_step};
}

// The walk as a fixed-point count, when that is exact. The steps across so far are counted
// with start and slope rounded up: after k steps the count is less than k + 1 units of 2^-32
// above the exact count, under the 1 / length by which that falls short of its next whole
// step, so its whole part is exact. Each step is then one addition, with no chain through a
// comparison.
constexpr int kWalkFraction = 32;

bool PlanInsideWalk(const LineWalk& walk, std::uint32_t* pixels, int64_t stride, int64_t back,
                    InsideWalk& plan) {
    const int64_t n = walk.Steps();
    if ((n + 1) * walk.length >= (int64_t{1} << kWalkFraction)) return false;
    const InsideStart start = StartInside(walk, pixels, stride, back);
    plan.start = start.at - pixels;
    plan.along = start.along;
    plan.across = start.across;
    plan.slope = CeilDiv(walk.climb << kWalkFraction, walk.length);
    plan.count = CeilDiv(walk.counted << kWalkFraction, walk.length);
    plan.steps = n;
    return true;
}

// Calls dab(p) for each pixel of a planned walk, p its footprint's first pixel.
template <typename Dab>
void RunInsideWalk(const InsideWalk& plan, std::uint32_t* pixels, const Dab& dab) {
    std::uint32_t* at = pixels + plan.start;
    int64_t count = plan.count;
    for (int64_t k = 0; k < plan.steps; ++k, at += plan.along, count += plan.slope)
        dab(at + (count >> kWalkFraction) * plan.across);
}

// The same for a walk too long for that, in an image of more than 2^15 pixels a side.
template <typename Dab>
void WalkLineInside(LineWalk walk, std::uint32_t* pixels, int64_t stride, int64_t back,
                    const Dab& dab) {
    const InsideStart start = StartInside(walk, pixels, stride, back);
    std::uint32_t* at = start.at;
    for (int64_t n = walk.Steps(); n > 0; --n) {
        dab(at);
        at += start.along + (start.across & walk.Step());
    }
}

// A line across the image's edges in stretches of its steps: those whose footprints miss the
// image are left out, [inside_begin, inside_end) lie wholly inside it (empty when none do), and
// the steps of [touch_begin, touch_end) either side of those are partly inside.
struct EdgeStretches {
    int64_t touch_begin = 0;
    int64_t inside_begin = 0;
    int64_t inside_end = 0;
    int64_t touch_end = 0;
};

EdgeStretches SplitAtTheEdges(const LineWalk& walk, int width, const PixelGrid& grid) {
    const int64_t back = Reach(width);
    const int64_t major_extent = walk.x_major ? grid.width : grid.height;
    const int64_t minor_extent = walk.x_major ? grid.height : grid.width;
    EdgeStretches stretches;
    // Along the walk it is cut to the image already; across it, steps beyond reach go.
    std::tie(stretches.touch_begin, stretches.touch_end) =
        walk.StepsWithMinorIn(back - width + 1, minor_extent + back - 1);
    auto [inside_begin, inside_end] = walk.StepsWithMinorIn(back, minor_extent - width + back);
    inside_begin = std::max({inside_begin, back - walk.first, stretches.touch_begin});
    inside_end =
        std::min({inside_end, major_extent - width + back - walk.first + 1, stretches.touch_end});
    if (inside_begin >= inside_end) inside_begin = inside_end = stretches.touch_end;
    stretches.inside_begin = inside_begin;
    stretches.inside_end = inside_end;
    return stretches;
}

// Calls dab(x, y) for each step of the walk's stretch [begin, end).
template <typename Dab>
void WalkStretch(const LineWalk& walk, int64_t begin, int64_t end, const Dab& dab) {
    if (begin < end) WalkLine(walk.Part(begin, end), dab);
}

// The walk's steps wholly inside, when it has any and the fixed-point count is exact for them.
bool PlanInsideStretch(const LineWalk& walk, const EdgeStretches& stretches, int width,
                       const PixelGrid& grid, InsideWalk& plan) {
    if (stretches.inside_begin >= stretches.inside_end) return false;
    return PlanInsideWalk(walk.Part(stretches.inside_begin, stretches.inside_end), grid.pixels,
                          grid.stride, Reach(width) * (grid.stride + 1), plan);
}

// A walk whose footprints stay inside the image: by its fixed-point count when that is exact.
void DrawInsideWalk(const LineWalk& walk, int width, std::uint32_t pixel, const PixelGrid& grid) {
    const int64_t back = Reach(width) * (grid.stride + 1);
    InsideWalk plan;
    WithInsideDab(width, pixel, grid.stride, [&](const auto& dab) {
        if (PlanInsideWalk(walk, grid.pixels, grid.stride, back, plan))
            RunInsideWalk(plan, grid.pixels, dab);
        else
            WalkLineInside(walk, grid.pixels, grid.stride, back, dab);
    });
}

void DrawClippedLine(const LineWalk& walk, int width, std::uint32_t pixel, const PixelGrid& grid) {
    const EdgeStretches stretches = SplitAtTheEdges(walk, width, grid);
    const auto clipped = [&](int64_t x, int64_t y) { grid.DabClipped(x, y, width, pixel); };
    WalkStretch(walk, stretches.touch_begin, stretches.inside_begin, clipped);
    if (stretches.inside_begin < stretches.inside_end)
        DrawInsideWalk(walk.Part(stretches.inside_begin, stretches.inside_end), width, pixel, grid);
    WalkStretch(walk, stretches.inside_end, stretches.touch_end, clipped);
}

}  // namespace

RasterCanvas::RasterCanvas(QImage& image, const QFont& font, TextMaskCache* text_masks,
                           EllipseRowCache* ellipse_rows, PolygonFigureCache* polygon_figures)
    : image_(image),
      font_(font),
      text_masks_(text_masks),
      ellipse_rows_(ellipse_rows),
      polygon_figures_(polygon_figures) {
    if (image_.format() != QImage::Format_RGB32) image_.convertTo(QImage::Format_RGB32);
    pixels_ = reinterpret_cast<Pixel*>(image_.bits());
    stride_ = image_.bytesPerLine() / static_cast<int64_t>(sizeof(Pixel));
    width_ = image_.width();
    height_ = image_.height();
}

RasterCanvas::~RasterCanvas() {
    if (pending_fill_) FlushPendingFill();
}

void RasterCanvas::Span(int64_t y, int64_t x0, int64_t x1, Pixel pixel) {
    if (y < 0 || y >= height_) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, width_);
    if (x0 >= x1) return;
    if (pending_fill_) FlushPendingFill();
    FillRun(pixels_ + y * stride_ + x0, x1 - x0, pixel);
}

void RasterCanvas::FlushPendingFill() {
    const Pixel pixel = *pending_fill_;
    pending_fill_.reset();
    if (stride_ == width_) {
        FillRun(pixels_, stride_ * height_, pixel);
        return;
    }
    for (int64_t y = 0; y < height_; ++y) FillRun(pixels_ + y * stride_, width_, pixel);
}

bool RasterCanvas::FootprintsInside(int64_t x0, int64_t y0, int64_t x1, int64_t y1,
                                    int width) const {
    const int64_t back = Reach(width);
    return x0 - back >= 0 && y0 - back >= 0 && x1 - back + width <= width_ &&
           y1 - back + width <= height_;
}

bool RasterCanvas::FootprintsMiss(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int width) const {
    const int64_t back = Reach(width);
    return x1 - back + width <= 0 || y1 - back + width <= 0 || x0 - back >= width_ ||
           y0 - back >= height_;
}

void RasterCanvas::FillRect(const graph::Rect& rect) {
    if (!BrushFills()) return;
    const int64_t x0 = std::max(rect.left, 0);
    const int64_t x1 = std::min(rect.right, width_);
    const int64_t y0 = std::max(rect.top, 0);
    const int64_t y1 = std::min(rect.bottom, height_);
    if (x0 >= x1 || y0 >= y1) return;
    if (pending_fill_) FlushPendingFill();
    const Pixel pixel = ToPixel(brush_color_);
    for (int64_t y = y0; y < y1; ++y) FillRun(pixels_ + y * stride_ + x0, x1 - x0, pixel);
}

void RasterCanvas::MoveTo(int x, int y) { current_ = {x, y}; }

void RasterCanvas::LineTo(int x, int y) {
    const graph::Point to{x, y};
    if (to != current_ && PenDraws()) Line(current_, to, PenWidth(), ToPixel(pen_color_));
    current_ = to;
}

bool RasterCanvas::PlanLine(graph::Point from, graph::Point to, int width, InsideWalk& plan) const {
    if (from == to || Adjacent(from, to)) return false;
    const PointBox box = BoxOf(std::array{from, to});
    if (!FootprintsInside(box.left, box.top, box.right, box.bottom, width)) return false;
    return PlanInsideWalk(WalkOf(from, to, width, width_, height_), pixels_, stride_,
                          Reach(width) * (stride_ + 1), plan);
}

void RasterCanvas::DrawPlannedLine(const InsideWalk& plan, int width, Pixel pixel) {
    if (pending_fill_) FlushPendingFill();
    WithInsideDab(width, pixel, stride_,
                  [&](const auto& dab) { RunInsideWalk(plan, pixels_, dab); });
}

void RasterCanvas::Line(graph::Point from, graph::Point to, int width, Pixel pixel) {
    InsideWalk plan;
    if (PlanLine(from, to, width, plan))
        DrawPlannedLine(plan, width, pixel);
    else
        UnplannedLine(from, to, width, pixel);
}

void RasterCanvas::UnplannedLine(graph::Point from, graph::Point to, int width, Pixel pixel) {
    if (from == to) return;
    const PointBox box = BoxOf(std::array{from, to});
    if (FootprintsMiss(box.left, box.top, box.right, box.bottom, width)) return;
    if (pending_fill_) FlushPendingFill();
    const PixelGrid grid{pixels_, stride_, width_, height_};
    const bool inside = FootprintsInside(box.left, box.top, box.right, box.bottom, width);
    if (Adjacent(from, to)) {
        // One step, as flattened curves are made of: the start point, and for a wide pen the
        // end point too; the general walk below gives the same.
        if (inside) {
            grid.DabInside(from.x, from.y, width, pixel);
            if (width > 1) grid.DabInside(to.x, to.y, width, pixel);
        } else {
            grid.DabClipped(from.x, from.y, width, pixel);
            if (width > 1) grid.DabClipped(to.x, to.y, width, pixel);
        }
        return;
    }
    if (inside)
        DrawInsideWalk(WalkOf(from, to, width, width_, height_), width, pixel, grid);
    else
        DrawClippedLine(WalkOf(from, to, width, width_, height_), width, pixel, grid);
}

std::span<const int32_t> RasterCanvas::UpperHalfWidths(int64_t w, int64_t h,
                                                       std::vector<int32_t>& scratch) {
    if (ellipse_rows_ != nullptr) return ellipse_rows_->UpperHalfWidths(w, h);
    ComputeUpperHalfWidths(w, h, scratch);
    return scratch;
}

void RasterCanvas::SmallEllipseSpans(int left, int top, int right, int bottom, int pen_width,
                                     Pixel pen, bool fill, Pixel brush) {
    if (pending_fill_) FlushPendingFill();
    // A pen width of 0 is the brush alone, over the whole box.
    const bool outline = pen_width > 0;
    const bool has_inner = right - left > 2 * pen_width && bottom - top > 2 * pen_width;
    const std::span<const int32_t> outer_widths =
        outline ? UpperHalfWidths(right - left, bottom - top, outer_widths_)
                : std::span<const int32_t>{};
    const std::span<const int32_t> inner_widths =
        has_inner ? UpperHalfWidths(right - left - 2 * pen_width, bottom - top - 2 * pen_width,
                                    inner_widths_)
                  : std::span<const int32_t>{};
    // Both boxes share their centre, in doubled coordinates.
    const int64_t centre = int64_t{left} + right;
    const auto row_of = [centre](int32_t u) {
        return RowSpan{(centre - u) >> 1, ((centre + u - 1) >> 1) + 1};
    };
    // Inlined by force: at -O2 the compiler would call it for every row.
    const auto fill_row = [&](int64_t y, const RowSpan& outer, const RowSpan& inner)
        __attribute__((always_inline)) {
        Pixel* row = pixels_ + y * stride_;
        if (outline) {
            if (inner.begin >= inner.end) {
                FillRun(row + outer.begin, outer.end - outer.begin, pen);
            } else if (fill && inner.begin - outer.begin <= 4 && outer.end - inner.end <= 4 &&
                       outer.end - outer.begin >= 4) {
                // A narrow outline either side, as on most rows: four pixels at each end of
                // the row, the brush's run then written over the part of them inside.
                FillFour(row + outer.begin, pen);
                FillFour(row + outer.end - 4, pen);
            } else {
                FillRun(row + outer.begin, inner.begin - outer.begin, pen);
                FillRun(row + inner.end, outer.end - inner.end, pen);
            }
        }
        if (fill) FillRun(row + inner.begin, inner.end - inner.begin, brush);
    };
    const bool across_sides = left < 0 || right > width_;
    // A row and its mirror below the middle are alike.
    for (int64_t j = 0, y = top, mirror = int64_t{bottom} - 1; y <= mirror; ++j, ++y, --mirror) {
        const bool y_shows = y >= 0 && y < height_;
        const bool mirror_shows = mirror != y && mirror >= 0 && mirror < height_;
        if (!y_shows && !mirror_shows) continue;
        const RowSpan outer =
            outline ? row_of(outer_widths[static_cast<std::size_t>(j)]) : RowSpan{};
        const int64_t inner_row = j - pen_width;
        const RowSpan inner = has_inner && inner_row >= 0
                                  ? row_of(inner_widths[static_cast<std::size_t>(inner_row)])
                                  : RowSpan{};
        if (across_sides) {  // each run cut to the image
            if (y_shows) ClippedEllipseRow(y, outer, inner, outline, pen, fill, brush);
            if (mirror_shows) ClippedEllipseRow(mirror, outer, inner, outline, pen, fill, brush);
        } else {
            if (y_shows) fill_row(y, outer, inner);
            if (mirror_shows) fill_row(mirror, outer, inner);
        }
    }
}

void RasterCanvas::EllipseSpans(int left, int top, int right, int bottom, bool outline, Pixel pen,
                                bool fill, Pixel brush) {
    const int pen_width = outline ? PenWidth() : 0;
    // A box of any size an image could show is worked row by row from its middle; only boxes
    // far larger than any image take the general rows below.
    if (right - left < (1 << 15) && bottom - top < (1 << 15)) {
        SmallEllipseSpans(left, top, right, bottom, pen_width, pen, fill, brush);
        return;
    }
    // The brush fills the ellipse of the box shrunk by the pen on every side.
    const int64_t inner_left = int64_t{left} + pen_width;
    const int64_t inner_top = int64_t{top} + pen_width;
    const int64_t inner_right = int64_t{right} - pen_width;
    const int64_t inner_bottom = int64_t{bottom} - pen_width;
    const bool has_inner = inner_left < inner_right && inner_top < inner_bottom;
    EllipseRows outer_rows(left, top, right, bottom);
    EllipseRows inner_rows(inner_left, inner_top, inner_right, inner_bottom);
    for (int64_t y = std::max(top, 0); y < std::min(bottom, height_); ++y) {
        const auto row_of = [y](EllipseRows& rows) {
            const EllipseRows::Span span = rows.Row(y);
            return RowSpan{span.begin, span.end};
        };
        RowSpan outer{};
        RowSpan inner{};
        if (has_inner && y >= inner_top && y < inner_bottom) inner = row_of(inner_rows);
        if (outline) outer = row_of(outer_rows);
        ClippedEllipseRow(y, outer, inner, outline, pen, fill, brush);
    }
}

void RasterCanvas::ClippedEllipseRow(int64_t y, const RowSpan& outer, const RowSpan& inner,
                                     bool outline, Pixel pen, bool fill, Pixel brush) {
    if (outline) {
        if (inner.begin >= inner.end) {
            Span(y, outer.begin, outer.end, pen);
        } else {
            Span(y, outer.begin, inner.begin, pen);
            Span(y, inner.end, outer.end, pen);
        }
    }
    if (fill) Span(y, inner.begin, inner.end, brush);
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

// Each edge crosses the rows from its upper end to its lower end, the first pixel right of the
// crossing stepping by a whole part and a remainder, so no row divides. Crossings are clamped to
// [0, width], which leaves every clipped span as it was; an edge that stays left or right of the
// image on all its rows is then a constant and needs no stepping. When every edge does, the
// image shows no edge: each row is full or empty, and a polygon round the whole image (a large
// star) becomes one pending fill of the image.
bool RasterCanvas::FillPolygon(std::span<const graph::Point> points, Pixel pixel,
                               std::vector<PixelRun>* runs) {
    // Every run written, also kept in `runs` when asked.
    const auto fill = [&](int64_t y, int64_t begin, int64_t end) {
        FillRun(pixels_ + y * stride_ + begin, end - begin, pixel);
        if (runs != nullptr && end > begin)
            runs->push_back({static_cast<std::int32_t>(y * stride_ + begin),
                             static_cast<std::int32_t>(end - begin)});
    };
    const std::size_t n = points.size();
    edges_.clear();
    bool any_inside = false;
    for (std::size_t k = 0; k < n; ++k) {
        graph::Point p = points[k];
        graph::Point q = points[(k + 1) % n];
        if (p.y == q.y) continue;
        if (p.y > q.y) std::swap(p, q);
        // An edge crosses the centre lines of rows [p.y, q.y); only those in the image count.
        const int64_t first = std::max(p.y, 0);
        const int64_t end = std::min(q.y, height_);
        if (first >= end) continue;
        const int64_t dy = int64_t{q.y} - p.y;
        const int64_t dx = int64_t{q.x} - p.x;
        const int64_t divisor = 2 * dy;
        // The first pixel right of the crossing is ceil(numerator / divisor), where the numerator
        // is x - 1/2 at the row's centre line over 2 dy.
        const auto numerator_at = [&](int64_t row) {
            return Int128{2} * p.x * dy + Int128{2 * (row - p.y) + 1} * dx - dy;
        };
        const Int128 numerator = numerator_at(first);
        Edge edge;
        edge.first_row = first;
        edge.end_row = end;
        edge.x = CeilDiv128(numerator, divisor);
        // x is linear in the row, so its ends bound it.
        const int64_t last_x = CeilDiv128(numerator_at(end - 1), divisor);
        if (std::max(edge.x, last_x) <= 0 || std::min(edge.x, last_x) >= width_) {
            edge.x = edge.x <= 0 ? 0 : width_;
        } else {
            edge.remainder = static_cast<int64_t>(Int128{edge.x} * divisor - numerator);
            edge.divisor = divisor;
            edge.step = FloorDiv(2 * dx, divisor);
            edge.step_remainder = 2 * dx - edge.step * divisor;
            any_inside = true;
        }
        edges_.push_back(edge);
    }
    if (edges_.empty()) return true;
    int64_t top = edges_.front().first_row;
    int64_t bottom = edges_.front().end_row;
    for (const Edge& edge : edges_) {
        top = std::min(top, edge.first_row);
        bottom = std::max(bottom, edge.end_row);
    }
    if (!any_inside) {
        // A row is full when an odd number of edges left of the image cross it, else empty.
        const auto full = [&](int64_t y) {
            bool odd = false;
            for (const Edge& edge : edges_)
                if (edge.x == 0 && y >= edge.first_row && y < edge.end_row) odd = !odd;
            return odd;
        };
        bool all_full = top == 0 && bottom == height_;
        for (int64_t y = top; all_full && y < bottom; ++y) all_full = full(y);
        if (all_full) {
            pending_fill_ = pixel;
            return false;
        }
        if (pending_fill_) FlushPendingFill();
        for (int64_t y = top; y < bottom; ++y)
            if (full(y)) fill(y, 0, width_);
        return true;
    }
    if (pending_fill_) FlushPendingFill();
    // A band of rows at a time: each edge walks down the band with its state in registers and
    // leaves its crossing in each row's list; then each row's few crossings are sorted and its
    // spans filled. The band is as tall as keeps the lists small.
    constexpr std::size_t kBandCrossings = 4096;
    const std::size_t per_row = edges_.size();
    const int64_t band_rows =
        static_cast<int64_t>(std::max<std::size_t>(1, kBandCrossings / per_row));
    row_crossings_.resize(static_cast<std::size_t>(band_rows) * per_row);
    row_counts_.resize(static_cast<std::size_t>(band_rows));
    for (int64_t band = top; band < bottom; band += band_rows) {
        const int64_t band_end = std::min(bottom, band + band_rows);
        std::fill(row_counts_.begin(), row_counts_.begin() + (band_end - band), 0);
        for (Edge& edge : edges_) {
            const int64_t from = std::max(edge.first_row, band);
            const int64_t to = std::min(edge.end_row, band_end);
            if (from >= to) continue;
            // Ready for each next row: x - r / divisor grows by step + step_remainder / divisor.
            // Without branches, as the carries come in a slope's pattern; an edge outside the
            // image has no step and stays as it is.
            int64_t x = edge.x;
            int64_t remainder = edge.remainder;
            for (int64_t y = from; y < to; ++y) {
                const auto row = static_cast<std::size_t>(y - band);
                row_crossings_[row * per_row + row_counts_[row]++] =
                    static_cast<std::int32_t>(std::clamp<int64_t>(x, 0, width_));
                x += edge.step;
                remainder -= edge.step_remainder;
                const int64_t carry = remainder >> 63;  // all ones when it went below 0
                remainder += edge.divisor & carry;
                x -= carry;
            }
            edge.x = x;
            edge.remainder = remainder;
        }
        for (int64_t y = band; y < band_end; ++y) {
            const auto row = static_cast<std::size_t>(y - band);
            std::int32_t* crossings = row_crossings_.data() + row * per_row;
            const std::size_t count = row_counts_[row];
            // Two crossings, as most rows have, ordered without a branch; for more, an insertion
            // sort beats the general one.
            if (count == 2) {
                fill(y, std::min(crossings[0], crossings[1]), std::max(crossings[0], crossings[1]));
                continue;
            }
            for (std::size_t i = 1; i < count; ++i) {
                const std::int32_t x = crossings[i];
                std::size_t j = i;
                for (; j > 0 && crossings[j - 1] > x; --j) crossings[j] = crossings[j - 1];
                crossings[j] = x;
            }
            // Crossings lie in [0, width] and the row in the image: no clipping left to do.
            for (std::size_t k = 0; k + 1 < count; k += 2) fill(y, crossings[k], crossings[k + 1]);
        }
    }
    return true;
}

void RasterCanvas::Polygon(std::span<const graph::Point> points) {
    if (points.empty()) return;
    if (polygon_figures_ != nullptr && BrushFills() && PenDraws() && !AroundTheImage(points)) {
        FigurePolygon(points);
        return;
    }
    const std::size_t n = points.size();
    if (BrushFills()) FillPolygon(points, ToPixel(brush_color_), nullptr);
    if (PenDraws()) {
        const Pixel pixel = ToPixel(pen_color_);
        for (std::size_t k = 0; k < n; ++k) Line(points[k], points[(k + 1) % n], PenWidth(), pixel);
    }
}

// A polygon whose points' box holds the whole image may fill it all, which is left pending
// rather than kept as runs: such polygons (stars far above the full scale) are drawn afresh.
bool RasterCanvas::AroundTheImage(std::span<const graph::Point> points) const {
    const PointBox box = BoxOf(points);
    return box.left <= 0 && box.top <= 0 && box.right >= width_ && box.bottom >= height_;
}

void RasterCanvas::FigurePolygon(std::span<const graph::Point> points) {
    const int width = PenWidth();
    const Pixel brush = ToPixel(brush_color_);
    const Pixel pen = ToPixel(pen_color_);
    const PolygonKey key{points, width, width_, height_, stride_};
    if (const PolygonFigure* figure = polygon_figures_->Find(key)) {
        if (pending_fill_ && !figure->fill.empty()) FlushPendingFill();
        for (const PixelRun& run : figure->fill) FillRun(pixels_ + run.offset, run.length, brush);
        if (pending_fill_ && !figure->pen.empty()) FlushPendingFill();
        for (const PixelRun& run : figure->pen) FillRun(pixels_ + run.offset, run.length, pen);
        for (const OutlineEdge& edge : figure->outline) {
            if (edge.walked)
                DrawPlannedLine(edge.walk, width, pen);
            else
                UnplannedLine(edge.from, edge.to, width, pen);
        }
        return;
    }
    // Drawn now, and kept unless the fill was left for later (the polygon covers the image) or
    // has more runs than a figure may keep.
    figure_.fill.clear();
    figure_.pen.clear();
    figure_.outline.clear();
    const bool keep = FillPolygon(points, brush, &figure_.fill);
    const std::size_t n = points.size();
    for (std::size_t k = 0; k < n; ++k) {
        OutlineEdge edge;
        edge.from = points[k];
        edge.to = points[(k + 1) % n];
        edge.walked = PlanLine(edge.from, edge.to, width, edge.walk);
        if (edge.walked) {
            DrawPlannedLine(edge.walk, width, pen);
        } else if (!KeepClippedEdge(edge, width, pen)) {
            UnplannedLine(edge.from, edge.to, width, pen);
        } else {
            continue;  // its stretch inside, if any, is in the outline already
        }
        figure_.outline.push_back(edge);
    }
    if (keep && figure_.fill.size() + figure_.pen.size() <= PolygonFigureCache::kMaxRuns)
        std::swap(polygon_figures_->Keep(key), figure_);
}

// An edge across the image's edges, drawn and kept as the runs of its steps partly inside and
// the walk of those wholly inside; false, with nothing drawn, for any other edge.
bool RasterCanvas::KeepClippedEdge(const OutlineEdge& edge, int width, Pixel pen) {
    const graph::Point from = edge.from;
    const graph::Point to = edge.to;
    if (from == to || Adjacent(from, to)) return false;
    const PointBox box = BoxOf(std::array{from, to});
    if (FootprintsMiss(box.left, box.top, box.right, box.bottom, width))
        return true;  // nothing to draw or keep
    if (pending_fill_) FlushPendingFill();
    const PixelGrid grid{pixels_, stride_, width_, height_};
    const LineWalk walk = WalkOf(from, to, width, width_, height_);
    const EdgeStretches stretches = SplitAtTheEdges(walk, width, grid);
    OutlineEdge middle;
    middle.walked = true;
    const bool has_middle = stretches.inside_begin < stretches.inside_end;
    if (has_middle && !PlanInsideStretch(walk, stretches, width, grid, middle.walk)) return false;
    const auto keep_run = [&](int64_t row, int64_t begin, int64_t end) {
        FillRun(pixels_ + row * stride_ + begin, end - begin, pen);
        figure_.pen.push_back({static_cast<std::int32_t>(row * stride_ + begin),
                               static_cast<std::int32_t>(end - begin)});
    };
    const auto clipped = [&](int64_t x, int64_t y) {
        grid.ClippedFootprint(x, y, width, keep_run);
    };
    WalkStretch(walk, stretches.touch_begin, stretches.inside_begin, clipped);
    if (has_middle) {
        DrawPlannedLine(middle.walk, width, pen);
        figure_.outline.push_back(middle);
    }
    WalkStretch(walk, stretches.inside_end, stretches.touch_end, clipped);
    return true;
}

// The points are joined as lines would join them; a step to a neighbouring pixel is drawn as
// the line would draw it, by the pen's footprint at its start and, for a wide pen, at its end,
// which is the next step's start: so each point is covered once. Repeated points cover their
// pixel again, which changes nothing, except at the end: a thin pen leaves the end point out.
template <typename Plot>
void RasterCanvas::DrawCurvePoints(int width, Pixel pixel, const Plot& plot) {
    std::size_t count = flattened_.size();
    const int* xs = flattened_.xs.data();
    const int* ys = flattened_.ys.data();
    while (count >= 2 && xs[count - 2] == xs[count - 1] && ys[count - 2] == ys[count - 1]) --count;
    if (count < 2) return;
    const bool wide = width > 1;
    int from_x = xs[0];
    int from_y = ys[0];
    if (wide) plot(from_x, from_y);
    for (std::size_t k = 1; k < count; ++k) {
        const int to_x = xs[k];
        const int to_y = ys[k];
        const int dx = to_x - from_x;  // the curve's steps are short: no overflow
        const int dy = to_y - from_y;
        if (static_cast<unsigned>(dx + 1) <= 2u && static_cast<unsigned>(dy + 1) <= 2u) {
            if (wide)
                plot(to_x, to_y);
            else
                plot(from_x, from_y);
        } else if (std::max(std::abs(dx), std::abs(dy)) == 2) {
            // Two steps along the major axis: the line's middle pixel lies half way across,
            // rounded down for a thin pen and to the nearest for a wide one.
            const int half = wide ? 1 : 0;
            const bool x_major = std::abs(dx) >= std::abs(dy);
            const int middle_x = x_major ? from_x + dx / 2 : (from_x + to_x + half) >> 1;
            const int middle_y = x_major ? (from_y + to_y + half) >> 1 : from_y + dy / 2;
            if (wide) {
                plot(middle_x, middle_y);
                plot(to_x, to_y);
            } else {
                plot(from_x, from_y);
                plot(middle_x, middle_y);
            }
        } else {
            Line({from_x, from_y}, {to_x, to_y}, width, pixel);
        }
        from_x = to_x;
        from_y = to_y;
    }
}

void RasterCanvas::PolyBezier(std::span<const graph::Point> points) {
    if (points.size() < 4 || (points.size() - 1) % 3 != 0) return;
    if (!PenDraws()) return;
    const int width = PenWidth();
    // The curve's points, rounded, lie in the control points' box.
    const PointBox box = BoxOf(points);
    if (FootprintsMiss(box.left, box.top, box.right, box.bottom, width)) return;
    // Points on the curve fall into pixels as the line's own do: rounded down for a thin pen,
    // to the nearest for a wide one.
    flattened_.clear();
    flattened_.push_back(points[0]);
    for (std::size_t i = 0; i + 3 < points.size(); i += 3) {
        const graph::Point piece[4] = {points[i], points[i + 1], points[i + 2], points[i + 3]};
        AppendCurvePoints(piece, CurveStepsLog2(piece), width > 1, flattened_);
    }
    if (pending_fill_) FlushPendingFill();
    const Pixel pixel = ToPixel(pen_color_);
    if (!FootprintsInside(box.left, box.top, box.right, box.bottom, width)) {
        const PixelGrid grid{pixels_, stride_, width_, height_};
        DrawCurvePoints(width, pixel, [&](int x, int y) { grid.DabClipped(x, y, width, pixel); });
        return;
    }
    // Inside the image, the pen's footprint is chosen once, with no test of the width at each
    // point.
    Pixel* const pixels = pixels_;
    const int64_t stride = stride_;
    const int64_t back = Reach(width) * (stride + 1);
    WithInsideDab(width, pixel, stride, [&](const auto& dab) {
        // By value: the pixels written cannot then alias what the loop reads.
        DrawCurvePoints(width, pixel, [dab, pixels, stride, back](int x, int y) {
            dab(pixels + (y * stride + x - back));
        });
    });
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
    if (text_masks_ != nullptr) {
        const TextMaskCache::Mask& mask =
            text_masks_->Find(string, font_, ToPixel(font_color_), image_);
        if (mask.blendable) {
            if (!TextShows(x, y, mask.advance, mask.font_height)) return;
            if (BrushFills()) TextBackground(x, y, mask.advance, mask.font_height);
            if (pending_fill_) FlushPendingFill();
            BlendTextMask(mask, x, y, pixels_, stride_, width_, height_);
            return;
        }
    }
    const QFontMetrics metrics(font_, &image_);
    const int advance = metrics.horizontalAdvance(string);
    if (!TextShows(x, y, advance, metrics.height())) return;
    if (BrushFills()) TextBackground(x, y, advance, metrics.height());
    if (pending_fill_) FlushPendingFill();
    QPainter& painter = TextPainter();
    painter.setPen(ToQColor(font_color_));
    painter.drawText(QPoint(x, y + metrics.ascent()), string);
}

// Far outside the image nothing shows, and the baseline must not overflow.
bool RasterCanvas::TextShows(int x, int y, int advance, int font_height) const {
    return x < width_ && y < height_ && int64_t{y} + font_height > 0 && int64_t{x} + advance > 0;
}

void RasterCanvas::TextBackground(int x, int y, int advance, int font_height) {
    const Pixel pixel = ToPixel(brush_color_);
    const int64_t right = int64_t{x} + advance;
    for (int64_t row = std::max(y, 0); row < std::min<int64_t>(int64_t{y} + font_height, height_);
         ++row)
        Span(row, x, right, pixel);
}

int RasterCanvas::TextHeight(std::string_view text) {
    static_cast<void>(text);  // one height for every text of a font
    if (text_masks_ != nullptr) return text_masks_->FontHeight(font_, image_);
    return QFontMetrics(font_, &image_).height();
}

int RasterCanvas::TextWidth(std::string_view text) {
    return QFontMetrics(font_, &image_).horizontalAdvance(ToQString(text));
}

}  // namespace monitor
