// The signal style: one lamp per series, lit by the newest sample.
#include <algorithm>
#include <cmath>

#include "graph/coords.h"
#include "graph/styles.h"

namespace graph {

int SignalLevel(double newest, double full_scale) {
    if (!(newest > 0)) return 0;
    const double q = ScaledBy(50, newest, full_scale);
    // Up to half strength in proportion to the rate, full strength at the full scale.
    if (q >= 50) return 100;
    return static_cast<int>(q);
}

void DrawSignalStyle(const StyleContext& context) {
    Canvas& canvas = context.canvas;
    const GraphInput& input = context.input;
    const int width = input.width;
    const int height = input.height;
    const int r = std::min(width / 2 - 2, height - 2);
    for (int s = 0; s < 2; ++s) {
        const GraphSeries& series = context.series[static_cast<std::size_t>(s)];
        const double newest = (*series.ring)[static_cast<std::size_t>(input.rates.history_pos)];
        const int level = SignalLevel(newest, series.full_scale);
        const Color unlit =
            input.gradient ? series.gradient : DarkenedBackground(input.colors.color0);
        const Color lamp = BlendColor(series.plain, unlit, level);
        const int cx = width * (2 * s + 1) / 4;
        const int cy = height / 2;
        // Ten shrinking discs, each paler and nearer the upper left: a lit sphere.
        for (int k = 10; k >= 1; --k) {
            const Color disc = BlendColor(lamp, kWhite, 8 * k + 20);
            canvas.SetBrushColor(disc);
            canvas.SetPenColor(disc);
            const int e = r * k / 20;
            const double d = (1 - 0.1 * k) * r * 0.125;
            canvas.Ellipse(TruncCoord(cx - e - d), TruncCoord(cy - e - d), TruncCoord(cx + e - d),
                           TruncCoord(cy + e - d));
        }
    }
}

}  // namespace graph
