/*
 * Checks reading typed byte amounts and writing them back as text. Units are decimal, so 2k is
 * 2000 bytes, and a binary unit such as GiB is refused. The second test feeds the written text to
 * the parser, which ties the two functions together.
 */
#include "usage/byte_amount.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseByteAmount, ReadsTheProgramsUnits) {
    struct Case {
        const char* text;
        bool valid;
        // Empty for blank input, which is valid but names no amount; rows with valid false leave
        // it unchecked.
        std::optional<std::uint64_t> bytes;
    } cases[] = {
        {"", true, std::nullopt},
        {"   ", true, std::nullopt},
        {"50G", true, 50000000000ull},
        {" 50 g ", true, 50000000000ull},
        {"1.5T", true, 1500000000000ull},
        {"800M", true, 800000000ull},
        {"50GB", true, 50000000000ull},
        {"50 GByte", true, 50000000000ull},
        {"2k", true, 2000ull},
        {"1234", true, 1234ull},
        {"0.5k", true, 500ull},
        {"0", false, std::nullopt},
        {"G", false, std::nullopt},
        {"50X", false, std::nullopt},
        {"-5G", false, std::nullopt},
        {"5.5.5G", false, std::nullopt},
        {"99999999999T", false, std::nullopt},
        {"50 GiB", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const usage::TypedAmount a = usage::ParseByteAmount(c.text);
        EXPECT_EQ(a.valid, c.valid) << c.text;
        if (c.valid) {
            EXPECT_EQ(a.bytes, c.bytes) << c.text;
        }
    }
}

TEST(ByteAmountText, ReadsBackAsTheSameBytes) {
    struct Case {
        std::uint64_t bytes;
        // The text must lose nothing: 1234567 becomes 1234.567k, not a rounded 1.23M, so that it
        // reads back exactly.
        const char* text;
    } cases[] = {{50000000000ull, "50G"}, {1500000000000ull, "1.5T"}, {1234567ull, "1234.567k"},
                 {999ull, "999"}, {1000ull, "1k"}, {2050000000ull, "2.05G"}};
    for (const auto& c : cases) {
        EXPECT_EQ(usage::ByteAmountText(c.bytes), c.text);
        EXPECT_EQ(usage::ParseByteAmount(usage::ByteAmountText(c.bytes)).bytes, c.bytes);
    }
}

}  // namespace
