#include "graph/draw_graph.h"

#include <algorithm>

#include "graph/graph_series.h"
#include "graph/styles.h"
#include "sampling/format.h"

namespace graph {
namespace {

void DrawScaleIndicator(Canvas& canvas, const std::array<GraphSeries, 2>& series) {
    canvas.SetBrushStyle(BrushStyle::Clear);
    canvas.SetFontColor(series[0].plain);
    canvas.TextOut(0, 0, sampling::FormatScaleLabel(series[0].full_scale));
    canvas.SetFontColor(series[1].plain);
    canvas.TextOut(0, canvas.TextHeight("8"), sampling::FormatScaleLabel(series[1].full_scale));
}

std::optional<StarOutline> DrawStyle(const StyleContext& context) {
    switch (context.input.graph_mode) {
        case kModeLine:
            DrawLineStyle(context);
            break;
        case kModeStep:
            DrawStepStyle(context);
            break;
        case kModeBar:
            DrawBarStyle(context);
            break;
        case kModeWaveform:
            DrawWaveformStyle(context);
            break;
        case kModeSignal:
            DrawSignalStyle(context);
            break;
        case kModeDots:
            DrawDotStyle(context);
            break;
        case kModeStar:
            return DrawStarStyle(context);
        default:
            break;
    }
    return std::nullopt;
}

}  // namespace

void DrawBackground(Canvas& canvas, const GraphColors& colors, int width, int height) {
    const int step = std::min(height / 50 + 1, 5);
    for (int y = 0; y < height; y += step) {
        canvas.SetBrushColor(BlendColor(colors.color0, colors.color3, y * 100 / height));
        canvas.FillRect({0, y, width, y + step});
    }
}

DrawResult DrawGraph(Canvas& canvas, const GraphInput& input) {
    const auto series = BuildSeries(input);
    canvas.SetBrushStyle(BrushStyle::Solid);
    DrawBackground(canvas, input.colors, input.width, input.height);
    const int pen_width = input.wide_pen ? 2 : 1;
    canvas.SetPenWidth(pen_width);
    DrawResult result;
    result.star_outline = DrawStyle({canvas, input, series, pen_width});
    if (input.show_indicator) DrawScaleIndicator(canvas, series);
    return result;
}

}  // namespace graph
