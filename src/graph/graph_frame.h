// The window's graph as one image: drawn whole at each tick through QPainter, then the star
// outline's edges added one at a time, each telling which pixels it may have changed so that
// only those are shown again. A tick whose drawing would be the picture the image holds already
// (an idle link, a lamp whose level stayed) draws nothing, and the window need not show it again.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>

#include "graph/call_stream.h"
#include "graph/draw_graph.h"
#include "graph/kept_shapes.h"
#include "graph/star_outline.h"

namespace graph {

struct FrameDrawing {
    DrawResult result;     // the renderer's, for this input
    bool changed = false;  // false: the image held this picture already
};

class GraphFrame {
  public:
    GraphFrame();
    GraphFrame(const GraphFrame&) = delete;  // its measures look at its own image and font
    GraphFrame& operator=(const GraphFrame&) = delete;

    // The whole frame at the input's size, texts in `font`; an empty size leaves no image.
    FrameDrawing Draw(const GraphInput& input, const QFont& font);
    // One outline edge into the frame: the rectangle outside which no pixel changed.
    QRect DrawEdge(const OutlineSegment& segment, int pen_width);
    const QImage& Image() const { return image_; }

  private:
    QImage image_;
    KeptShapes kept_;
    QFont calls_font_;  // the font the calls are measured in, on the image
    CallStream calls_;  // this tick's
    // What the image shows: the calls it was drawn with, in this font, unless edges came since.
    CallStream drawn_calls_;
    QFont drawn_font_;
    bool drawn_ = false;
};

}  // namespace graph
