#include "graph/qt_canvas.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QPainterPath>
#include <QPainterPathStroker>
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

QtCanvas::QtCanvas(QPainter& painter, KeptShapes* kept) : painter_(painter), kept_(kept) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

QtCanvas::~QtCanvas() { FlushFill(); }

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
    // Opaque fills of one colour: one below the other covers the same pixels as both.
    if (!pending_fill_.isEmpty() && brush_color_ == pending_fill_color_ &&
        area.left() == pending_fill_.left() && area.right() == pending_fill_.right() &&
        area.top() == pending_fill_.bottom() + 1) {
        pending_fill_.setBottom(area.bottom());
        return;
    }
    FlushFill();
    pending_fill_ = area;
    pending_fill_color_ = brush_color_;
}

void QtCanvas::FlushFill() {
    if (pending_fill_.isEmpty()) return;
    painter_.fillRect(pending_fill_, ToQColor(pending_fill_color_));
    pending_fill_ = QRect();
}

template <typename Stroke>
bool QtCanvas::StrokeFromStencil(QPoint from, const StrokeKey& key, const Stroke& stroke) {
    if (kept_ == nullptr) return false;
    const Stencil* stencil = kept_->strokes.Find(key);
    if (stencil == nullptr) {
        const QRect box = StrokeStencils::StencilBox(key);
        if (box.isEmpty()) return false;
        QBitmap bits(box.size());
        bits.clear();
        {
            QPainter painter(&bits);
            painter.setRenderHint(QPainter::Antialiasing, false);
            QPen pen = Pen();
            pen.setColor(Qt::color1);
            painter.setPen(pen);
            painter.setBrush(Qt::NoBrush);
            painter.translate(-box.topLeft());
            stroke(painter);
        }
        stencil = &kept_->strokes.Keep(key, Stencil::Of(std::move(bits), box.topLeft()));
    }
    if (stencil->bits.isNull()) {
        const QColor color = ToQColor(pen_color_);
        for (const QRect& rect : stencil->rects) painter_.fillRect(rect.translated(from), color);
    } else {
        // A one-bit pixmap is drawn in the pen's colour where its bits are set.
        painter_.setPen(Pen());
        painter_.drawPixmap(from + stencil->offset, stencil->bits);
    }
    return true;
}

void QtCanvas::MoveTo(int x, int y) { current_ = QPoint(x, y); }

void QtCanvas::LineTo(int x, int y) {
    FlushFill();
    const QPoint to(x, y);
    if (to != current_) {
        const bool solid = pen_style_ == PenStyle::Solid;
        if (solid && pen_width_ <= 1) {
            painter_.setPen(Pen());
            DrawThinLine(current_, to);
        } else if (!solid || !StrokeLineFromStencil(current_, to)) {
            painter_.setPen(Pen());
            painter_.drawLine(current_, to);
        }
    }
    current_ = to;
}

bool QtCanvas::StrokeLineFromStencil(QPoint from, QPoint to) {
    const std::int64_t dx = std::int64_t{to.x()} - from.x();
    const std::int64_t dy = std::int64_t{to.y()} - from.y();
    StrokeKey key;
    key.pen_width = pen_width_;
    key.count = 2;
    key.offsets = {static_cast<int>(std::clamp<std::int64_t>(dx, INT_MIN, INT_MAX)),
                   static_cast<int>(std::clamp<std::int64_t>(dy, INT_MIN, INT_MAX))};
    return StrokeFromStencil(from, key,
                             [&](QPainter& painter) { painter.drawLine(QPoint(0, 0), to - from); });
}

// Corners near enough that their differences are exact in a kept outline's integer key.
bool QtCanvas::AllNear(std::span<const Point> points) {
    constexpr int kNear = 1 << 24;
    return std::all_of(points.begin(), points.end(), [](const Point& point) {
        return std::abs(point.x) < kNear && std::abs(point.y) < kNear;
    });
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

void QtCanvas::DrawEllipse(QPainter& painter, const QRect& box) const {
    painter.setPen(Pen());
    painter.setBrush(Brush());
    painter.drawEllipse(box);
}

void QtCanvas::Ellipse(int left, int top, int right, int bottom) {
    FlushFill();
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    const std::int64_t width = std::int64_t{right} - left;
    const std::int64_t height = std::int64_t{bottom} - top;
    if (width < 1 || height < 1) return;
    // Qt's aliased outline covers one pixel more than its rectangle to the right and below.
    const QRect box(left, top, static_cast<int>(std::min<std::int64_t>(width - 1, INT_MAX)),
                    static_cast<int>(std::min<std::int64_t>(height - 1, INT_MAX)));
    DiscKey key;
    key.width = static_cast<int>(std::min<std::int64_t>(width, INT_MAX));
    key.height = static_cast<int>(std::min<std::int64_t>(height, INT_MAX));
    if (pen_style_ == PenStyle::Solid) {
        key.pen_width = std::max(pen_width_, 1);
        key.pen = pen_color_;
    }
    key.filled = brush_style_ == BrushStyle::Solid;
    if (key.filled) key.brush = brush_color_;
    const int margin = DiscImages::Margin(key);
    if (kept_ == nullptr || !DiscImages::Keeps(key) || left < INT_MIN + margin ||
        top < INT_MIN + margin) {
        DrawEllipse(painter_, box);
        return;
    }
    QImage& disc = kept_->discs.Slot(key);
    if (disc.isNull()) {
        disc = QImage(key.width + 2 * margin, key.height + 2 * margin,
                      QImage::Format_ARGB32_Premultiplied);
        disc.fill(Qt::transparent);
        QPainter painter(&disc);
        painter.setRenderHint(QPainter::Antialiasing, false);
        DrawEllipse(painter, QRect(margin, margin, key.width - 1, key.height - 1));
    }
    painter_.drawImage(left - margin, top - margin, disc);
}

void QtCanvas::Polygon(std::span<const Point> points) {
    FlushFill();
    if (points.empty()) return;
    QPolygon polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const Point& point : points) polygon.append(QPoint(point.x, point.y));
    const bool wide = pen_style_ == PenStyle::Solid && pen_width_ > 1;
    if (kept_ == nullptr || !wide || !AllNear(points)) {
        painter_.setPen(Pen());
        painter_.setBrush(Brush());
        painter_.drawPolygon(polygon, Qt::OddEvenFill);
        return;
    }
    // The fill, then the outline QPainter would stroke, from its kept path.
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(Brush());
    painter_.drawPolygon(polygon, Qt::OddEvenFill);
    FillOutline(points, [&] {
        QPainterPath figure;
        figure.addPolygon(QPolygonF(polygon));
        figure.closeSubpath();
        return figure;
    });
}

template <typename MakeFigure>
void QtCanvas::FillOutline(std::span<const Point> points, const MakeFigure& make_figure) {
    const QPoint origin(points[0].x, points[0].y);
    OutlinePaths::Key key;
    key.first.reserve(2 * points.size());
    for (const Point& point : points.subspan(1)) {
        key.first.push_back(point.x - origin.x());
        key.first.push_back(point.y - origin.y());
    }
    key.second = pen_width_;
    QPainterPath& outline = kept_->outlines.Slot(key);
    if (outline.isEmpty()) {
        QPainterPathStroker stroker(Pen());
        outline = stroker.createStroke(make_figure().translated(-origin));
    }
    painter_.save();
    painter_.translate(origin);
    painter_.fillPath(outline, ToQColor(pen_color_));
    painter_.restore();
}

void QtCanvas::PolyBezier(std::span<const Point> points) {
    FlushFill();
    if (points.size() < 4 || (points.size() - 1) % 3 != 0) return;
    const bool wide = pen_style_ == PenStyle::Solid && pen_width_ > 1;
    if (wide && points.size() == 4 && AllNear(points)) {  // one piece, as the waveform draws them
        const QPoint from(points[0].x, points[0].y);
        StrokeKey key;
        key.pen_width = pen_width_;
        key.count = 6;
        for (std::size_t i = 1; i < 4; ++i) {
            key.offsets[2 * i - 2] = points[i].x - from.x();
            key.offsets[2 * i - 1] = points[i].y - from.y();
        }
        const auto stroke = [&key](QPainter& painter) {
            QPainterPath piece(QPointF(0, 0));
            piece.cubicTo(QPointF(key.offsets[0], key.offsets[1]),
                          QPointF(key.offsets[2], key.offsets[3]),
                          QPointF(key.offsets[4], key.offsets[5]));
            painter.drawPath(piece);
        };
        if (StrokeFromStencil(from, key, stroke)) return;
    }
    QPainterPath path(QPointF(points[0].x, points[0].y));
    for (std::size_t i = 1; i + 2 < points.size(); i += 3)
        path.cubicTo(QPointF(points[i].x, points[i].y), QPointF(points[i + 1].x, points[i + 1].y),
                     QPointF(points[i + 2].x, points[i + 2].y));
    painter_.setPen(Pen());
    painter_.setBrush(Qt::NoBrush);
    painter_.drawPath(path);
}

void QtCanvas::TextOut(int x, int y, std::string_view text) {
    FlushFill();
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
