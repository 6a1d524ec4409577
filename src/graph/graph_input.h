// Everything the window hands the renderer for one drawing of the graph.
#pragma once

#include "graph/color.h"
#include "graph/graph_mode.h"
#include "sampling/rate_history.h"

namespace graph {

struct GraphInput {
    sampling::RateHistory rates;
    sampling::ScatterHistory scatter;
    double sent_full_scale = 10000000;  // bits per second drawn at the top of the box
    double rcvd_full_scale = 10000000;
    GraphColors colors;
    bool sent_first = true;       // display order: sent is series 0
    bool wide_pen = true;         // pen width 2 instead of 1
    bool show_indicator = false;  // the two full scales in the top left corner
    bool gradient = false;        // gradient display (the signal lamps read it)
    int graph_mode = kModeBar;
    int width = 0;  // the box, in pixels
    int height = 0;
};

}  // namespace graph
