// The fixed shapes of the 16x16 tray picture: the lamp bitmaps, the lamp panel and the 3x7 digits.
#pragma once

#include <array>
#include <cstdint>

namespace tray {

// 8x8 one-bit pictures, one byte a row from the top, bit 7 the leftmost column.
using LampBitmap = std::array<std::uint8_t, 8>;
inline constexpr LampBitmap LampOutline = {0x3C, 0x42, 0x81, 0x81, 0x81, 0x81, 0x42, 0x3C};
inline constexpr LampBitmap LampFill = {0x00, 0x3C, 0x7E, 0x7E, 0x7E, 0x7E, 0x3C, 0x00};

// A pixel position of a point list; each list ends with (-1, -1).
struct PixelPos {
    std::int32_t x;
    std::int32_t y;
};

// The black strip across rows 11..14 that holds the three lights: 42 positions and the end mark.
extern const std::array<PixelPos, 43> PanelBlackPixels;
// The three yellow 2x2 lights in the strip: 12 positions and the end mark.
extern const std::array<PixelPos, 13> PanelYellowPixels;

// 3 columns a glyph, one byte a column from the left; bit 6 the top row, bit 0 the bottom row.
inline constexpr int kGlyphWidth = 3;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphCount = 15;
using TrayGlyph = std::array<std::uint8_t, kGlyphWidth>;
inline constexpr std::array<TrayGlyph, kGlyphCount> TrayDigitFont = {{
    {0x7F, 0x41, 0x7F},  // 0
    {0x00, 0x7F, 0x00},  // 1
    {0x4F, 0x49, 0x79},  // 2
    {0x49, 0x49, 0x7F},  // 3
    {0x78, 0x08, 0x7F},  // 4
    {0x78, 0x49, 0x4F},  // 5
    {0x7F, 0x49, 0x4F},  // 6
    {0x40, 0x40, 0x7F},  // 7
    {0x7F, 0x49, 0x7F},  // 8
    {0x79, 0x49, 0x7F},  // 9
    {0x08, 0x08, 0x08},  // -
    {0x1F, 0x04, 0x0B},  // k
    {0x1F, 0x08, 0x1F},  // M
    {0x1E, 0x11, 0x17},  // G
    {0x10, 0x1F, 0x11},  // T
}};
inline constexpr int kGlyphMinus = 10;
inline constexpr int kGlyphKilo = 11;
inline constexpr int kGlyphMega = 12;
inline constexpr int kGlyphGiga = 13;
inline constexpr int kGlyphTera = 14;

}  // namespace tray
