/*
 * Checks the chain that gives the program a small font of its own: finding the non-ASCII
 * characters in UTF-8 text, collecting those the program draws, and cutting a face down to a
 * requested set. The cutting tests read real system fonts, cut them in memory and load both
 * versions through QRawFont, so that glyph outlines and metrics can be compared with the whole
 * face. Damaged input and an unknown family are covered too, where the answer may or must be no
 * face at all.
 */
#include "monitor/ui_face/ui_face.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainterPath>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "monitor/ui_face/face_cut.h"
#include "monitor/ui_face/utf8_code_points.h"

namespace {

using monitor::ui_face::CutFace;
using monitor::ui_face::NonAsciiCodePoints;

// ---- The characters of the sources ----

struct CodePointCase {
    // Also becomes the end of the generated test's name, so it must be unique and hold only
    // letters, digits and underscores.
    const char* name;
    std::string_view utf8;
    std::set<char32_t> expected;
};

class CodePoints : public testing::TestWithParam<CodePointCase> {};

TEST_P(CodePoints, AreTheWellFormedCharactersOutsideAscii) {
    EXPECT_EQ(NonAsciiCodePoints(GetParam().utf8), GetParam().expected);
}

// Malformed bytes are dropped without losing the character after them: in E8 A1 E8 A1 A8 the first
// two bytes are an unfinished sequence, and reading must resume at the second E8 to find U+8868.
// C0 AF and E0 80 AF are overlong spellings of "/", ED A0 80 would be the surrogate U+D800, and F4
// 90 80 80 would be U+110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Utf8, CodePoints,
    testing::Values(CodePointCase{"ascii_only", "menu_title \"Vesmo\"", {}},
                    CodePointCase{"japanese_repeated", "\"表示\" \"表\"", {0x8868, 0x793A}},
                    CodePointCase{"two_byte", "caf\xC3\xA9", {0xE9}},
                    CodePointCase{"four_byte", "\xF0\x9F\x98\x80", {0x1F600}},
                    CodePointCase{"lone_continuation_then_char", "\x80\xE8\xA1\xA8", {0x8868}},
                    CodePointCase{"cut_short_then_char", "\xE8\xA1\xE8\xA1\xA8", {0x8868}},
                    CodePointCase{"cut_short_at_end", "a\xE8\xA1", {}},
                    CodePointCase{"overlong_two_byte", "\xC0\xAF", {}},
                    CodePointCase{"overlong_three_byte", "\xE0\x80\xAF", {}},
                    CodePointCase{"surrogate", "\xED\xA0\x80", {}},
                    CodePointCase{"past_unicode", "\xF4\x90\x80\x80", {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ProgramCharacters, HoldTheTextsOfWindowSettingsAndDialogs) {
    const auto collected = monitor::ui_face::ProgramCharacters();
    // The set serves the lookups; the order is checked on the collected sequence itself, since a
    // set would sort it.
    const std::set<char32_t> all(collected.begin(), collected.end());
    // One text from each folder whose texts are drawn: the menu, the settings' adapter item, a
    // dialog, the sampling's messages.
    for (const char* text : {"表示間隔", "全アダプタ合計", "ネットワーク", "エラー"}) {
        for (char32_t c : NonAsciiCodePoints(text))
            EXPECT_TRUE(all.count(c)) << std::hex << static_cast<std::uint32_t>(c);
    }
    EXPECT_TRUE(std::is_sorted(collected.begin(), collected.end()));
}

// ---- Cutting a face ----

std::vector<std::uint8_t> ReadFile(const char* path) {
    QFile file(QString::fromUtf8(path));
    // A file that cannot be opened reads as empty, which SetUp turns into a failure naming the
    // path and package.
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray data = file.readAll();
    return {data.begin(), data.end()};
}

// QByteArray copies the bytes, so the font does not depend on the vector afterwards. Whole and cut
// faces get the same pixel size of 24, without which their outlines and advances could not be
// compared.
QRawFont RawFont(const std::vector<std::uint8_t>& data) {
    return QRawFont(
        QByteArray(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size())),
        24);
}

// Index 0 is the missing glyph, so an empty answer and an unmapped character read the same to
// callers. Going through fromUcs4 also serves characters beyond 16 bits, which take two QChars.
quint32 GlyphOf(const QRawFont& font, char32_t c) {
    const auto glyphs = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
    return glyphs.isEmpty() ? 0 : glyphs.front();
}

std::vector<char32_t> Ucs4(const QString& text) {
    const auto codes = text.toUcs4();
    return {codes.begin(), codes.end()};
}

constexpr const char* kJapaneseFace = "/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf";
constexpr const char* kLatinFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class FaceCut : public testing::Test {
  protected:
    void SetUp() override {
        japanese_ = ReadFile(kJapaneseFace);
        latin_ = ReadFile(kLatinFace);
        // A missing font fails the test instead of skipping it, and the fatal assertion in SetUp
        // keeps the test body from running on empty data.
        ASSERT_FALSE(japanese_.empty()) << kJapaneseFace << " (fonts-ipafont-gothic)";
        ASSERT_FALSE(latin_.empty()) << kLatinFace << " (fonts-dejavu-core)";
    }

    // Every character of `kept` draws from the cut face with the whole face's outline and
    // advance; every character of `left_out` is missing from it.
    static void ExpectCut(const std::vector<std::uint8_t>& whole_data,
                          const std::vector<std::uint8_t>& cut_data, const QString& kept,
                          const QString& left_out) {
        const QRawFont whole = RawFont(whole_data), cut = RawFont(cut_data);
        // A fatal assertion in here leaves only this helper; the calling test carries on with its
        // next statement.
        ASSERT_TRUE(whole.isValid());
        ASSERT_TRUE(cut.isValid());
        for (char32_t c : Ucs4(kept)) {
            // The same character may have a different glyph index in the two faces, so the indexes
            // are looked up separately and only outline and advance are compared.
            const quint32 from_whole = GlyphOf(whole, c), from_cut = GlyphOf(cut, c);
            ASSERT_NE(from_whole, 0u) << std::hex << static_cast<std::uint32_t>(c);
            ASSERT_NE(from_cut, 0u) << std::hex << static_cast<std::uint32_t>(c);
            EXPECT_EQ(whole.pathForGlyph(from_whole), cut.pathForGlyph(from_cut))
                << std::hex << static_cast<std::uint32_t>(c);
            EXPECT_EQ(whole.advancesForGlyphIndexes({from_whole}),
                      cut.advancesForGlyphIndexes({from_cut}))
                << std::hex << static_cast<std::uint32_t>(c);
        }
        for (char32_t c : Ucs4(left_out)) {
            // The whole face must have the character, otherwise its absence from the cut face
            // would prove nothing.
            EXPECT_NE(GlyphOf(whole, c), 0u) << std::hex << static_cast<std::uint32_t>(c);
            EXPECT_EQ(GlyphOf(cut, c), 0u) << std::hex << static_cast<std::uint32_t>(c);
        }
        // Ascent and descent are compared for the font as a whole, because a change there would
        // shift lines even if the glyphs were identical.
        EXPECT_EQ(whole.ascent(), cut.ascent());
        EXPECT_EQ(whole.descent(), cut.descent());
    }

    std::vector<std::uint8_t> japanese_, latin_;
};

TEST_F(FaceCut, KeepsTheAskedGlyphsExactlyAndNothingElse) {
    const QString kept = QStringLiteral("表示間隔 1秒 Vesmo ver 2.6 全アダプタ合計（ＭＳ）");
    const auto characters = Ucs4(kept);
    const auto cut = CutFace(japanese_, {characters, "Vesmo Test Gothic"});
    ASSERT_TRUE(cut);
    ExpectCut(japanese_, *cut, kept, QStringLiteral("漢字xZ"));
    EXPECT_EQ(RawFont(*cut).familyName(), "Vesmo Test Gothic");
    // The cut must come to less than a twentieth of the whole face, which would fail if unused
    // glyph data were carried along.
    EXPECT_LT(cut->size(), japanese_.size() / 20);
}

TEST_F(FaceCut, CarriesCompositeGlyphsWithTheirParts) {
    // "Ǻ" is built from "Å", itself built from "A" and a ring: parts of parts come along.
    const QString kept = QStringLiteral("éÉǺ");
    const auto characters = Ucs4(kept);
    const auto cut = CutFace(latin_, {characters, "Vesmo Test Sans"});
    ASSERT_TRUE(cut);
    // The letters used as parts are listed as left out: their outlines travel with the composites,
    // yet the cut face must not map the characters themselves.
    ExpectCut(latin_, *cut, kept, QStringLiteral("eEAÅ"));
}

TEST_F(FaceCut, CutsACutFaceAgain) {
    // The cut face's own character map is the other format a face may carry.
    const QString first = QStringLiteral("表示間隔 1秒"), second = QStringLiteral("間隔1");
    const auto first_characters = Ucs4(first), second_characters = Ucs4(second);
    const auto once = CutFace(japanese_, {first_characters, "Once"});
    ASSERT_TRUE(once);
    const auto twice = CutFace(*once, {second_characters, "Twice"});
    ASSERT_TRUE(twice);
    // The second cut is compared with the original face, not the first cut, so a loss in either
    // step shows. The left-out characters are ones the first cut had and the second was not asked
    // for.
    ExpectCut(japanese_, *twice, second, QStringLiteral("表示秒"));
}

// Damaged or foreign bytes are read safely: no cut at all, or one whose characters are all
// drawn (the whole face draws whatever a cut lacks).
TEST_F(FaceCut, DamagedFacesGiveNoCutOrAWorkingOne) {
    const QString kept = QStringLiteral("a");
    const auto characters = Ucs4(kept);
    auto truncated = japanese_;
    truncated.resize(4096);  // the tables lie beyond the end
    auto bad_offset = latin_;
    // A 12-byte header comes before the table records, and a record's offset field starts 8 bytes
    // in. This sets the field's highest byte, which makes the offset at least 0x7F000000.
    bad_offset[12 + 8] = 0x7F;  // the first table's offset far past the end
    // Twelve bytes make a complete header with a different format tag and a table count of zero.
    const std::vector<std::uint8_t> not_sfnt{'O', 'T', 'T', 'O', 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(CutFace(truncated, {characters, "x"}));
    EXPECT_FALSE(CutFace(not_sfnt, {characters, "x"}));
    EXPECT_FALSE(CutFace({}, {characters, "x"}));
    // Both outcomes are accepted here, since a cut can still succeed if it does not need the
    // damaged table. A face that does come back must load and carry the requested name.
    if (const auto cut = CutFace(bad_offset, {characters, "x"})) {
        const QRawFont font = RawFont(*cut);
        ASSERT_TRUE(font.isValid());
        EXPECT_EQ(font.familyName(), "x");
    }
}

TEST(RegisterCutFace, GivesNothingForAFamilyTheSystemLacks) {
    // An unknown family must give an empty result; a substitute the font system might offer in its
    // place does not count.
    EXPECT_FALSE(monitor::ui_face::RegisterCutFace(QStringLiteral("No Such Family Vesmo")));
}

}  // namespace
