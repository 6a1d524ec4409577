#include "sampling/texts.h"

#include <gtest/gtest.h>

namespace sampling {
namespace {

TEST(RateText, OrderAndLineForms) {
    EXPECT_EQ(RateText(1234.5, 0, true, false), "1.23 kbps / 0.00 bps ");
    EXPECT_EQ(RateText(1234.5, 0, false, false), "0.00 bps / 1.23 kbps ");
    EXPECT_EQ(RateText(1234.5, 0, false, true), "0.00 bps \n1.23 kbps ");
    EXPECT_EQ(RateText(0, 0, true, false), "0.00 bps / 0.00 bps ");
}

TEST(RateText, Placeholders) {
    EXPECT_EQ(PlaceholderRateText(false, true), "--.- bps / --.- bps ");
    EXPECT_EQ(PlaceholderRateText(true, true), "--.- bps \n --.- bps ");
    EXPECT_EQ(PlaceholderRateText(true, false), "--.- bps \n--.- bps ");
}

TEST(HintText, ThreeLinesOfTotals) {
    EXPECT_EQ(HintText(123456789, 4567890), "全データ量\n受信： 123 MByte\n送信： 4.56 MByte");
    // Totals above 2^31 stay positive.
    EXPECT_EQ(HintText(4294967295u, 0), "全データ量\n受信： 4.29 GByte\n送信： 0.00 Byte");
}

TEST(TipText, OneLineWithinSixtyFourBytes) {
    const std::string tip = TipText(123456789, 4567890);
    EXPECT_EQ(tip, "全データ量／受信：123 MByte／送信：4.56 MByte");
}

TEST(HardwareAddressText, UpperCaseDashed) {
    const unsigned char mac[] = {0x00, 0xa0, 0xc9, 0x12, 0x34, 0x56};
    EXPECT_EQ(HardwareAddressText(mac, 6), "00-A0-C9-12-34-56");
    EXPECT_EQ(HardwareAddressText(mac, 0), "00");  // length 0 still shows the first byte
    EXPECT_EQ(HardwareAddressText(mac, 1), "00");
}

TEST(UpperCaseAscii, OnlyAsciiLetters) {
    EXPECT_EQ(UpperCaseAscii("00-a0-c9-12-34-5f"), "00-A0-C9-12-34-5F");
    EXPECT_EQ(UpperCaseAscii("全アダプタ合計"), "全アダプタ合計");
}

}  // namespace
}  // namespace sampling
