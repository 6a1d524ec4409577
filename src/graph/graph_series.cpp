#include "graph/graph_series.h"

#include <cmath>

#include "graph/coords.h"

namespace graph {

std::array<GraphSeries, 2> BuildSeries(const GraphInput& input) {
    const GraphSeries sent{&input.rates.sent, input.sent_full_scale, input.colors.color1,
                           input.colors.color4};
    const GraphSeries rcvd{&input.rates.rcvd, input.rcvd_full_scale, input.colors.color2,
                           input.colors.color5};
    if (input.sent_first) return {sent, rcvd};
    return {rcvd, sent};
}

double SampleAt(const GraphSeries& series, const sampling::RateHistory& rates, int i) {
    return (*series.ring)[static_cast<std::size_t>(rates.SlotOf(i))];
}

double ScaleFraction(double value, double full_scale) {
    if (!(full_scale > 0)) return 0;
    return value / full_scale;
}

double ScaledBy(double factor, double value, double full_scale) {
    if (!(full_scale > 0)) return 0;
    return factor * value / full_scale;
}

int SampleY(double value, double full_scale, int height) {
    return TruncCoord((1 - ScaleFraction(value, full_scale)) * height);
}

Color SampleColor(const GraphSeries& series, int i) {
    return BlendColor(series.plain, series.gradient, i * 100 / 20);
}

}  // namespace graph
