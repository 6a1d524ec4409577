// How values are found and read: the profile rules as a table of small files.
#include <gtest/gtest.h>

#include <string>

#include "settings/profile_file.h"
#include "settings/profile_rules.h"

namespace settings {
namespace {

struct IntCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::int32_t default_value;
    std::int32_t expected;
};

void PrintTo(const IntCase& c, std::ostream* os) { *os << c.name; }

class ReadIntegerTest : public testing::TestWithParam<IntCase> {};
TEST_P(ReadIntegerTest, ReadsByTheProfileRules) {
    const IntCase& c = GetParam();
    EXPECT_EQ(ProfileFile::FromBytes(c.file).ReadInteger(c.section, c.key, c.default_value),
              c.expected);
}
INSTANTIATE_TEST_SUITE_P(
    Table, ReadIntegerTest,
    testing::Values(
        IntCase{"decimal", "[vesmo]\r\ngraph_mode=4\r\n", "vesmo", "graph_mode", 2, 4},
        IntCase{"hexadecimal", "[vesmo]\r\ncolor0=0x808000\r\n", "vesmo", "color0", 0, 8421376},
        IntCase{"hexadecimal capital X", "[vesmo]\r\ncolor0=0X00ffFF\r\n", "vesmo", "color0", 0,
                65535},
        IntCase{"32-bit pattern", "[font]\r\nColor=0x80000008\r\n", "font", "Color", 0,
                -2147483640},
        IntCase{"negative", "[font]\r\nColor=-2147483640\r\n", "font", "Color", 0, -2147483640},
        IntCase{"plus sign", "[form]\r\nTop=+12\r\n", "form", "Top", 0, 12},
        IntCase{"not a number", "[form]\r\nTop=abc\r\n", "form", "Top", 7, 7},
        IntCase{"trailing letters", "[form]\r\nTop=12abc\r\n", "form", "Top", 7, 7},
        IntCase{"empty value", "[form]\r\nTop=\r\n", "form", "Top", 7, 7},
        IntCase{"inner blank", "[form]\r\nTop=1 2\r\n", "form", "Top", 7, 7},
        IntCase{"too large", "[form]\r\nTop=2147483648\r\n", "form", "Top", 7, 7},
        IntCase{"smallest", "[form]\r\nTop=-2147483648\r\n", "form", "Top", 7, INT32_MIN},
        IntCase{"hexadecimal too wide", "[form]\r\nTop=0x100000000\r\n", "form", "Top", 7, 7},
        IntCase{"hexadecimal without digits", "[form]\r\nTop=0x\r\n", "form", "Top", 7, 7},
        IntCase{"hexadecimal with sign", "[form]\r\nTop=0x-1\r\n", "form", "Top", 7, 7},
        IntCase{"hexadecimal bad digit", "[form]\r\nTop=0x12g\r\n", "form", "Top", 7, 7},
        IntCase{"quoted number", "[form]\r\nTop=\"42\"\r\n", "form", "Top", 7, 42},
        IntCase{"blanks everywhere", "  [ form ]  \r\n\t Top \t=  12 \t\r\n", "form", "Top", 0, 12},
        IntCase{"mixed case names", "[FoRm]\r\nTOP=5\r\n", "form", "Top", 0, 5},
        IntCase{"missing key", "[form]\r\nLeft=5\r\n", "form", "Top", 3, 3},
        IntCase{"missing section", "[vesmo]\r\nTop=5\r\n", "form", "Top", 3, 3},
        IntCase{"empty file", "", "form", "Top", 3, 3},
        IntCase{"key before any section", "Top=5\r\n[form]\r\n", "form", "Top", 3, 3},
        IntCase{"commented out", "[form]\r\n;Top=5\r\n", "form", "Top", 3, 3},
        IntCase{"first key wins", "[form]\r\nTop=1\r\ntop=2\r\n", "form", "Top", 0, 1},
        IntCase{"first section wins", "[form]\r\nTop=1\r\n[FORM]\r\nTop=2\r\n", "form", "Top", 0,
                1},
        IntCase{"key of the next section", "[form]\r\n[font]\r\nTop=5\r\n", "form", "Top", 3, 3},
        IntCase{"LF line ends", "[form]\nLeft=1\nTop=5\n", "form", "Top", 0, 5},
        IntCase{"lone CR line ends", "[form]\rLeft=1\rTop=5\r", "form", "Top", 0, 5},
        IntCase{"mixed line ends", "[form]\rLeft=1\nTop=5\r\nWidth=9", "form", "Width", 0, 9},
        IntCase{"no end on last line", "[form]\r\nTop=5", "form", "Top", 0, 5}));

struct BoolCase {
    const char* value_line;
    bool default_value;
    bool expected;
};

class ReadBoolTest : public testing::TestWithParam<BoolCase> {};
TEST_P(ReadBoolTest, ReadsAsAnInteger) {
    const BoolCase& c = GetParam();
    const ProfileFile file =
        ProfileFile::FromBytes(std::string("[vesmo]\r\n") + c.value_line + "\r\n");
    EXPECT_EQ(file.ReadBool("vesmo", "grad", c.default_value), c.expected) << c.value_line;
}
INSTANTIATE_TEST_SUITE_P(
    Table, ReadBoolTest,
    testing::Values(BoolCase{"grad=1", false, true}, BoolCase{"grad=0", true, false},
                    BoolCase{"grad=2", false, true}, BoolCase{"grad=-1", false, true},
                    BoolCase{"grad=0x10", false, true}, BoolCase{"grad=abc", true, true},
                    BoolCase{"grad=abc", false, false}, BoolCase{"grad=true", false, false},
                    BoolCase{"grad=", true, true}, BoolCase{"other=0", true, true}));

struct TextCase {
    const char* name;
    std::string file;
    std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class ReadStringTest : public testing::TestWithParam<TextCase> {};
TEST_P(ReadStringTest, ReadsTheValueText) {
    EXPECT_EQ(ProfileFile::FromBytes(GetParam().file).ReadString("font", "Name", "default"),
              GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Table, ReadStringTest,
    testing::Values(
        TextCase{"plain", "[font]\r\nName=Arial\r\n", "Arial"},
        TextCase{"double quotes", "[font]\r\nName=\"  Arial  \"\r\n", "  Arial  "},
        TextCase{"single quotes", "[font]\r\nName='Arial'\r\n", "Arial"},
        TextCase{"quotes that do not match", "[font]\r\nName=\"Arial'\r\n", "\"Arial'"},
        TextCase{"one quote", "[font]\r\nName=\"\r\n", "\""},
        TextCase{"inner blanks kept", "[font]\r\nName= MS  Gothic \r\n", "MS  Gothic"},
        TextCase{"equals sign in value", "[font]\r\nName=a=b\r\n", "a=b"},
        TextCase{"empty value is not missing", "[font]\r\nName=\r\n", ""},
        TextCase{"missing", "[font]\r\nSize=9\r\n", "default"},
        TextCase{"code page 932",
                 "[font]\r\nName=\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e\r\n",
                 "ＭＳ Ｐゴシック"},
        TextCase{"backslash is not a yen sign", "[font]\r\nName=C:\\x\r\n", "C:\\x"},
        TextCase{"invalid bytes read as replacement",
                 "[font]\r\nName=a\xFF"
                 "b\r\n",
                 "a\xEF\xBF\xBD"
                 "b"}));

TEST(ProfileSectionNames, SecondByteThatLooksLikeABracketStaysInTheName) {
    // "転" is 93 5D in code page 932: its second byte is "]".
    const ProfileFile file = ProfileFile::FromBytes("[\x93\x5d\x91\x97]\r\nkey=1\r\n");
    EXPECT_EQ(file.ReadInteger("転送", "key", 0), 1);
}

TEST(ProfileRules, HexadecimalNeedsItsPrefixAtTheStart) {
    EXPECT_EQ(ParseProfileInteger("0x1F"), 31);
    EXPECT_EQ(ParseProfileInteger(" 0x1F"), std::nullopt);
    EXPECT_EQ(ParseProfileInteger("1F"), std::nullopt);
    EXPECT_EQ(ParseProfileInteger("0xFFFFFFFF"), -1);
    EXPECT_EQ(ParseProfileInteger("0x00000000FF"), 255);
}

}  // namespace
}  // namespace settings
