// The styles that plot the 20 samples against time, oldest on the left.
#include <array>

#include "graph/coords.h"
#include "graph/smooth_curve.h"
#include "graph/styles.h"

namespace graph {
namespace {

using sampling::kHistorySize;

// The line style's points: 19 equal steps from the left edge to the right edge.
std::array<Point, kHistorySize> LinePoints(const StyleContext& context, const GraphSeries& series) {
    const int width = context.input.width;
    const int height = context.input.height;
    std::array<Point, kHistorySize> points{};
    for (int i = 0; i < kHistorySize; ++i) {
        const double v = SampleAt(series, context.input.rates, i);
        points[static_cast<std::size_t>(i)] = {TruncCoord(width * (1.0 / 19) * i),
                                               SampleY(v, series.full_scale, height)};
    }
    return points;
}

}  // namespace

void DrawLineStyle(const StyleContext& context) {
    Canvas& canvas = context.canvas;
    canvas.SetPenStyle(PenStyle::Solid);
    for (const GraphSeries& series : context.series) {
        const auto points = LinePoints(context, series);
        canvas.MoveTo(0, points[0].y);
        for (int i = 0; i < kHistorySize; ++i) {
            // Each segment takes the colour of the sample it ends at.
            canvas.SetPenColor(SampleColor(series, i));
            canvas.LineTo(points[static_cast<std::size_t>(i)].x,
                          points[static_cast<std::size_t>(i)].y);
        }
    }
}

void DrawStepStyle(const StyleContext& context) {
    Canvas& canvas = context.canvas;
    const int width = context.input.width;
    const int height = context.input.height;
    canvas.SetPenStyle(PenStyle::Solid);
    for (int s = 0; s < 2; ++s) {
        const GraphSeries& series = context.series[static_cast<std::size_t>(s)];
        canvas.MoveTo(0,
                      SampleY(SampleAt(series, context.input.rates, 0), series.full_scale, height));
        for (int i = 0; i < kHistorySize; ++i) {
            const int y =
                SampleY(SampleAt(series, context.input.rates, i), series.full_scale, height);
            canvas.SetPenColor(SampleColor(series, i));
            // Series 1 runs one pixel to the left, so equal values show as two lines.
            canvas.LineTo(TruncCoord(width * 0.05 * i) - s, y);
            canvas.LineTo(TruncCoord(width * 0.05 * (i + 1)) - s, y);
        }
    }
}

void DrawBarStyle(const StyleContext& context) {
    Canvas& canvas = context.canvas;
    const int width = context.input.width;
    const int height = context.input.height;
    for (int s = 0; s < 2; ++s) {
        const GraphSeries& series = context.series[static_cast<std::size_t>(s)];
        for (int i = 0; i < kHistorySize; ++i) {
            const int y =
                SampleY(SampleAt(series, context.input.rates, i), series.full_scale, height);
            canvas.SetBrushColor(SampleColor(series, i));
            // Series 0 fills the left half of the sample's twentieth, series 1 the right half.
            canvas.FillRect({TruncCoord((i + s * 0.5) * (width * 0.05)), y,
                             TruncCoord((i + (s + 1) * 0.5) * (width * 0.05)), height});
        }
    }
}

void DrawWaveformStyle(const StyleContext& context) {
    Canvas& canvas = context.canvas;
    canvas.SetPenStyle(PenStyle::Solid);
    for (const GraphSeries& series : context.series) {
        const auto points = LinePoints(context, series);
        for (std::size_t i = 1; i < points.size(); ++i) {
            canvas.SetPenColor(SampleColor(series, static_cast<int>(i)));
            const auto piece = CatmullRomPiece(points, i);
            canvas.PolyBezier(piece);
        }
    }
}

}  // namespace graph
