// The graph styles, numbered as the style menu's items and the settings file hold them.
#pragma once

namespace graph {

inline constexpr int kModeLine = 0;
inline constexpr int kModeStep = 1;
inline constexpr int kModeBar = 2;
inline constexpr int kModeWaveform = 3;
inline constexpr int kModeSignal = 4;
inline constexpr int kModeDots = 5;
inline constexpr int kModeStar = 6;

// The width every sample gets a whole number of pixels of, or 0 for styles without one.
constexpr int EqualWidthDivisor(int graph_mode) {
    switch (graph_mode) {
        case kModeLine:
            return 19;
        case kModeStep:
            return 20;
        case kModeBar:
            return 40;
        default:
            return 0;
    }
}

}  // namespace graph
