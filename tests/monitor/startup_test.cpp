#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "monitor/startup.h"

namespace {

TEST(SubstituteDesignFonts, DesignFontsDrawWithMetricCompatibleFaces) {
    if (!QFontDatabase::families().contains(QStringLiteral("IPAPGothic")))
        GTEST_SKIP() << "fonts-ipafont-gothic is not installed";
    monitor::SubstituteDesignFonts();
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ＭＳ Ｐゴシック"))).family(), "IPAPGothic");
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("ＭＳ ゴシック"))).family(), "IPAGothic");
}

}  // namespace
