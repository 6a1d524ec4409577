// The live 16x16 picture of the tray icon, built from scratch from the traffic state: a bar graph
// of the eight newest samples, two signal lamps, or the rate text in a 3x7 font; in colour or as a
// black-and-white mask pair. Plain data in, plain data out: the hand-over to the desktop is
// elsewhere.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "base/color.h"
#include "sampling/rate_history.h"

namespace tray {

inline constexpr int kTraySize = 16;
inline constexpr int kTrayPixelBytes = kTraySize * kTraySize * 3;
inline constexpr int kTrayMaskBytes = kTraySize * kTraySize / 8;

// 16 rows of 16 pixels, blue-green-red, row 0 at the top: pixel (x, y) at (y * 16 + x) * 3.
using TrayPixels = std::array<std::uint8_t, kTrayPixelBytes>;
// One bit a pixel, 2 bytes a row (columns 0..7, then 8..15), the top bit the leftmost column.
using TrayMask = std::array<std::uint8_t, kTrayMaskBytes>;

// The transparency mask of the black-and-white icon: all zero, opaque everywhere.
inline constexpr TrayMask TrayAndMask{};

// The picture's colours are 0x00BBGGRR; the top byte is ignored.
using base::Color;
using base::kBlack;
using base::kWhite;
using base::kYellow;

// Writes c into the pixel at (x, y) without clipping: x of 16 or more runs into the next row.
// A pixel whose bytes would lie outside the picture is skipped.
void PutTrayPixel(TrayPixels& pixels, int x, int y, Color c);
void FillTrayPixels(TrayPixels& pixels, Color c);
// The colour at byte offset (y * 16 + x) * 3, for 0 <= x, y < 16.
Color TrayPixelAt(const TrayPixels& pixels, int x, int y);

// Glyph g of the digit font with its top left corner at (x, y); set bits get c, clear bits
// leave the pixel as it is. A glyph number outside the font draws nothing.
void DrawTrayGlyph(TrayPixels& pixels, int g, int x, int y, Color c);

// Everything the picture is drawn from, as the window holds it at the moment of drawing.
struct TrayPictureInput {
    sampling::RateHistory history;
    double sent_full_scale = 10000000.0;  // bits per second at the top of a bar
    double rcvd_full_scale = 10000000.0;
    Color color0 = base::kDefaultBackground;
    Color color1 = base::kDefaultSent;
    Color color2 = base::kDefaultReceived;
    bool sent_first = true;  // the sent direction is series 0
    int graph_mode = 2;
    bool disp_graph = true;        // the window's graph is switched on
    bool mono = false;             // black and white
    bool two_lines = false;        // the rate text puts the two values on two lines
    std::string rate_text;         // the caption of the rate label, UTF-8
    Color font_color = 0x000000;   // the rate label's font colour
    Color button_face = 0xF0F0F0;  // the desktop's button face colour
};

// One direction as the picture shows it.
struct TraySeries {
    const std::array<double, sampling::kHistorySize>* ring;
    double full_scale;
    Color color;
};
struct TraySeriesPair {
    TraySeries series[2];
};
TraySeriesPair TraySeriesInOrder(const TrayPictureInput& in);

// The picture kind number: the graph mode, plus 100 with the graph hidden, plus 100 in black and
// white.
int TrayPictureKindNumber(int graph_mode, bool disp_graph, bool mono);
enum class TrayPictureKind { Bar, Signal, Text };
TrayPictureKind TrayPictureKindOf(int kind_number);

// Row of the top pixel of a bar: trunc((1 - v / fs) * 16), limited to 0..16 (16: no bar).
// A full scale of 0 or below (or not a number) has no sensible ratio: any positive sample then
// fills the column, as a sample above any full scale would, and the rest draws nothing.
int TrayBarTop(double v, double full_scale);

// The three pictures, each over the background the picture asks for.
void DrawTrayBars(TrayPixels& pixels, const TraySeriesPair& series, int history_pos);
void DrawTraySignal(TrayPixels& pixels, const TraySeriesPair& series, int history_pos,
                    Color button_face);
void DrawTrayText(TrayPixels& pixels, const std::string& rate_text, bool two_lines,
                  Color font_color, Color button_face);

// The black-and-white picture: every pixel of the font colour clears its bit, all others stay 1.
// With the all-zero AND mask a clear bit shows black and a set bit white.
TrayMask TrayXorMask(const TrayPixels& pixels, Color font_color);

struct TrayPicture {
    bool mono = false;
    TrayPixels pixels{};  // the colour picture (drawn in both modes)
    TrayMask xor_mask{};  // the black-and-white picture, only when mono

    // Two pictures are the same when they would show the same icon.
    bool operator==(const TrayPicture& other) const {
        if (mono != other.mono) return false;
        return mono ? xor_mask == other.xor_mask : pixels == other.pixels;
    }
};

// The whole picture of one redraw of the tray icon.
TrayPicture BuildTrayPicture(const TrayPictureInput& in);

}  // namespace tray
