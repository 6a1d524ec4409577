#include "tray/program_icon.h"

#include <cstddef>

namespace tray {

namespace {

constexpr std::uint32_t kClear = 0x00000000;
constexpr std::uint32_t kFrame = 0xFF004040;       // dark teal
constexpr std::uint32_t kBackground = 0xFF008080;  // the graph's default background
constexpr std::uint32_t kSent = 0xFF000000;        // default sent colour
constexpr std::uint32_t kRcvd = 0xFFFFFF00;        // default received colour

constexpr int kBarBottom = 13;  // last row of every bar
constexpr std::array<int, 6> kSentHeights = {3, 6, 4, 9, 7, 11};
constexpr std::array<int, 6> kRcvdHeights = {5, 4, 8, 6, 10, 9};

bool IsCorner(int x, int y) {
    const int dx = x < 8 ? x : 15 - x;
    const int dy = y < 8 ? y : 15 - y;
    return dx + dy < 2;
}

bool IsFrame(int x, int y) {
    const int dx = x < 8 ? x : 15 - x;
    const int dy = y < 8 ? y : 15 - y;
    return dx == 0 || dy == 0 || dx + dy == 2;
}

}  // namespace

ProgramIconPixels ProgramIconArgb() {
    ProgramIconPixels pixels{};
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[static_cast<std::size_t>(y * 16 + x)] = IsCorner(x, y)  ? kClear
                                                           : IsFrame(x, y) ? kFrame
                                                                           : kBackground;
    // Six bar pairs over columns 2..13, sent on the left of each pair.
    for (std::size_t j = 0; j < kSentHeights.size(); ++j) {
        const int x = 2 + 2 * static_cast<int>(j);
        for (int y = kBarBottom - kSentHeights[j] + 1; y <= kBarBottom; ++y)
            pixels[static_cast<std::size_t>(y * 16 + x)] = kSent;
        for (int y = kBarBottom - kRcvdHeights[j] + 1; y <= kBarBottom; ++y)
            pixels[static_cast<std::size_t>(y * 16 + x + 1)] = kRcvd;
    }
    return pixels;
}

}  // namespace tray
