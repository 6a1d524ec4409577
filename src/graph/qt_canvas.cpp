#include "graph/qt_canvas.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <QPolygon>
#include <QString>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

namespace graph {
namespace {

QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

QColor ToQColor(Color color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

Color FromQColor(const QColor& color) {
    const QColor rgb = color.toRgb();
    return static_cast<Color>(rgb.red()) | static_cast<Color>(rgb.green()) << 8 |
           static_cast<Color>(rgb.blue()) << 16;
}

QtCanvas::QtCanvas(QPainter& painter) : painter_(painter) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

QPen QtCanvas::Pen() const {
    if (pen_style_ == PenStyle::Clear) return QPen(Qt::NoPen);
    QPen pen(ToQColor(pen_color_));
    if (pen_width_ <= 1) {
        // A one-pixel line leaves out its last pixel, as the window system draws it.
        pen.setWidth(1);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::FlatCap);
    } else {
        pen.setWidth(pen_width_);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
    }
    return pen;
}

QBrush QtCanvas::Brush() const {
    if (brush_style_ == BrushStyle::Clear) return QBrush(Qt::NoBrush);
    return QBrush(ToQColor(brush_color_));
}

void QtCanvas::FillRect(const Rect& rect) {
    if (brush_style_ == BrushStyle::Clear) return;
    const QRect area = QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
    if (area.isEmpty()) return;
    painter_.fillRect(area, ToQColor(brush_color_));
}

void QtCanvas::MoveTo(int x, int y) { current_ = QPoint(x, y); }

void QtCanvas::LineTo(int x, int y) {
    const QPoint to(x, y);
    if (to != current_) {
        painter_.setPen(Pen());
        if (pen_style_ == PenStyle::Solid && pen_width_ <= 1) {
            DrawThinLine(current_, to);
        } else {
            painter_.drawLine(current_, to);
        }
    }
    current_ = to;
}

// QPainter leaves out a thin line's pixel at its higher end along its longer axis, whichever way
// the line runs. The window system leaves out the end point: a line running towards lower
// coordinates is clipped short of its end, and its start pixel is set.
void QtCanvas::DrawThinLine(QPoint from, QPoint to) {
    const std::int64_t dx = std::int64_t{to.x()} - from.x();
    const std::int64_t dy = std::int64_t{to.y()} - from.y();
    const bool along_x = std::abs(dx) >= std::abs(dy);
    if (along_x ? dx >= 0 : dy >= 0) {
        painter_.drawLine(from, to);
        return;
    }
    constexpr int kFar = 1 << 30;  // beyond any image, within QRect's range
    const auto past = [](int end) {
        return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{end} + 1, -kFar, kFar));
    };
    const QRect past_end = along_x ? QRect(QPoint(past(to.x()), -kFar), QPoint(kFar, kFar))
                                   : QRect(QPoint(-kFar, past(to.y())), QPoint(kFar, kFar));
    painter_.save();
    painter_.setClipRect(past_end, painter_.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter_.drawLine(from, to);
    painter_.restore();
    painter_.fillRect(QRect(from, QSize(1, 1)), ToQColor(pen_color_));
}

void QtCanvas::Ellipse(int left, int top, int right, int bottom) {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const std::int64_t width = std::int64_t{right} - left;
    const std::int64_t height = std::int64_t{bottom} - top;
    if (width < 1 || height < 1) return;
    // Qt's aliased outline covers one pixel more than its rectangle to the right and below.
    const QRect box(left, top, static_cast<int>(std::min<std::int64_t>(width - 1, INT_MAX)),
                    static_cast<int>(std::min<std::int64_t>(height - 1, INT_MAX)));
    painter_.setPen(Pen());
    painter_.setBrush(Brush());
    painter_.drawEllipse(box);
}

void QtCanvas::Polygon(std::span<const Point> points) {
    if (points.empty()) return;
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const Point& point : points) polygon.append(QPoint(point.x, point.y));
    painter_.setPen(Pen());
    painter_.setBrush(Brush());
    painter_.drawPolygon(polygon, Qt::OddEvenFill);
}

void QtCanvas::PolyBezier(std::span<const Point> points) {
    if (points.size() < 4 || (points.size() - 1) % 3 != 0) return;
    QPainterPath path(QPointF(points[0].x, points[0].y));
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(QPointF(points[i].x, points[i].y), QPointF(points[i + 1].x, points[i + 1].y),
                     QPointF(points[i + 2].x, points[i + 2].y));
    painter_.setPen(Pen());
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(path);
}

void QtCanvas::TextOut(int x, int y, std::string_view text) {
    const QString string = ToQString(text);
    const QFontMetrics metrics(painter_.font());
    if (brush_style_ == BrushStyle::Solid)
        painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(string), metrics.height()),
                          ToQColor(brush_color_));
    painter_.setPen(ToQColor(font_color_));
    painter_.drawText(QPoint(x, y + metrics.ascent()), string);
}

int QtCanvas::TextHeight(std::string_view text) {
    static_cast<void>(text);  // one height for every text of a font
    return QFontMetrics(painter_.font()).height();
}

int QtCanvas::TextWidth(std::string_view text) {
    return QFontMetrics(painter_.font()).horizontalAdvance(ToQString(text));
}

}  // namespace graph
