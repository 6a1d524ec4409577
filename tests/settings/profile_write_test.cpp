// How updates change a file: only their own line, everything else byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "settings/profile_file.h"
#include "support/temp_dir.h"

namespace settings {
namespace {

using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

std::string AfterWrites(const std::string& before, void (*writes)(ProfileFile&)) {
    ProfileFile file = ProfileFile::FromBytes(before);
    writes(file);
    return file.ToBytes();
}

TEST(ProfileUpdate, KeepsCommentsUnknownKeysAndSectionsAndMixedCase) {
    const std::string before =
        "; my settings\n"
        "[VESMO]\n"
        "  Disp_Graph = 1 \n"
        "my_own_key=keep me\n"
        "\n"
        "; colours\n"
        "Color0=0x808000\n"
        "[tools]\n"
        "editor=vi\n"
        "[Form]\r"
        "TOP=5\r"
        "junk line without equals\r\n";
    const std::string after = AfterWrites(before, [](ProfileFile& f) {
        f.WriteBool("vesmo", "disp_graph", false);
        f.WriteInteger("vesmo", "color0", 8421376);
        f.WriteInteger("form", "Top", -3);
    });
    EXPECT_EQ(after,
              "; my settings\n"
              "[VESMO]\n"
              "  Disp_Graph=0\r\n"
              "my_own_key=keep me\n"
              "\n"
              "; colours\n"
              "Color0=8421376\r\n"
              "[tools]\n"
              "editor=vi\n"
              "[Form]\r"
              "TOP=-3\r\n"
              "junk line without equals\r\n");
}

TEST(ProfileUpdate, NewKeyGoesAfterTheLastKeyOfItsSection) {
    const std::string after =
        AfterWrites("[vesmo]\r\na=1\r\n; trailing comment\r\n\r\n[form]\r\nTop=1\r\n",
                    [](ProfileFile& f) { f.WriteString("vesmo", "b", "2"); });
    EXPECT_EQ(after, "[vesmo]\r\na=1\r\nb=2\r\n; trailing comment\r\n\r\n[form]\r\nTop=1\r\n");
}

// A written line that reads as no key (an empty name) still moves every line after it.
TEST(ProfileUpdate, ALineThatIsNoKeyKeepsTheLaterKeysInPlace) {
    const std::string after = AfterWrites("[a]\r\nk=1\r\n[b]\r\nm=2", [](ProfileFile& f) {
        f.WriteString("a", "", "x");
        f.WriteString("b", "m", "3");
        f.WriteString("a", "k", "5");
        f.WriteString("b", "n", "4");
    });
    EXPECT_EQ(after, "[a]\r\nk=5\r\n=x\r\n[b]\r\nm=3\r\nn=4\r\n");
}

TEST(ProfileUpdate, NewKeyInASectionWithoutKeysFollowsItsName) {
    const std::string after = AfterWrites("[vesmo]\n; nothing yet\n[form]\n",
                                          [](ProfileFile& f) { f.WriteString("vesmo", "a", "1"); });
    EXPECT_EQ(after, "[vesmo]\na=1\r\n; nothing yet\n[form]\n");
}

TEST(ProfileUpdate, MissingSectionIsAddedAtTheEnd) {
    const std::string after = AfterWrites("[vesmo]\r\na=1", [](ProfileFile& f) {
        f.WriteInteger("font2", "Size", 9);
        f.WriteBool("font2", "italic", true);
    });
    EXPECT_EQ(after, "[vesmo]\r\na=1\r\n[font2]\r\nSize=9\r\nitalic=1\r\n");
}

TEST(ProfileUpdate, WrittenValueReadsBack) {
    ProfileFile file = ProfileFile::FromBytes("[font]\r\nName=\"old\"\r\n");
    file.WriteString("FONT", "name", "ＭＳ ゴシック");
    EXPECT_EQ(file.ReadString("font", "Name", ""), "ＭＳ ゴシック");
    file.WriteInteger("form", "Width", -2147483640);
    EXPECT_EQ(file.ReadInteger("form", "Width", 0), -2147483640);
}

TEST(ProfileUpdate, ValueEndsAtALineBreak) {
    // The format has no way to hold one; a break would add a line of its own.
    const std::string after = AfterWrites(
        "", [](ProfileFile& f) { f.WriteString("vesmo", "adapter", "00-11\r\n[x]\ny=1"); });
    EXPECT_EQ(after, "[vesmo]\r\nadapter=00-11\r\n");
}

TEST(ProfileCodePage, TextIsStoredAsCodePage932) {
    ProfileFile file;
    file.WriteString("vesmo", "adapter", "全アダプタ合計");
    EXPECT_EQ(file.ToBytes(),
              "[vesmo]\r\nadapter=\x91\x53\x83\x41\x83\x5F\x83\x76\x83\x5E\x8D\x87\x8C\x76\r\n");
}

TEST(ProfileCodePage, CharacterOutsideCodePage932IsWrittenAsQuestionMark) {
    ProfileFile file;
    file.WriteString("font", "Name",
                     "A\xF0\x9F\x98\x80"
                     "B");  // an emoji
    EXPECT_EQ(file.ToBytes(), "[font]\r\nName=A?B\r\n");
}

TEST(ProfileCodePage, InvalidBytesSurviveInLinesNotRewritten) {
    const std::string before =
        "; \x81\x20\xFF broken\r\n"
        "[vesmo]\r\n"
        "odd\x80key=\xFD\xFE\r\n"
        "adapter=old\r\n"
        "[\xA0\x81]\r\n"
        "k=\x85\x40\r\n";
    const std::string after = AfterWrites(
        before, [](ProfileFile& f) { f.WriteString("vesmo", "adapter", "全アダプタ合計"); });
    EXPECT_EQ(after,
              "; \x81\x20\xFF broken\r\n"
              "[vesmo]\r\n"
              "odd\x80key=\xFD\xFE\r\n"
              "adapter=\x91\x53\x83\x41\x83\x5F\x83\x76\x83\x5E\x8D\x87\x8C\x76\r\n"
              "[\xA0\x81]\r\n"
              "k=\x85\x40\r\n");
}

TEST(ProfileCodePage, KeyWithInvalidBytesInItsValueIsStillFoundAndRewritten) {
    const std::string after = AfterWrites("[font]\r\nName=\x81\r\nSize=9\r\n", [](ProfileFile& f) {
        f.WriteString("font", "Name", "x");
    });
    EXPECT_EQ(after, "[font]\r\nName=x\r\nSize=9\r\n");
}

// What the program read and writes back unchanged stays as the user wrote it, byte for byte.
TEST(ProfileCodePage, AValueWrittenBackAsItReadsKeepsItsBytes) {
    const std::string before =
        "[font]\r\n"
        "Name=\xEF\xBC\xAD\xEF\xBC\xB3 \xFF\r\n"  // UTF-8 text, not code page 932
        "Name2=\"  Arial  \"\r\n";
    const std::string after = AfterWrites(before, [](ProfileFile& f) {
        f.WriteString("font", "Name", f.ReadString("font", "Name", ""));
        f.WriteString("font", "Name2", f.ReadString("font", "Name2", ""));
    });
    EXPECT_EQ(after, before);
    const std::string changed =
        AfterWrites(before, [](ProfileFile& f) { f.WriteString("font", "Name2", "Arial"); });
    EXPECT_EQ(changed, "[font]\r\nName=\xEF\xBC\xAD\xEF\xBC\xB3 \xFF\r\nName2=Arial\r\n");
}

// An editor's byte-order mark is no part of the first section's name, and it stays.
TEST(ProfileBytes, AByteOrderMarkBeforeTheFirstSectionIsKeptOutOfIt) {
    const std::string before = "\xEF\xBB\xBF[vesmo]\r\ngraph_mode=4\r\n";
    EXPECT_EQ(ProfileFile::FromBytes(before).ReadInteger("vesmo", "graph_mode", 2), 4);
    EXPECT_EQ(ProfileFile::FromBytes(before).ToBytes(), before);
    const std::string after =
        AfterWrites(before, [](ProfileFile& f) { f.WriteInteger("vesmo", "graph_mode", 1); });
    EXPECT_EQ(after, "\xEF\xBB\xBF[vesmo]\r\ngraph_mode=1\r\n");
}

TEST(ProfileBytes, ReadingAndWritingBackChangesNothing) {
    const std::string bytes = "\r\n\n\r[a]\rb = c\n;d\r\n\x81\x5d=\x93\x5d\nno end";
    EXPECT_EQ(ProfileFile::FromBytes(bytes).ToBytes(), bytes);
}

TEST(ProfileSave, SavingAfterEachWriteGivesTheSameFileAsSavingOnce) {
    TempDir dir;
    const std::string start = "[form]\nTop=3\n; note\n[font]\nName=x\n";
    WriteBytes(dir.File("each.ini"), start);
    WriteBytes(dir.File("once.ini"), start);
    const auto writes = [](ProfileFile& f, bool save_each) {
        const auto step = [&](auto write) {
            write();
            if (save_each) {
                ASSERT_TRUE(f.Save().ok());
            }
        };
        step([&] { f.WriteInteger("form", "Top", 10); });
        step([&] { f.WriteInteger("form", "Left", 20); });
        step([&] { f.WriteString("vesmo", "adapter", "全アダプタ合計"); });
        step([&] { f.WriteBool("font", "bold", true); });
    };
    ProfileFile each = ProfileFile::Load(dir.File("each.ini"));
    writes(each, true);
    ProfileFile once = ProfileFile::Load(dir.File("once.ini"));
    writes(once, false);
    ASSERT_TRUE(once.Save().ok());
    EXPECT_EQ(ReadBytes(dir.File("each.ini")), ReadBytes(dir.File("once.ini")));
    EXPECT_EQ(ReadBytes(dir.File("once.ini")),
              "[form]\nTop=10\r\nLeft=20\r\n; note\n[font]\nName=x\nbold=1\r\n"
              "[vesmo]\r\nadapter=\x91\x53\x83\x41\x83\x5F\x83\x76\x83\x5E\x8D\x87\x8C\x76\r\n");
}

TEST(ProfileSave, MissingFileReadsEmptyAndIsCreatedOnSave) {
    TempDir dir;
    ProfileFile file = ProfileFile::Load(dir.File("vesmo0.ini"));
    EXPECT_TRUE(file.load_status().ok());
    EXPECT_EQ(file.ReadInteger("form", "Width", 200), 200);
    file.WriteInteger("form", "Width", 250);
    ASSERT_TRUE(file.Save().ok());
    EXPECT_EQ(ReadBytes(dir.File("vesmo0.ini")), "[form]\r\nWidth=250\r\n");
}

}  // namespace
}  // namespace settings
