#include "monitor/startup.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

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

// The program's texts, and any other a host or adapter name may hold, draw in the design font
// from the installed face, every character found, the same pixels as the face by its own name.
TEST(SubstituteDesignFonts, TheDesignFontDrawsEveryTextFromTheInstalledFace) {
    if (!QFontDatabase::families().contains(QStringLiteral("IPAPGothic")))
        GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
    monitor::SubstituteDesignFonts();
    for (const QString& text :
         {QStringLiteral("表示間隔 1秒 12.3 kbps 全アダプタ合計"), QStringLiteral("漢字の名前 表示")}) {
        for (int pixels : {11, 12, 15, 21}) {
            SCOPED_TRACE(pixels);
            QFont design(QStringLiteral("ＭＳ Ｐゴシック"));
            design.setPixelSize(pixels);
            QFont installed(QStringLiteral("IPAPGothic"));
            installed.setPixelSize(pixels);
            EXPECT_EQ(FamiliesDrawing(design, text), QStringList{QStringLiteral("ipapgothic")});
            EXPECT_EQ(Drawn(design, text), Drawn(installed, text));
        }
    }
}

}  // namespace
