#include "tray/tray_picture.h"

#include <cmath>
#include <cstddef>

#include "tray/tray_tables.h"

namespace tray {

namespace {

// history_pos is 0..19 whenever the sampling tick keeps it; a stray value still names a slot.
int NormalizedSlot(int pos) {
    return ((pos % sampling::kHistorySize) + sampling::kHistorySize) % sampling::kHistorySize;
}

// Positions wider than int keep the offset arithmetic free of overflow for absurd texts.
std::int64_t PixelOffset(int x, int y) {
    return (static_cast<std::int64_t>(y) * kTraySize + x) * 3;
}

void DrawLampBitmap(TrayPixels& pixels, const LampBitmap& bitmap, int left, Color c) {
    for (int r = 0; r < 8; ++r)
        for (int n = 0; n < 8; ++n)
            if (bitmap[r] & (0x80 >> n)) PutTrayPixel(pixels, left + n, r + 2, c);
}

template <std::size_t N>
void DrawPixelList(TrayPixels& pixels, const std::array<PixelPos, N>& list, Color c) {
    for (const PixelPos& p : list) {
        if (p.x == -1 && p.y == -1) break;
        PutTrayPixel(pixels, p.x, p.y, c);
    }
}

int GlyphOfUnitLetter(char ch) {
    switch (ch) {
        case 'k':
            return kGlyphKilo;
        case 'M':
            return kGlyphMega;
        case 'G':
            return kGlyphGiga;
        case 'T':
            return kGlyphTera;
        default:
            return -1;
    }
}

}  // namespace

void PutTrayPixel(TrayPixels& pixels, int x, int y, Color c) {
    const std::int64_t offset = PixelOffset(x, y);
    if (offset < 0 || offset + 3 > kTrayPixelBytes) return;
    const auto at = static_cast<std::size_t>(offset);
    pixels[at] = static_cast<std::uint8_t>((c >> 16) & 0xFF);     // blue
    pixels[at + 1] = static_cast<std::uint8_t>((c >> 8) & 0xFF);  // green
    pixels[at + 2] = static_cast<std::uint8_t>(c & 0xFF);         // red
}

void FillTrayPixels(TrayPixels& pixels, Color c) {
    for (int y = 0; y < kTraySize; ++y)
        for (int x = 0; x < kTraySize; ++x) PutTrayPixel(pixels, x, y, c);
}

Color TrayPixelAt(const TrayPixels& pixels, int x, int y) {
    const auto at = static_cast<std::size_t>(PixelOffset(x, y));
    return static_cast<Color>(pixels[at]) << 16 | static_cast<Color>(pixels[at + 1]) << 8 |
           pixels[at + 2];
}

void DrawTrayGlyph(TrayPixels& pixels, int g, int x, int y, Color c) {
    if (g < 0 || g >= kGlyphCount) return;
    const TrayGlyph& glyph = TrayDigitFont[static_cast<std::size_t>(g)];
    for (int col = 0; col < kGlyphWidth; ++col)
        for (int r = 0; r < kGlyphHeight; ++r)
            if (glyph[static_cast<std::size_t>(col)] & (0x40 >> r))
                PutTrayPixel(pixels, x + col, y + r, c);
}

TraySeriesPair TraySeriesInOrder(const TrayPictureInput& in) {
    const TraySeries sent{&in.history.sent, in.sent_full_scale, in.color1};
    const TraySeries rcvd{&in.history.rcvd, in.rcvd_full_scale, in.color2};
    return in.sent_first ? TraySeriesPair{{sent, rcvd}} : TraySeriesPair{{rcvd, sent}};
}

int TrayPictureKindNumber(int graph_mode, bool disp_graph, bool mono) {
    return graph_mode + (disp_graph ? 0 : 100) + (mono ? 100 : 0);
}

TrayPictureKind TrayPictureKindOf(int kind_number) {
    if (kind_number == 2) return TrayPictureKind::Bar;
    if (kind_number == 4) return TrayPictureKind::Signal;
    return TrayPictureKind::Text;
}

int TrayBarTop(double v, double full_scale) {
    if (std::isnan(v)) return kTraySize;
    if (!(full_scale > 0.0)) return v > 0.0 ? 0 : kTraySize;
    const double top = (1.0 - v / full_scale) * kTraySize;
    if (std::isnan(top) || top >= kTraySize) return kTraySize;
    // Every row above the picture would be skipped anyway; truncation toward zero of anything
    // above -1 gives 0 as well.
    if (top <= 0.0) return 0;
    return static_cast<int>(top);
}

void DrawTrayBars(TrayPixels& pixels, const TraySeriesPair& series, int history_pos) {
    for (int s = 0; s < 2; ++s) {
        const TraySeries& one = series.series[s];
        for (int j = 0; j < 8; ++j) {
            const int slot = NormalizedSlot(history_pos + 13 + j);
            const double v = (*one.ring)[static_cast<std::size_t>(slot)];
            const int x = 2 * j + s;
            for (int y = TrayBarTop(v, one.full_scale); y < kTraySize; ++y)
                PutTrayPixel(pixels, x, y, one.color);
        }
    }
}

void DrawTraySignal(TrayPixels& pixels, const TraySeriesPair& series, int history_pos,
                    Color button_face) {
    FillTrayPixels(pixels, button_face);
    for (int m = 0; m < 2; ++m) DrawLampBitmap(pixels, LampOutline, 8 * m, kBlack);
    for (int s = 0; s < 2; ++s) {
        const TraySeries& one = series.series[s];
        if ((*one.ring)[static_cast<std::size_t>(NormalizedSlot(history_pos))] > 0.0)
            DrawLampBitmap(pixels, LampFill, 8 * s, one.color);
    }
    PutTrayPixel(pixels, 3, 4, kWhite);
    PutTrayPixel(pixels, 11, 4, kWhite);
    DrawPixelList(pixels, PanelBlackPixels, kBlack);
    DrawPixelList(pixels, PanelYellowPixels, kYellow);
}

void DrawTrayText(TrayPixels& pixels, const std::string& rate_text, bool two_lines,
                  Color font_color, Color button_face) {
    FillTrayPixels(pixels, button_face);
    // The rate text is ASCII; any byte of another character draws nothing, like a blank.
    int x = 0;
    int y = 0;
    for (std::size_t i = 0; i < rate_text.size(); ++i) {
        const char ch = rate_text[i];
        if (ch >= '0' && ch <= '9') {
            DrawTrayGlyph(pixels, ch - '0', x, y, font_color);
            x += 4;
        } else if (ch == '-') {
            DrawTrayGlyph(pixels, kGlyphMinus, x, y, font_color);
            x += 4;
        } else if (ch == '.') {
            PutTrayPixel(pixels, x, y + 7, font_color);
            x += 1;
        } else if (const int unit = GlyphOfUnitLetter(ch); unit >= 0) {
            DrawTrayGlyph(pixels, unit, x, y, font_color);
        } else if (ch == 'b') {
            // Pass over "bps / " or "bps " and the line break; the second value goes below.
            i += two_lines ? 4 : 5;
            x = 0;
            y = 8;
        }
    }
}

TrayMask TrayXorMask(const TrayPixels& pixels, Color font_color) {
    TrayMask mask;
    mask.fill(0xFF);
    const Color ink = font_color & 0xFFFFFF;
    for (int y = 0; y < kTraySize; ++y)
        for (int x = 0; x < kTraySize; ++x)
            if (TrayPixelAt(pixels, x, y) == ink)
                mask[static_cast<std::size_t>(2 * y + x / 8)] &=
                    static_cast<std::uint8_t>(~(1u << (7 - x % 8)));
    return mask;
}

TrayPicture BuildTrayPicture(const TrayPictureInput& in) {
    const TraySeriesPair series = TraySeriesInOrder(in);
    TrayPicture picture;
    picture.mono = in.mono;
    FillTrayPixels(picture.pixels, in.color0);
    switch (TrayPictureKindOf(TrayPictureKindNumber(in.graph_mode, in.disp_graph, in.mono))) {
        case TrayPictureKind::Bar:
            DrawTrayBars(picture.pixels, series, in.history.history_pos);
            break;
        case TrayPictureKind::Signal:
            DrawTraySignal(picture.pixels, series, in.history.history_pos, in.button_face);
            break;
        case TrayPictureKind::Text:
            DrawTrayText(picture.pixels, in.rate_text, in.two_lines, in.font_color, in.button_face);
            break;
    }
    if (in.mono) picture.xor_mask = TrayXorMask(picture.pixels, in.font_color);
    return picture;
}

}  // namespace tray
