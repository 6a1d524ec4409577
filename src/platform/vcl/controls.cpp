#include "platform/vcl/controls.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace vcl {

TLabel::TLabel(QWidget* parent) : QWidget(parent) { layout_.setCacheEnabled(true); }

void TLabel::SetCaption(const QString& caption) {
    if (caption == caption_) return;  // laid out already; a font change lays out by itself
    // The rate text's width changes with its digits every tick. A label that shrank and grew
    // with it would move every tick, which costs the window more than the text's layout: it
    // keeps its width while its lines and font stay, and the text still ends at its right edge.
    if (caption.count(QLatin1Char('\n')) != caption_.count(QLatin1Char('\n'))) kept_width_ = 0;
    caption_ = caption;
    LayOut();
}

namespace {

// How far a line's text reaches from its start: its trailing blanks included, the line break
// that ends it not (Qt's own widths leave out the blanks before a break, and count the break).
qreal ExtentOf(const QTextLine& line, const QString& text) {
    int end = line.textStart() + line.textLength();
    if (end > line.textStart() && end <= text.size() && text[end - 1] == QChar::LineSeparator)
        --end;
    return line.cursorToX(end);
}

}  // namespace

// The lines are placed as QPainter::drawText places a text without wrapping: each line starts on
// a whole pixel below the one before it (the font's leading between them), and the label is as
// large as the widest line and the lines' height, rounded up. Unlike drawText, a line's trailing
// blanks count before a line break as they do at the end: the rate text ends each of its two
// lines with one, so that both keep the same gap to the right edge. An empty caption keeps the size
// a QLabel gives it: one average character wide, one line high.
void TLabel::LayOut() {
    QString text = caption_;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout_.clearLayout();
    layout_.setText(text);
    layout_.setFont(QFont(font(), this));
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::ManualWrap);
    option.setTextDirection(Qt::LeftToRight);
    layout_.setTextOption(option);
    QSize size;
    if (text.isEmpty()) {
        const QFontMetricsF metrics(layout_.font());
        size = QSize(QFontMetrics(layout_.font()).averageCharWidth(),
                     static_cast<int>(std::ceil(metrics.height())));
    } else {
        const qreal leading = QFontMetricsF(layout_.font()).leading();
        qreal height = -leading;
        qreal width = 0;
        layout_.beginLayout();
        for (QTextLine line = layout_.createLine(); line.isValid(); line = layout_.createLine()) {
            line.setLineWidth(0x01000000);
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.height();
            width = std::max(width, ExtentOf(line, text));
        }
        layout_.endLayout();
        size = QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    }
    size.setWidth(std::max(size.width(), kept_width_));
    kept_width_ = size.width();
    resize(size);
    update();
}

QPointF TLabel::LineOrigin(const QTextLine& line) const {
    return QPointF(width() - ExtentOf(line, layout_.text()), 0);
}

void TLabel::paintEvent(QPaintEvent* event) {
    static_cast<void>(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine line = layout_.lineAt(i);
        line.draw(&painter, LineOrigin(line));
    }
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown(event->button());
    event->ignore();  // a right press goes on to the window's context menu
}

void TLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        kept_width_ = 0;
        LayOut();
    }
}

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

void TPaintBox::paintEvent(QPaintEvent* event) {
    paint_region_ = event->region();
    QPainter painter(this);
    painter.setFont(font());
    if (OnPaint) OnPaint(painter);
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown(event->button());
    event->ignore();
}

}  // namespace vcl
