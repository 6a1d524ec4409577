#include "graph/color.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "graph/graph_mode.h"

namespace graph {

Color BlendColor(Color a, Color b, int p) {
    p = std::clamp(p, 0, 100);
    static constexpr std::array<std::uint32_t, 3> kMasks{0x0000FF, 0x00FF00, 0xFF0000};
    Color result = 0;
    for (const std::uint32_t mask : kMasks) {
        // Channels stay in place; the largest sum, 0xFF0000 * 100, still fits 32 bits.
        const std::uint32_t sum = (b & mask) * static_cast<std::uint32_t>(100 - p) +
                                  (a & mask) * static_cast<std::uint32_t>(p);
        // Rounding the product to single precision lands exact hundredths on their integer,
        // so a channel is never one step too dark.
        const float scaled = static_cast<float>(static_cast<double>(sum) * 0.01);
        result |= static_cast<std::uint32_t>(scaled) & mask;
    }
    return result;
}

Color DarkenedBackground(Color background) { return BlendColor(background, kBlack, 80); }

GraphColors ResetGradientColors(const GraphColors& colors, int graph_mode) {
    GraphColors result = colors;
    if (graph_mode == kModeSignal) {
        result.color5 = DarkenedBackground(colors.color0);
        result.color4 = result.color5;
    } else {
        result.color5 = colors.color2;
        result.color4 = colors.color1;
    }
    result.color3 = colors.color0;
    return result;
}

}  // namespace graph
