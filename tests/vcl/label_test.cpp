// The rate label lays its text out once, yet must look and size exactly as a plain-text QLabel
// aligned to the top right, which it replaced: the window places it by its size, and users know
// its pixels. One difference is wanted: QLabel drops a line's trailing blanks before a line
// break, so the first of the rate text's two lines ended a blank further right than the second
// and its last letter touched the edge; the label keeps them, as QLabel keeps no-break spaces.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPalette>
#include <QTest>
#include <QTextLayout>
#include <QWidget>
#include <memory>

#include "platform/vcl/controls.h"

namespace vcl {
namespace {

struct LabelCase {
    const char* caption;
    const char* family;
    int point_size;  // 0: pixel_size is used
    int pixel_size;
    bool bold;
    bool italic;
};

QFont FontOf(const LabelCase& c) {
    QFont font(QString::fromLatin1(c.family));
    if (c.point_size > 0) {
        font.setPointSize(c.point_size);
    } else {
        font.setPixelSize(c.pixel_size);
    }
    font.setBold(c.bold);
    font.setItalic(c.italic);
    return font;
}

// A window-coloured parent that shows the label alone at (3, 2).
std::unique_ptr<QWidget> Parent() {
    auto parent = std::make_unique<QWidget>();
    QPalette palette = parent->palette();
    palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x00));
    palette.setColor(QPalette::WindowText, QColor(0x00, 0xFF, 0xFF));
    parent->setPalette(palette);
    parent->setAutoFillBackground(true);
    parent->resize(420, 140);
    return parent;
}

// The caption with each blank that ends a line before a break made a no-break space, which is
// as wide and which QLabel keeps at the line's end.
QString BlanksKeptBeforeBreaks(QString caption) {
    for (qsizetype i = caption.indexOf(u'\n'); i > 0; i = caption.indexOf(u'\n', i + 1))
        for (qsizetype j = i - 1; j >= 0 && caption[j] == u' '; --j) caption[j] = QChar(0x00A0);
    return caption;
}

// The label the window had before: plain text, top right, no margins, sized to its text.
QLabel* QtLabel(QWidget* parent, const QFont& font, const QString& caption) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setContentsMargins(0, 0, 0, 0);
    label->setMargin(0);
    label->setFont(font);
    label->setText(BlanksKeptBeforeBreaks(caption));
    label->adjustSize();
    label->move(3, 2);
    return label;
}

class LabelLooksAsQLabel : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelLooksAsQLabel, SizeAndPixels) {
    const LabelCase& c = GetParam();
    const QString caption = QString::fromUtf8(c.caption);
    const QFont font = FontOf(c);

    const auto before = Parent();
    const QLabel* qt_label = QtLabel(before.get(), font, caption);
    const auto after = Parent();
    auto* label = new TLabel(after.get());
    label->setFont(font);
    label->SetCaption(caption);
    label->move(3, 2);

    EXPECT_EQ(label->size(), qt_label->size());
    const QImage expected = before->grab().toImage();
    const QImage drawn = after->grab().toImage();
    ASSERT_EQ(drawn.size(), expected.size());
    EXPECT_TRUE(drawn == expected) << "the label's pixels differ from QLabel's";
}

INSTANTIATE_TEST_SUITE_P(
    Captions, LabelLooksAsQLabel,
    testing::Values(LabelCase{"--.- bps / --.- bps ", "IPAPGothic", 9, 0, false, false},
                    LabelCase{"--.- bps \n --.- bps ", "IPAPGothic", 9, 0, false, false},
                    LabelCase{"123 kbps / 4.56 Mbps ", "IPAPGothic", 0, 12, false, false},
                    LabelCase{"0.00 bps \n 10.0 kbps ", "DejaVu Sans", 0, 16, true, false},
                    LabelCase{"1.23 Gbps / 999 bps ", "DejaVu Serif", 0, 33, false, true},
                    LabelCase{"99.9 Mbps \n 1.00 bps ", "Nimbus Sans", 7, 0, true, true},
                    LabelCase{"  lead and trail  ", "IPAGothic", 0, 15, false, false},
                    LabelCase{"x\n\nwide third line", "DejaVu Sans", 0, 11, false, false},
                    // Fractional and negative leading: each line starts on a whole pixel.
                    LabelCase{"12.3 kbps \n 4.56 Mbps ", "C059", 0, 13, false, false},
                    LabelCase{"1.23 Gbps \n 999 bps ", "Nimbus Mono PS", 0, 17, false, false},
                    LabelCase{"8.88 kbps \n 7.77 kbps ", "DejaVu Math TeX Gyre", 0, 19, true,
                              false},
                    LabelCase{"", "IPAPGothic", 9, 0, false, false}));

// A new font lays the kept caption out again, as QLabel does.
TEST(TLabel, AFontChangeSizesAndDrawsTheCaptionAgain) {
    const LabelCase c{"12.3 kbps \n 4.56 Mbps ", "DejaVu Sans", 0, 20, true, false};
    const QString caption = QString::fromUtf8(c.caption);
    const auto before = Parent();
    const QLabel* qt_label = QtLabel(before.get(), FontOf(c), caption);
    const auto after = Parent();
    auto* label = new TLabel(after.get());
    label->SetCaption(caption);
    const QSize old_size = label->size();
    label->setFont(FontOf(c));
    label->move(3, 2);

    EXPECT_NE(label->size(), old_size);
    EXPECT_EQ(label->size(), qt_label->size());
    EXPECT_TRUE(after->grab().toImage() == before->grab().toImage());
}

// A narrower caption keeps the label's width, so the label need not move every tick, and its
// text still ends at the right edge; a new number of lines or a new font sizes it afresh.
TEST(TLabel, KeepsItsWidthForANarrowerCaptionUntilItsLinesOrFontChange) {
    const QFont font = FontOf({"", "DejaVu Sans", 0, 14, false, false});
    const QString wide = QStringLiteral("999 Mbps / 999 Mbps ");
    const QString narrow = QStringLiteral("1 bps / 1 bps ");
    const auto before = Parent();
    QLabel* qt_label = QtLabel(before.get(), font, wide);
    qt_label->setText(narrow);  // as wide as the wide caption, the narrow text at its right
    const auto after = Parent();
    auto* label = new TLabel(after.get());
    label->setFont(font);
    label->move(3, 2);
    label->SetCaption(wide);
    const QSize wide_size = label->size();
    label->SetCaption(narrow);
    EXPECT_EQ(label->size(), wide_size);
    EXPECT_TRUE(after->grab().toImage() == before->grab().toImage());

    label->SetCaption(QStringLiteral("1 bps \n 1 bps "));
    const QLabel* two_lines = QtLabel(before.get(), font, QStringLiteral("1 bps \n 1 bps "));
    EXPECT_EQ(label->size(), two_lines->size());
    label->SetCaption(wide);
    label->SetCaption(narrow);
    label->setFont(FontOf({"", "DejaVu Sans", 0, 15, false, false}));
    EXPECT_EQ(
        label->size(),
        QtLabel(before.get(), FontOf({"", "DejaVu Sans", 0, 15, false, false}), narrow)->size());
}

// Records the parts of a widget that its paint events repaint.
class PaintedArea : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) area += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }
    QRegion area;
};

struct CaptionChange {
    const char* before;
    const char* after;
    LabelCase font;  // its caption unused
};

class LabelCaptionChange : public testing::TestWithParam<CaptionChange> {};

// A new caption repaints every pixel in which the two captions' pictures differ.
TEST_P(LabelCaptionChange, RepaintsEveryChangedPixel) {
    const CaptionChange& c = GetParam();
    const auto parent = Parent();
    auto* label = new TLabel(parent.get());
    label->setFont(FontOf(c.font));
    label->move(3, 2);
    label->SetCaption(QString::fromUtf8(c.before));
    PaintedArea painted;
    label->installEventFilter(&painted);
    parent->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.area.isEmpty(); }));  // the first paint
    parent->repaint();  // whatever else was still to be painted
    const QImage before = label->grab().toImage();
    painted.area = QRegion();

    label->SetCaption(QString::fromUtf8(c.after));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !painted.area.isEmpty(); }));
    label->removeEventFilter(&painted);  // a grab paints the whole label
    const QImage after = label->grab().toImage();
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (int y = 0; y < after.height(); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (after.pixel(x, y) == before.pixel(x, y)) continue;
            ++changed;
            EXPECT_TRUE(painted.area.contains(QPoint(x, y)))
                << "pixel (" << x << ", " << y << ") changed but was not repainted";
        }
    }
    EXPECT_GT(changed, 0) << "the two captions look the same";
}

INSTANTIATE_TEST_SUITE_P(
    Captions, LabelCaptionChange,
    testing::Values(
        CaptionChange{"12.3 kbps / 625.0 kbps ",
                      "12.3 kbps / 625.7 kbps ",
                      {"", "IPAPGothic", 9, 0, false, false}},
        CaptionChange{"12.3 kbps \n 625.0 kbps ",
                      "18.3 kbps \n 625.0 kbps ",
                      {"", "IPAPGothic", 9, 0, false, false}},
        // Italic glyphs reach over their neighbours.
        CaptionChange{"1.23 Gbps / 999 bps ",
                      "1.73 Gbps / 999 bps ",
                      {"", "DejaVu Serif", 0, 33, false, true}},
        CaptionChange{"0.00 bps \n 10.0 kbps ",
                      "0.00 bps \n 19.0 kbps ",
                      {"", "DejaVu Sans", 0, 16, true, false}},
        // In a mono font a wide glyph takes a dot's place: its ink reaches far beyond the dot's.
        CaptionChange{"1.23 Gbps / 999 bps ",
                      "1W23 Gbps / 999 bps ",
                      {"", "Nimbus Mono PS", 0, 17, false, false}},
        // Kerned pairs, and a mono font.
        CaptionChange{"7.77 kbps \n 4.56 Mbps ",
                      "7.47 kbps \n 4.56 Mbps ",
                      {"", "C059", 0, 13, false, false}},
        CaptionChange{"1.23 Gbps \n 999 bps ",
                      "1.23 Gbps \n 998 bps ",
                      {"", "Nimbus Mono PS", 0, 17, false, false}},
        // A narrower caption keeps the label's width: the shorter text moves right.
        CaptionChange{"999 Mbps / 999 Mbps ",
                      "99 Mbps / 999 Mbps ",
                      {"", "DejaVu Sans", 0, 14, false, false}},
        CaptionChange{"999 Mbps / 999 Mbps ",
                      "1 bps / 1 bps ",
                      {"", "DejaVu Sans", 0, 14, false, false}},
        // Glyphs from the Japanese face beside Latin ones.
        CaptionChange{
            "送信 12.3 kbps ", "送信 12.4 kbps ", {"", "IPAGothic", 0, 15, false, false}},
        CaptionChange{
            "送信 12.3 kbps ", "受信 12.3 kbps ", {"", "IPAGothic", 0, 15, false, false}}));

}  // namespace
}  // namespace vcl
