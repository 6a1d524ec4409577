#include "sampling/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace sampling {
namespace {

struct Case {
    double value;
    const char* text;
};

class FormatAmountTest : public testing::TestWithParam<Case> {};
TEST_P(FormatAmountTest, WritesThreeDigitsAndPrefix) {
    EXPECT_EQ(FormatAmount(GetParam().value), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Table, FormatAmountTest,
                         testing::Values(Case{0, "0.00 "}, Case{0.5, "0.50 "}, Case{999.99, "999 "},
                                         Case{1000, "1.00 k"}, Case{1234.5, "1.23 k"},
                                         Case{9999, "9.99 k"}, Case{12345, "12.3 k"},
                                         Case{100000, "100 k"}, Case{999999, "999 k"},
                                         Case{4294967295.0, "4.29 G"}, Case{123456789, "123 M"},
                                         Case{4567890, "4.56 M"}, Case{10000, "10.0 k"},
                                         Case{2.5e12, "2.50 T"}));

class FormatDigitsTest : public testing::TestWithParam<Case> {};
TEST_P(FormatDigitsTest, CutsToHundredths) {
    EXPECT_EQ(FormatDigits(GetParam().value), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Table, FormatDigitsTest,
                         testing::Values(Case{9.999, "9.99"}, Case{56, "56.0"},
                                         Case{99.99, "100.0"}, Case{123.9, "123"}, Case{0, "0.00"},
                                         Case{10, "10.0"}));

class FormatScaleLabelTest : public testing::TestWithParam<Case> {};
TEST_P(FormatScaleLabelTest, IsFourCharactersRightAligned) {
    const std::string text = FormatScaleLabel(GetParam().value);
    EXPECT_EQ(text, GetParam().text);
    EXPECT_EQ(text.size(), 4u);
}
INSTANTIATE_TEST_SUITE_P(
    Table, FormatScaleLabelTest,
    testing::Values(Case{56000, " 56k"}, Case{64000, " 64k"}, Case{128000, "128k"},
                    Case{256000, "256k"}, Case{512000, "512k"}, Case{1500000, "1.5M"},
                    Case{10000000, " 10M"}, Case{100000000, "100M"}, Case{1000000000, "  1G"},
                    Case{100, "100 "}, Case{500, "500 "}, Case{5000, "  5k"}, Case{50000, " 50k"},
                    Case{5000000, "  5M"}, Case{12345, "345k"}, Case{1e15, "000T"}));

// Hundredths that end in 5 are ties for the tenth: every one of them rounds up, whichever way the
// binary product of the scaled value happens to fall.
INSTANTIATE_TEST_SUITE_P(TiesOfTheTenth, FormatAmountTest,
                         testing::Values(Case{10250, "10.3 k"}, Case{10350, "10.4 k"},
                                         Case{10450, "10.5 k"}, Case{10550, "10.6 k"},
                                         Case{99950, "100.0 k"}, Case{15050, "15.1 k"},
                                         Case{10249, "10.2 k"}, Case{10.25, "10.3 "},
                                         Case{98.65, "98.7 "}, Case{12.345e6, "12.3 M"}));

TEST(FormatDigits, EveryTieOfTheTenthRoundsUp) {
    int ties = 0;
    for (int t = 1005; t < 10000; t += 10) {
        const double y = t / 100.0;
        if (std::trunc(y * 100) != t) continue;  // the product fell below: not a tie after the cut
        const int tenths = (t + 5) / 10;
        const std::string expected =
            std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
        EXPECT_EQ(FormatDigits(y), expected) << "t = " << t;
        ++ties;
    }
    EXPECT_GT(ties, 800);
}

INSTANTIATE_TEST_SUITE_P(NegativeZero, FormatDigitsTest,
                         testing::Values(Case{-0.0, "0.00"}, Case{-0.001, "0.00"},
                                         Case{-0.0099, "0.00"}, Case{-0.01, "-0.01"}));

TEST(FormatAmount, NegativeRatesPassUnscaled) {
    // A negative value takes the first row; it keeps its sign rather than crashing or wrapping.
    EXPECT_EQ(FormatAmount(-5), "-5.00 ");
}

}  // namespace
}  // namespace sampling
