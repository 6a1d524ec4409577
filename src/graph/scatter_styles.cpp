// The styles that scatter one shape per sample at the random place drawn with it.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "graph/coords.h"
#include "graph/styles.h"

namespace graph {
namespace {

using sampling::kHistorySize;
using sampling::kRandomMax;

// Stars measure the sent rate against this fixed reference instead of a full scale.
constexpr double kStarReference = 10000;
constexpr double kStarAngleStep = 0.6283;  // as drawn, not 2 pi / 10
constexpr double kStarInnerRatio = 0.382;

int RandomAt(const sampling::ScatterHistory& scatter, int ring, int slot) {
    return scatter.rings[static_cast<std::size_t>(ring)][static_cast<std::size_t>(slot)];
}

// A negative rate draws as 0.
int ShapeSize(double size) { return std::max(TruncCoord(size), 0); }

struct Direction {
    double cos;
    double sin;
};

// The ten corner directions, worked out once: they are the same for every star.
const std::array<Direction, 10> kStarDirections = [] {
    std::array<Direction, 10> directions{};
    for (std::size_t j = 0; j < directions.size(); ++j) {
        const double angle = static_cast<double>(j) * kStarAngleStep;
        directions[j] = {std::cos(angle), std::sin(angle)};
    }
    return directions;
}();

// Even corners reach the full d from the centre, odd ones 0.382 of it: with d = 100 they lie 100
// and 38.2 away before TruncCoord.
StarOutline StarAt(Point centre, int d, int pen_width) {
    StarOutline star;
    star.pen_width = pen_width;
    for (std::size_t j = 0; j < kStarDirections.size(); ++j) {
        const double reach = (j % 2 == 0 ? 1.0 : kStarInnerRatio) * d;
        star.points[j] = {TruncCoord(centre.x + kStarDirections[j].cos * reach),
                          TruncCoord(centre.y + kStarDirections[j].sin * reach)};
    }
    // Direction 0 has cosine 1 and sine 0, so this closing point repeats corner 0 and the outline
    // ends where it began.
    star.points[10] = {centre.x + d, centre.y};
    return star;
}

}  // namespace

// Half the longer side, but no more than the shorter one: 120 x 100 gives 60, 300 x 100 gives 100.
int ScatterSize(int width, int height) {
    return std::min(std::max(width / 2, height / 2), std::min(width, height));
}

// Spreads each random number over the room left beside the shape, so values from 0 to kRandomMax
// keep it inside: width 200 and d 50 give an x from 0 to 150. A shape that exactly fills a side
// goes to 0; a larger one has no place.
std::optional<Point> ScatterPlace(int rx, int ry, int d, int width, int height) {
    if (d > width || d > height) return std::nullopt;
    const auto place = [](int random, int room) {
        // Widened to 64 bits because the product may not fit an int.
        return static_cast<int>(std::int64_t{random} * room / kRandomMax);
    };
    return Point{place(rx, width - d), place(ry, height - d)};
}

void DrawDotStyle(const StyleContext& context) {
    Canvas& canvas = context.canvas;
    const GraphInput& input = context.input;
    const int size_scale = ScatterSize(input.width, input.height);
    canvas.SetPenColor(kBlack);
    for (const GraphSeries& series : context.series) {
        for (int i = 0; i < kHistorySize; ++i) {
            // Size and colour go by i but the place by slot, so every series reads the same pair
            // of random numbers for one sample.
            const int slot = input.rates.SlotOf(i);
            canvas.SetBrushColor(SampleColor(series, i));
            const int d = ShapeSize(
                ScaledBy(size_scale, SampleAt(series, input.rates, i), series.full_scale));
            const auto at =
                ScatterPlace(RandomAt(input.scatter, 0, slot), RandomAt(input.scatter, 1, slot), d,
                             input.width, input.height);
            if (!at) continue;
            canvas.Ellipse(at->x, at->y, at->x + d, at->y + d);
        }
    }
}

// Draws the stars of all samples but the last and returns that one undrawn, to be traced edge by
// edge; the result is empty when its rate is too low or it does not fit.
std::optional<StarOutline> DrawStarStyle(const StyleContext& context) {
    Canvas& canvas = context.canvas;
    const GraphInput& input = context.input;
    const int size_scale = ScatterSize(input.width, input.height);
    // Always the sent direction in the sent colours, whatever the display order.
    const auto star_for = [&](int i) -> std::optional<StarOutline> {
        const int slot = input.rates.SlotOf(i);
        const double v = input.rates.sent[static_cast<std::size_t>(slot)];
        // Only a rate above 1000 gets a star; the negated test also turns away a NaN.
        if (!(v / kStarReference > 0.1)) return std::nullopt;
        // With a size scale of 100, a rate of 2500 gives d = 25.
        const int d = ShapeSize(size_scale * v / kStarReference);
        const auto at =
            ScatterPlace(RandomAt(input.scatter, 0, slot), RandomAt(input.scatter, 1, slot), d,
                         input.width, input.height);
        if (!at) return std::nullopt;
        return StarAt(*at, d, context.pen_width);
    };
    canvas.SetPenColor(kBlack);
    for (int i = 0; i < kHistorySize - 1; ++i) {
        const auto star = star_for(i);
        if (!star) continue;
        // The blend rises by 5 per sample: 0 at i = 0, 50 at i = 10.
        canvas.SetBrushColor(BlendColor(input.colors.color1, input.colors.color4, i * 100 / 20));
        canvas.Polygon(star->points);
    }
    return star_for(kHistorySize - 1);
}

}  // namespace graph
