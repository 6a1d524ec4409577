// The two series of the graph in display order, and how a sample maps into the box.
#pragma once

#include <array>

#include "graph/graph_input.h"

namespace graph {

struct GraphSeries {
    const std::array<double, sampling::kHistorySize>* ring = nullptr;
    double full_scale = 0;
    Color plain = 0;
    Color gradient = 0;
};

// Series 0 then series 1: sent first unless the order says received first.
std::array<GraphSeries, 2> BuildSeries(const GraphInput& input);

// The value shown at position i (0 the oldest, 19 the newest).
double SampleAt(const GraphSeries& series, const sampling::RateHistory& rates, int i);

// The sample as a fraction of its full scale. A full scale of 0 or below (only a hand-edited
// settings file can give one) draws the series as if every sample were 0.
double ScaleFraction(double value, double full_scale);
// factor * value / full_scale, in that order, under the same rule.
double ScaledBy(double factor, double value, double full_scale);

// trunc((1 - v / fs) * H): 0 bps on the bottom edge, the full scale at the top.
int SampleY(double value, double full_scale, int height);

// The colour of the sample at position i: the gradient colour for the oldest, 5 percent closer
// to the plain colour with each newer one.
Color SampleColor(const GraphSeries& series, int i);

}  // namespace graph
