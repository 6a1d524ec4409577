#include "tray/tray_picture.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "sampling/texts.h"
#include "support/tray_art.h"

namespace {

using testsupport::Art;
using testsupport::Replace;
using tray::Color;
using tray::TrayPictureInput;
using tray::TrayPixels;

constexpr Color kFace = 0xC8D0D4;      // button face
constexpr Color kBack = 0x808000;      // color0
constexpr Color kSentRed = 0x0000FF;   // color1
constexpr Color kRcvdBlue = 0xFF0000;  // color2
constexpr Color kInk = 0x102030;       // rate text

TrayPictureInput Input(int graph_mode) {
    TrayPictureInput in;
    in.graph_mode = graph_mode;
    in.color0 = kBack;
    in.color1 = kSentRed;
    in.color2 = kRcvdBlue;
    in.font_color = kInk;
    in.button_face = kFace;
    in.history.history_pos = 5;
    return in;
}

const testsupport::Legend kLegend = {{kFace, '.'},         {tray::kBlack, 'K'}, {tray::kWhite, 'W'},
                                     {tray::kYellow, 'Y'}, {kSentRed, 's'},     {kRcvdBlue, 'r'},
                                     {kBack, '_'},         {kInk, 'X'}};

// ---- pixel rules ----------------------------------------------------------------------------

TEST(TrayPixelWrite, StoresBlueGreenRedAndIgnoresTheTopByte) {
    TrayPixels pixels{};
    tray::PutTrayPixel(pixels, 5, 2, 0xAB112233);
    const std::size_t at = (2 * 16 + 5) * 3;
    EXPECT_EQ(pixels[at], 0x11);
    EXPECT_EQ(pixels[at + 1], 0x22);
    EXPECT_EQ(pixels[at + 2], 0x33);
    EXPECT_EQ(tray::TrayPixelAt(pixels, 5, 2), 0x112233u);
}

struct WriteCase {
    int x, y;
    int landed_x, landed_y;  // -1: skipped
};

class TrayPixelWriteCase : public testing::TestWithParam<WriteCase> {};

TEST_P(TrayPixelWriteCase, RunsOnWithoutClippingAndSkipsOutside) {
    const WriteCase c = GetParam();
    TrayPixels pixels{};
    tray::PutTrayPixel(pixels, c.x, c.y, 0x010203);
    int written = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (tray::TrayPixelAt(pixels, x, y) != 0) {
                ++written;
                EXPECT_EQ(x, c.landed_x);
                EXPECT_EQ(y, c.landed_y);
            }
    EXPECT_EQ(written, c.landed_x < 0 ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Positions, TrayPixelWriteCase,
                         testing::Values(WriteCase{0, 0, 0, 0}, WriteCase{15, 15, 15, 15},
                                         WriteCase{16, 0, 0, 1},     // next row
                                         WriteCase{17, 3, 1, 4},     // next row
                                         WriteCase{-1, 1, 15, 0},    // previous row
                                         WriteCase{16, 15, -1, -1},  // past the end
                                         WriteCase{0, 16, -1, -1}, WriteCase{-1, 0, -1, -1},
                                         WriteCase{3, -2, -1, -1},
                                         WriteCase{2000000000, 2000000000, -1, -1}));

TEST(TrayGlyph, SetBitsTakeTheColourAndClearBitsKeepThePixel) {
    TrayPixels pixels{};
    tray::FillTrayPixels(pixels, kFace);
    tray::DrawTrayGlyph(pixels, 4, 1, 2, kInk);  // "4": 0x78 0x08 0x7F
    const std::vector<std::string> expected = {
        "................", "................", ".X.X............", ".X.X............",
        ".X.X............", ".XXX............", "...X............", "...X............",
        "...X............", "................", "................", "................",
        "................", "................", "................", "................"};
    EXPECT_EQ(Art(pixels, kLegend), expected);
}

TEST(TrayGlyph, NumbersOutsideTheFontDrawNothing) {
    TrayPixels pixels{};
    tray::FillTrayPixels(pixels, kFace);
    const TrayPixels before = pixels;
    tray::DrawTrayGlyph(pixels, 15, 0, 0, kInk);
    tray::DrawTrayGlyph(pixels, -1, 0, 0, kInk);
    EXPECT_EQ(pixels, before);
}

// ---- picture kind ---------------------------------------------------------------------------

struct KindCase {
    int mode;
    bool disp_graph, mono;
    tray::TrayPictureKind kind;
};
class TrayKind : public testing::TestWithParam<KindCase> {};

TEST_P(TrayKind, OnlyBarAndSignalInColourWithTheGraphShown) {
    const KindCase c = GetParam();
    EXPECT_EQ(tray::TrayPictureKindOf(tray::TrayPictureKindNumber(c.mode, c.disp_graph, c.mono)),
              c.kind);
}

using K = tray::TrayPictureKind;
INSTANTIATE_TEST_SUITE_P(
    Modes, TrayKind,
    testing::Values(KindCase{2, true, false, K::Bar}, KindCase{4, true, false, K::Signal},
                    KindCase{0, true, false, K::Text}, KindCase{1, true, false, K::Text},
                    KindCase{3, true, false, K::Text}, KindCase{5, true, false, K::Text},
                    KindCase{6, true, false, K::Text}, KindCase{2, false, false, K::Text},
                    KindCase{4, false, false, K::Text}, KindCase{2, true, true, K::Text},
                    KindCase{4, true, true, K::Text}, KindCase{2, false, true, K::Text}));

// ---- bar picture ----------------------------------------------------------------------------

// Every pixel color0 except those of `column` from row `top` on, which must be `color`.
void ExpectOneBar(const TrayPixels& pixels, int column, int top, Color color) {
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Color want = x == column && y >= top ? color : kBack;
            EXPECT_EQ(tray::TrayPixelAt(pixels, x, y), want) << "at " << x << "," << y;
        }
}

struct BarCase {
    double sample;
    int top;  // 16: nothing drawn
};
class TrayBarNewestSent : public testing::TestWithParam<BarCase> {};

TEST_P(TrayBarNewestSent, StandsInColumn14FromItsTop) {
    TrayPictureInput in = Input(2);
    in.sent_full_scale = 56000;
    in.history.sent[5] = GetParam().sample;  // history_pos 5: the newest
    ExpectOneBar(tray::BuildTrayPicture(in).pixels, 14, GetParam().top, kSentRed);
}

INSTANTIATE_TEST_SUITE_P(Samples, TrayBarNewestSent,
                         testing::Values(BarCase{28000, 8}, BarCase{100000, 0}, BarCase{56000, 0},
                                         BarCase{1, 15}, BarCase{3500, 15}, BarCase{3501, 14},
                                         BarCase{0, 16}, BarCase{-5000, 16}));

TEST(TrayBar, EverySampleZeroGivesAnAllBackgroundIcon) {
    TrayPictureInput in = Input(2);
    const TrayPixels pixels = tray::BuildTrayPicture(in).pixels;
    EXPECT_EQ(Art(pixels, kLegend), std::vector<std::string>(16, std::string(16, '_')));
}

TEST(TrayBar, TheEightNewestStandOldestLeftInPairsSeriesZeroFirst) {
    TrayPictureInput in = Input(2);
    in.history.history_pos = 3;  // the eight newest are slots 16..19, 0..3
    in.sent_full_scale = 16;
    in.rcvd_full_scale = 32;
    const int slots[8] = {16, 17, 18, 19, 0, 1, 2, 3};
    for (int j = 0; j < 8; ++j) {
        in.history.sent[slots[j]] = j + 1;        // j + 1 rows
        in.history.rcvd[slots[j]] = 2 * (8 - j);  // 8 - j rows
    }
    in.history.sent[15] = 16;  // the ninth newest is not shown
    in.history.rcvd[4] = 32;   // nor the oldest
    const std::vector<std::string> expected = {
        "________________", "________________", "________________", "________________",
        "________________", "________________", "________________", "________________",
        "_r____________s_", "_r_r________s_s_", "_r_r_r____s_s_s_", "_r_r_r_rs_s_s_s_",
        "_r_r_rsrsrs_s_s_", "_r_rsrsrsrsrs_s_", "_rsrsrsrsrsrsrs_", "srsrsrsrsrsrsrsr"};
    EXPECT_EQ(Art(tray::BuildTrayPicture(in).pixels, kLegend), expected);
}

TEST(TrayBar, ReceivedFirstPutsTheSentBarOnTheRightOfItsPair) {
    TrayPictureInput in = Input(2);
    in.sent_first = false;
    in.sent_full_scale = 56000;
    in.history.sent[5] = 28000;
    ExpectOneBar(tray::BuildTrayPicture(in).pixels, 15, 8, kSentRed);
}

// A zero full scale (a hand-edited settings file) never divides: traffic fills the column,
// silence draws nothing.
TEST(TrayBar, ZeroOrNegativeFullScaleFillsForTrafficAndStaysEmptyOtherwise) {
    for (double fs : {0.0, -56000.0}) {
        TrayPictureInput in = Input(2);
        in.rcvd_full_scale = fs;
        in.history.rcvd[5] = 1;
        ExpectOneBar(tray::BuildTrayPicture(in).pixels, 15, 0, kRcvdBlue);
        in.history.rcvd[5] = 0;
        ExpectOneBar(tray::BuildTrayPicture(in).pixels, 15, 16, kRcvdBlue);
    }
}

// ---- signal picture -------------------------------------------------------------------------

const std::vector<std::string> kSignalArt = {
    "................", "................", "..KKKK....KKKK..", ".K0000K..K1111K.",
    "K00W000KK11W111K", "K000000KK111111K", "K000000KK111111K", "K000000KK111111K",
    ".K0000K..K1111K.", "..KKKK....KKKK..", "................", "..KKKKKKKKKKKKK.",
    "..KKYYKKYYKKYYKK", "..KKYYKKYYKKYYKK", "..KKKKKKKKKKKKK.", "................"};

struct SignalCase {
    bool sent_first;
    double sent, rcvd;  // newest samples
    char lamp0, lamp1;  // what series 0 and 1 fill their lamps with
};
class TraySignal : public testing::TestWithParam<SignalCase> {};

TEST_P(TraySignal, MatchesThePicturePixelForPixel) {
    const SignalCase c = GetParam();
    TrayPictureInput in = Input(4);
    in.sent_first = c.sent_first;
    in.history.sent[5] = c.sent;
    in.history.rcvd[5] = c.rcvd;
    in.history.sent[4] = 1e9;  // older samples do not light a lamp
    in.history.rcvd[4] = 1e9;
    const auto expected = Replace(Replace(kSignalArt, '0', c.lamp0), '1', c.lamp1);
    EXPECT_EQ(Art(tray::BuildTrayPicture(in).pixels, kLegend), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lamps, TraySignal,
    testing::Values(SignalCase{true, 1, 1e12, 's', 'r'}, SignalCase{true, 0, 0, '.', '.'},
                    SignalCase{true, 0, 0.001, '.', 'r'}, SignalCase{true, 500, -3, 's', '.'},
                    SignalCase{false, 500, 0, '.', 's'}, SignalCase{false, 1, 2, 'r', 's'}));

// ---- text picture ---------------------------------------------------------------------------

std::set<std::pair<int, int>> InkPixels(const TrayPixels& pixels) {
    std::set<std::pair<int, int>> ink;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const Color c = tray::TrayPixelAt(pixels, x, y);
            if (c == kInk)
                ink.insert({x, y});
            else
                EXPECT_EQ(c, kFace) << "at " << x << "," << y;
        }
    return ink;
}

TrayPixels TextPicture(const std::string& text, bool two_lines, int mode = 0) {
    TrayPictureInput in = Input(mode);
    in.rate_text = text;
    in.two_lines = two_lines;
    return tray::BuildTrayPicture(in).pixels;
}

TEST(TrayText, PlaceholderDrawsThreeMinusSignsAndAPointOnEachLine) {
    std::set<std::pair<int, int>> expected;
    for (int y : {3, 11})
        for (int x : {0, 1, 2, 4, 5, 6, 9, 10, 11}) expected.insert({x, y});
    expected.insert({8, 7});
    expected.insert({8, 15});
    EXPECT_EQ(InkPixels(TextPicture(sampling::PlaceholderRateText(false, false), false)), expected);
}

TEST(TrayText, TwoLineTextsGiveTheSamePictureAsTheOneLineText) {
    const TrayPixels one_line = TextPicture(sampling::PlaceholderRateText(false, false), false);
    EXPECT_EQ(TextPicture(sampling::PlaceholderRateText(true, false), true), one_line);
    EXPECT_EQ(TextPicture(sampling::PlaceholderRateText(true, true), true), one_line);
    for (const auto& [sent, rcvd] :
         {std::pair{1234.5, 0.0}, std::pair{12345678.0, 999.0}, std::pair{5e12, 1e9}}) {
        EXPECT_EQ(TextPicture(sampling::RateText(sent, rcvd, true, true), true),
                  TextPicture(sampling::RateText(sent, rcvd, true, false), false))
            << sent << " " << rcvd;
    }
}

TEST(TrayText, ValueWithUnitFitsSixteenColumns) {
    // "12.3 k": digits at 0, 4 and 9, point at 8, k at 13..15; "999": no unit letter.
    const std::vector<std::string> expected = {
        ".X..XXX..XXX....", ".X....X....X....", ".X....X....X.X..", ".X..XXX..XXX.X.X",
        ".X..X......X.XX.", ".X..X......X.X.X", ".X..XXX..XXX.X.X", "........X.......",
        "XXX.XXX.XXX.....", "X.X.X.X.X.X.....", "X.X.X.X.X.X.....", "XXX.XXX.XXX.....",
        "..X...X...X.....", "..X...X...X.....", "XXX.XXX.XXX.....", "................"};
    EXPECT_EQ(Art(TextPicture("12.3 kbps / 999 bps ", false), kLegend), expected);
}

TEST(TrayText, FifthCharacterSendsTheUnitOneRowLowerOverTheFirstDigit) {
    // 1, 2, 3, 4 at columns 0, 4, 8, 12; the point at column 16 is (0, 8); the k from column 17
    // lands at columns 1..3 of rows 3..7.
    const std::vector<std::string> expected = {
        ".X..XXX.XXX.X.X.", ".X....X...X.X.X.", ".X....X...X.X.X.", ".X..XXX.XXX.XXX.",
        ".X.XX.....X...X.", ".XX.X.....X...X.", ".X.XXXX.XXX...X.", ".X.X............",
        "XX..............", ".X..............", ".X..............", ".X..............",
        ".X..............", ".X..............", ".X..............", "................"};
    EXPECT_EQ(Art(TextPicture("1234. kbps / 1 bps ", false), kLegend), expected);
}

TEST(TrayText, UnitLettersStandWhereTheyAreMet) {
    for (const auto& [letter, glyph] :
         {std::pair{'k', 11}, std::pair{'M', 12}, std::pair{'G', 13}, std::pair{'T', 14}}) {
        TrayPixels expected{};
        tray::FillTrayPixels(expected, kFace);
        tray::DrawTrayGlyph(expected, 7, 0, 0, kInk);
        tray::DrawTrayGlyph(expected, glyph, 4, 0, kInk);
        EXPECT_EQ(TextPicture(std::string("7 ") + letter + "bps / bps ", false), expected)
            << letter;
    }
}

TEST(TrayText, ReceivedFirstSwapsTheTwoRows) {
    const TrayPixels sent_first = TextPicture(sampling::RateText(1234.5, 56.0, true, false), false);
    const TrayPixels rcvd_first =
        TextPicture(sampling::RateText(1234.5, 56.0, false, false), false);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(tray::TrayPixelAt(sent_first, x, y), tray::TrayPixelAt(rcvd_first, x, y + 8));
            EXPECT_EQ(tray::TrayPixelAt(sent_first, x, y + 8), tray::TrayPixelAt(rcvd_first, x, y));
        }
    EXPECT_NE(sent_first, rcvd_first);
}

TEST(TrayText, OtherModesAndTheHiddenGraphShowTheTextInColour) {
    const TrayPixels text = TextPicture("5.00 bps / 6.00 bps ", false, 0);
    for (int mode : {1, 3, 5, 6}) EXPECT_EQ(TextPicture("5.00 bps / 6.00 bps ", false, mode), text);
    TrayPictureInput in = Input(2);
    in.disp_graph = false;
    in.rate_text = "5.00 bps / 6.00 bps ";
    EXPECT_EQ(tray::BuildTrayPicture(in).pixels, text);
}

// ---- black and white ------------------------------------------------------------------------

TEST(TrayMono, TextPixelsClearTheirBitsWhateverTheMode) {
    for (int mode : {2, 4, 0}) {
        TrayPictureInput in = Input(mode);
        in.mono = true;
        in.rate_text = sampling::PlaceholderRateText(false, false);
        const tray::TrayPicture picture = tray::BuildTrayPicture(in);
        ASSERT_TRUE(picture.mono);
        const auto ink = Replace(Art(picture.pixels, kLegend), 'X', '#');
        EXPECT_EQ(testsupport::MaskArt(picture.xor_mask), ink) << mode;
        EXPECT_EQ(ink[3], "###.###..###....");
    }
}

TEST(TrayMono, FontColourEqualToTheButtonFaceGivesAllBlack) {
    TrayPictureInput in = Input(0);
    in.mono = true;
    in.rate_text = "1.23 kbps / 0.00 bps ";
    in.font_color = 0xFF000000 | kFace;  // the top byte is not part of the colour
    EXPECT_EQ(tray::BuildTrayPicture(in).xor_mask, tray::TrayMask{});
}

TEST(TrayMono, PicturesCompareByWhatTheIconShows) {
    TrayPictureInput in = Input(0);
    in.mono = true;
    in.rate_text = "1.23 kbps / 0.00 bps ";
    const tray::TrayPicture a = tray::BuildTrayPicture(in);
    in.button_face = 0x000001;  // other pixels, same black-and-white picture
    const tray::TrayPicture b = tray::BuildTrayPicture(in);
    EXPECT_NE(a.pixels, b.pixels);
    EXPECT_EQ(a, b);
    in.mono = false;
    EXPECT_NE(tray::BuildTrayPicture(in), b);
}

TEST(TrayAndMaskTable, IsOpaqueEverywhere) {
    for (std::uint8_t byte : tray::TrayAndMask) EXPECT_EQ(byte, 0);
}

}  // namespace
