#include "graph/graph_frame.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>
#include <algorithm>

#include "graph/qt_canvas.h"

namespace graph {

FrameDrawing GraphFrame::Draw(const GraphInput& input, const QFont& font) {
    if (image_.size() != QSize(input.width, input.height)) {
        image_ = QImage(input.width, input.height, QImage::Format_RGB32);
        drawn_ = false;
    }
    if (image_.isNull()) return {};
    // The renderer's calls, measured in the font as the painter measures them: the same calls
    // over the same kept shapes draw the same pixels, so the image is the picture already.
    const QFontMetrics metrics(QFont(font, &image_));
    const auto text_height = [&metrics](std::string_view) { return metrics.height(); };
    const auto text_width = [&metrics](std::string_view text) {
        return metrics.horizontalAdvance(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    };
    RecordingCanvas recording(text_height, text_width);
    // What the renderer hands back does not depend on the canvas (the newest star is not drawn,
    // only handed back to be traced): it comes from this run whether the frame is drawn or not.
    const DrawResult result = DrawGraph(recording, input);
    if (drawn_ && font == drawn_font_ && recording.Calls() == drawn_calls_) return {result, false};

    QPainter painter(&image_);
    painter.setFont(font);
    QtCanvas canvas(painter, &kept_);
    DrawGraph(canvas, input);
    drawn_calls_ = recording.Calls();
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
