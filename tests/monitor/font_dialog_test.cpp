// The font chooser: the families it offers, the names it stores, and a preset that OK gives back
// unchanged.
#include "monitor/font_dialog.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>


namespace monitor {
namespace {

const QString kPGothic = QStringLiteral("ＭＳ Ｐゴシック");
const QString kGothic = QStringLiteral("ＭＳ ゴシック");

TEST(FontChoiceTest, StoredNamesLoseTheFoundryAndNeverNameTheCutFace) {
    struct Case {
        const char* family;
        const char* stored;
    };
    for (const Case c :
         {Case{"C059 [UKWN]", "C059"}, Case{"Noto Sans CJK JP [GOOG]", "Noto Sans CJK JP"},
          Case{"IPAPGothic", "IPAPGothic"}, Case{"A [b] C", "A [b] C"},
          Case{"", ""}})
        EXPECT_EQ(StoredFamily(QString::fromUtf8(c.family)), QString::fromUtf8(c.stored))
            << c.family;
}

TEST(FontChoiceTest, DesignNamesComeFirstAndEachFamilyOnce) {
    const QStringList offered = OfferedFamilies(
        {QStringLiteral("C059 [UKWN]"), QStringLiteral("C059 [URW]"), QStringLiteral("DejaVu Sans"),
         kPGothic, QStringLiteral("IPAPGothic")});
    EXPECT_EQ(offered, (QStringList{kPGothic, kGothic, QStringLiteral("C059"),
                                    QStringLiteral("DejaVu Sans"), QStringLiteral("IPAPGothic")}));
}

QFont DesignFont(const QString& family, int pixels, bool bold, bool italic) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

template <typename Widget>
Widget* Child(const QDialog& dialog, const char* name) {
    auto* widget = dialog.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// The window's two fonts as they start, and others a settings file can give.
TEST(FontDialogTest, OpensOnTheCurrentFontAndGivesItBackUnchanged) {
    struct Case {
        QFont font;
        const char* size;
        const char* style;
    };
    const Case cases[] = {
        {DesignFont(kPGothic, 12, false, false), "9", "標準"},
        {DesignFont(kPGothic, 12, false, true), "9", "斜体"},
        {DesignFont(kGothic, 16, true, true), "12", "太字 斜体"},
        {DesignFont(QStringLiteral("DejaVu Sans"), 15, true, false), "11", "太字"},
    };
    for (const Case& c : cases) {
        const FontDialog dialog(c.font);
        const QString family = c.font.family();
        EXPECT_EQ(Child<QLineEdit>(dialog, "family_edit")->text(), family);
        const QListWidgetItem* listed = Child<QListWidget>(dialog, "family_list")->currentItem();
        ASSERT_NE(listed, nullptr) << family.toStdString();
        EXPECT_EQ(listed->text(), family);
        EXPECT_EQ(Child<QLineEdit>(dialog, "size_edit")->text(), QString::fromLatin1(c.size));
        EXPECT_EQ(Child<QListWidget>(dialog, "style_list")->currentItem()->text(),
                  QString::fromUtf8(c.style));
        const QFont chosen = dialog.SelectedFont();
        EXPECT_EQ(chosen, c.font) << family.toStdString();
        EXPECT_EQ(chosen.pixelSize(), c.font.pixelSize());
    }
}

TEST(FontDialogTest, ChangesOnlyWhatTheUserChanged) {
    FontDialog dialog(DesignFont(kPGothic, 12, false, true));
    Child<QListWidget>(dialog, "style_list")->setCurrentRow(2);  // bold
    auto* size = Child<QLineEdit>(dialog, "size_edit");
    size->setText(QStringLiteral("12"));
    const QFont chosen = dialog.SelectedFont();
    EXPECT_EQ(chosen.family(), kPGothic);
    EXPECT_EQ(chosen.pixelSize(), 16);
    EXPECT_TRUE(chosen.bold());
    EXPECT_FALSE(chosen.italic());
    // A family picked from the list, its foundry dropped; an empty size keeps the size.
    auto* families = Child<QListWidget>(dialog, "family_list");
    families->setCurrentRow(1);
    emit families->itemClicked(families->item(1));
    size->clear();
    EXPECT_EQ(dialog.SelectedFont().family(), kGothic);
    EXPECT_EQ(dialog.SelectedFont().pixelSize(), 12);
}

TEST(FontDialogTest, OffersTheDesignNamesFirstWithoutFoundries) {
    const FontDialog dialog(DesignFont(kPGothic, 12, false, false));
    const auto* families = Child<QListWidget>(dialog, "family_list");
    QStringList listed;
    for (int row = 0; row < families->count(); ++row) listed << families->item(row)->text();
    EXPECT_EQ(listed.mid(0, 2), (QStringList{kPGothic, kGothic}));
    for (const QString& family : listed) EXPECT_FALSE(family.endsWith(']')) << family.toStdString();
}

}  // namespace
}  // namespace monitor
