// The window's graph as one image: drawn whole at each tick through QPainter, then the star
// outline's edges added one at a time, each telling which pixels it may have changed so that
// only those are shown again. A tick whose drawing would be the picture the image holds already
// (an idle link, a lamp whose level stayed) draws nothing, and the window need not show it again.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>
#include <vector>

#include "graph/draw_graph.h"
#include "graph/kept_shapes.h"
#include "graph/recording_canvas.h"
#include "graph/star_outline.h"

namespace graph {

struct FrameDrawing {
    DrawResult result;     // the renderer's, for this input
    bool changed = false;  // false: the image held this picture already
};

class GraphFrame {
  public:
    // The whole frame at the input's size, texts in `font`; an empty size leaves no image.
    FrameDrawing Draw(const GraphInput& input, const QFont& font);
    // One outline edge into the frame: the rectangle outside which no pixel changed.
    QRect DrawEdge(const OutlineSegment& segment, int pen_width);
    const QImage& Image() const { return image_; }

  private:
    QImage image_;
    KeptShapes kept_;
    // What the image shows: the calls it was drawn with, in this font, unless edges came since.
    std::vector<CanvasCall> drawn_calls_;
    QFont drawn_font_;
    bool drawn_ = false;
};

}  // namespace graph
