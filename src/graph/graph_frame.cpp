/*
 * Keeps one image between calls: a full draw repaints it and single edges are then stroked on top,
 * so an edge drawn before the first full draw changes nothing and reports an empty rectangle.
 */
#include "graph/graph_frame.h"

#include <QPainter>
#include <algorithm>

#include "graph/qt_canvas.h"

namespace graph {

DrawResult GraphFrame::Draw(const GraphInput& input, const QFont& font) {
    // Same size, same image: the old pixels stay until DrawGraph paints over them.
    if (image_.size() != QSize(input.width, input.height))
        image_ = QImage(input.width, input.height, QImage::Format_RGB32);
    if (image_.isNull()) return {};
    QPainter painter(&image_);
    painter.setFont(font);
    QtCanvas canvas(painter);
    return DrawGraph(canvas, input);
}

QRect GraphFrame::DrawEdge(const OutlineSegment& segment, int pen_width) {
    if (image_.isNull()) return {};
    {
        QPainter painter(&image_);
        QtCanvas canvas(painter);
        DrawOutlineSegment(canvas, segment, pen_width);
    }
    // A pen reaches at most its width beyond the edge's ends, whatever its caps and joins.
    const int reach = std::max(pen_width, 1);
    // QRect includes both corners: from (10, 20) to (14, 18) with pen width 2 gives (8, 16) to
    // (16, 22).
    const QRect box(QPoint(std::min(segment.from.x, segment.to.x) - reach,
                           std::min(segment.from.y, segment.to.y) - reach),
                    QPoint(std::max(segment.from.x, segment.to.x) + reach,
                           std::max(segment.from.y, segment.to.y) + reach));
    return box.intersected(image_.rect());
}

}  // namespace graph
