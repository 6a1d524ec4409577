#include "graph/graph_frame.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>
#include <string_view>
#include <utility>

#include "graph/qt_canvas.h"

namespace graph {

namespace {

CallStream MeasuredIn(const QFont& font, const QImage& image) {
    return CallStream(
        [&font, &image](std::string_view) { return QFontMetrics(QFont(font, &image)).height(); },
        [&font, &image](std::string_view text) {
            return QFontMetrics(QFont(font, &image))
                .horizontalAdvance(
                    QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        });
}

}  // namespace

GraphFrame::GraphFrame()
    : calls_(MeasuredIn(calls_font_, image_)), drawn_calls_(MeasuredIn(calls_font_, image_)) {}

FrameDrawing GraphFrame::Draw(const GraphInput& input, const QFont& font) {
    if (image_.size() != QSize(input.width, input.height)) {
        image_ = QImage(input.width, input.height, QImage::Format_RGB32);
        drawn_ = false;
    }
    if (image_.isNull()) return {};
    // The renderer's calls, measured in the font as the painter measures them: the same calls
    // over the same kept shapes draw the same pixels, so the image is the picture already. What
    // the renderer hands back does not depend on the canvas (the newest star is not drawn, only
    // handed back to be traced).
    calls_font_ = font;
    calls_.Clear();
    const DrawResult result = DrawGraph(calls_, input);
    if (drawn_ && font == drawn_font_ && calls_.SameCalls(drawn_calls_)) return {result, false};

    {
        QPainter painter(&image_);
        painter.setFont(font);
        QtCanvas canvas(painter, &kept_);
        calls_.DrawOn(canvas);
    }
    std::swap(calls_, drawn_calls_);
    drawn_font_ = font;
    drawn_ = true;
    return {result, true};
}

QRect GraphFrame::DrawEdge(const OutlineSegment& segment, int pen_width) {
    if (image_.isNull()) return {};
    drawn_ = false;  // the image is no longer the picture of its calls
    {
        QPainter painter(&image_);
        QtCanvas canvas(painter);
        DrawOutlineSegment(canvas, segment, pen_width);
    }
    // A pen reaches at most its width beyond the edge's ends, whatever its caps and joins.
    const int reach = std::max(pen_width, 1);
    const QRect box(QPoint(std::min(segment.from.x, segment.to.x) - reach,
                           std::min(segment.from.y, segment.to.y) - reach),
                    QPoint(std::max(segment.from.x, segment.to.x) + reach,
                           std::max(segment.from.y, segment.to.y) + reach));
    return box.intersected(image_.rect());
}

}  // namespace graph
