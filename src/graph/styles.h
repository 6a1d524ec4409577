// The seven ways of drawing the two series, called by DrawGraph after the background and the
// pen width are set.
#pragma once

#include <array>
#include <optional>

#include "graph/canvas.h"
#include "graph/graph_input.h"
#include "graph/graph_series.h"
#include "graph/star_outline.h"

namespace graph {

struct StyleContext {
    Canvas& canvas;
    const GraphInput& input;
    const std::array<GraphSeries, 2>& series;
    int pen_width;
};

void DrawLineStyle(const StyleContext& context);
void DrawStepStyle(const StyleContext& context);
void DrawBarStyle(const StyleContext& context);
void DrawWaveformStyle(const StyleContext& context);
void DrawSignalStyle(const StyleContext& context);
void DrawDotStyle(const StyleContext& context);
// Draws the 19 older stars; the newest star's outline, when it has one, is left to the caller.
std::optional<StarOutline> DrawStarStyle(const StyleContext& context);

// The scatter styles' size scale: min(max(W div 2, H div 2), min(W, H)).
int ScatterSize(int width, int height);

// Where a shape of size d for the random pair (rx, ry) goes; a shape larger than the box in
// either direction has no place inside it and is not drawn.
std::optional<Point> ScatterPlace(int rx, int ry, int d, int width, int height);

// The signal lamp's strength 0..49 or 100 for the newest sample.
int SignalLevel(double newest, double full_scale);

}  // namespace graph
