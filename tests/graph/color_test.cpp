#include "graph/color.h"

#include <gtest/gtest.h>

#include "graph/graph_mode.h"

namespace graph {
namespace {

struct BlendCase {
    Color a;
    Color b;
    int p;
    Color expected;
};

class BlendColorTest : public testing::TestWithParam<BlendCase> {};

TEST_P(BlendColorTest, MixesEachChannelRoundingDown) {
    const BlendCase& c = GetParam();
    EXPECT_EQ(BlendColor(c.a, c.b, c.p), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BlendColorTest,
    testing::Values(
        // The ends give the colours themselves, white included (no channel one step short).
        BlendCase{0xFFFFFF, 0x000000, 100, 0xFFFFFF}, BlendCase{0x000000, 0xFFFFFF, 0, 0xFFFFFF},
        BlendCase{0x123456, 0xFEDCBA, 100, 0x123456}, BlendCase{0x123456, 0xFEDCBA, 0, 0xFEDCBA},
        // 255 * 50 / 100 = 127.5 is cut to 127 in both channels.
        BlendCase{0x0000FF, 0x00FF00, 50, 0x007F7F},
        // Default background darkened by a fifth: 128 * 80 / 100 = 102.4 -> 102.
        BlendCase{0x808000, 0x000000, 80, 0x666600},
        // R (186*67 + 86*33) / 100 = 153, G (220*67 + 52*33) / 100 = 164.56,
        // B (254*67 + 18*33) / 100 = 176.12.
        BlendCase{0x123456, 0xFEDCBA, 33, 0xB0A499},
        // 255 * 95 / 100 = 242.25 in the blue channel alone.
        BlendCase{0xFF0000, 0x000000, 95, 0xF20000},
        // The top byte of the inputs never reaches the result.
        BlendCase{0xFF000000, 0xFF000000, 40, 0x000000}));

TEST(ResetGradientColorsTest, MakesGradientsPlainOutsideTheSignalStyle) {
    const GraphColors colors{0x112233, 0x445566, 0x778899, 0xAAAAAA, 0xBBBBBB, 0xCCCCCC};
    for (int mode : {kModeLine, kModeStep, kModeBar, kModeWaveform, kModeDots, kModeStar}) {
        const GraphColors reset = ResetGradientColors(colors, mode);
        EXPECT_EQ(reset.color3, colors.color0) << mode;
        EXPECT_EQ(reset.color4, colors.color1) << mode;
        EXPECT_EQ(reset.color5, colors.color2) << mode;
        EXPECT_EQ(reset.color0, colors.color0);
        EXPECT_EQ(reset.color1, colors.color1);
        EXPECT_EQ(reset.color2, colors.color2);
    }
}

TEST(ResetGradientColorsTest, SignalStyleGetsTheUnlitLampForBothSeries) {
    const GraphColors colors{0x808000, 0x000000, 0x00FFFF, 0x123456, 0x123456, 0x123456};
    const GraphColors reset = ResetGradientColors(colors, kModeSignal);
    EXPECT_EQ(reset.color4, 0x666600u);
    EXPECT_EQ(reset.color5, 0x666600u);
    EXPECT_EQ(reset.color3, 0x808000u);
    EXPECT_EQ(reset.color1, 0x000000u);
    EXPECT_EQ(reset.color2, 0x00FFFFu);
}

}  // namespace
}  // namespace graph
