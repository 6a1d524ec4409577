#include "monitor/startup.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include "monitor/ui_face/ui_face.h"

namespace {

TEST(SubstituteDesignFonts, DesignFontsDrawWithMetricCompatibleFaces) {
    if (!QFontDatabase::families().contains(QStringLiteral("IPAPGothic")))
        GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
    monitor::SubstituteDesignFonts();
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ＭＳ Ｐゴシック"))).family(), "IPAPGothic");
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ＭＳ ゴシック"))).family(), "IPAGothic");
}

// A line of text as drawn in `font`, black on white.
QImage Drawn(const QFont& font, const QString& text) {
    QImage image(360, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(4, 28, text);
    return image;
}

// The families of the faces that draw `text` in `font`, one a run, in lower case (Qt's
// own spelling of application faces).
QStringList FamiliesDrawing(const QFont& font, const QString& text) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    QStringList families;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        families << run.rawFont().familyName().toLower();
        for (quint32 glyph : run.glyphIndexes())
            EXPECT_NE(glyph, 0u) << families.back().toStdString();
    }
    return families;
}

TEST(SubstituteDesignFonts, CutFaceDrawsTheProgramsTextsAndTheWholeFaceTheRest) {
    const auto cut = monitor::ui_face::RegisterCutFace(QStringLiteral("IPAPGothic"));
    ASSERT_TRUE(cut) << "fonts-ipafont-gothic is needed";
    monitor::SubstituteDesignFonts(cut);
    const QString own = QStringLiteral("表示間隔 1秒 12.3 kbps 全アダプタ合計");
    // A host or adapter name may hold any character: those come from the whole face.
    const QString other = QStringLiteral("漢字の名前 表示");
    for (int pixels : {11, 12, 15, 21}) {
        SCOPED_TRACE(pixels);
        QFont design(QStringLiteral("ＭＳ Ｐゴシック"));
        design.setPixelSize(pixels);
        QFont whole(QStringLiteral("IPAPGothic"));
        whole.setPixelSize(pixels);

        const QStringList own_families = FamiliesDrawing(design, own);
        ASSERT_FALSE(own_families.isEmpty());
        for (const QString& family : own_families) EXPECT_EQ(family, cut->toLower());
        EXPECT_EQ(Drawn(design, own), Drawn(whole, own));
        EXPECT_TRUE(FamiliesDrawing(design, other).contains(QStringLiteral("ipapgothic")));
        EXPECT_EQ(Drawn(design, other), Drawn(whole, other));
    }

    monitor::SubstituteDesignFonts();  // as the other tests expect
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ＭＳ Ｐゴシック"))).family(), "IPAPGothic");
}

}  // namespace
