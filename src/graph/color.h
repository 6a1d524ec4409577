// Colour mixing and the colour settings of the graph.
#pragma once

#include "graph/canvas.h"

namespace graph {

// p percent of a and (100 - p) percent of b, each channel rounded down. p outside 0..100 is
// taken as the nearer end.
Color BlendColor(Color a, Color b, int p);

struct GraphColors {
    Color color0 = base::kDefaultBackground;  // background, at the bottom of the graph
    Color color1 = base::kDefaultSent;        // sent rate
    Color color2 = base::kDefaultReceived;    // received rate
    Color color3 = base::kDefaultBackground;  // background gradient, at the top
    Color color4 = base::kDefaultSent;        // sent gradient, the oldest sent sample
    Color color5 = base::kDefaultReceived;    // received gradient, the oldest received sample
    friend bool operator==(const GraphColors&, const GraphColors&) = default;
};

// The unlit lamp of the signal style: the background darkened by a fifth.
Color DarkenedBackground(Color background);

// Gradient colours that make every gradient plain again; in the signal style the two series'
// gradient colours become the unlit lamp.
GraphColors ResetGradientColors(const GraphColors& colors, int graph_mode);

}  // namespace graph
