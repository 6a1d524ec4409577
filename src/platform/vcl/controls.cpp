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
    caption_ = caption;
    LayOut();
}

// The lines are placed as QPainter::drawText places a text without wrapping: each line starts on
// a whole pixel below the one before it (the font's leading between them), and the label is as
// large as the widest line and the lines' height, rounded up. An empty caption keeps the size a
// QLabel gives it: one average character wide, one line high.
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
            width = std::max(width, line.naturalTextWidth());
        }
        layout_.endLayout();
        size = QSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
    }
    resize(size);
    update();
}

void TLabel::paintEvent(QPaintEvent* event) {
    static_cast<void>(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    for (int i = 0; i < layout_.lineCount(); ++i) {
        const QTextLine line = layout_.lineAt(i);
        line.draw(&painter, QPointF(width() - line.horizontalAdvance(), 0));
    }
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown(event->button());
    event->ignore();  // a right press goes on to the window's context menu
}

void TLabel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) LayOut();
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
