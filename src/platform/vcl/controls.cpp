#include "platform/vcl/controls.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace vcl {

TLabel::TLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignTop);
    setContentsMargins(0, 0, 0, 0);
    setMargin(0);
}

void TLabel::SetCaption(const QString& caption) {
    if (caption == text()) return;  // laid out already; a font change lays out by itself
    setText(caption);
    adjustSize();
}

void TLabel::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) OnMouseDown(event->button());
    event->ignore();  // a right press goes on to the window's context menu
}

void TLabel::changeEvent(QEvent* event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) adjustSize();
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
