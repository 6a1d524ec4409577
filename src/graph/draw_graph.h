// The whole graph in one call: background, series in the chosen style, scale indicator.
#pragma once

#include <optional>

#include "graph/canvas.h"
#include "graph/graph_input.h"
#include "graph/star_outline.h"

namespace graph {

struct DrawResult {
    // In the star style, the newest star's outline that is still to be traced edge by edge
    // (StarOutlineAnimator); nothing when the newest sent rate draws no star.
    std::optional<StarOutline> star_outline;
};

// Repaints the whole W x H box; keeps nothing between calls.
DrawResult DrawGraph(Canvas& canvas, const GraphInput& input);

// The background: strips of min(H div 50 + 1, 5) rows from color3 at the top towards color0.
void DrawBackground(Canvas& canvas, const GraphColors& colors, int width, int height);

}  // namespace graph
