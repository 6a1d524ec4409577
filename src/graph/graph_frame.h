// The window's graph as one image: drawn whole when a tick or a command changes the graph, then
// the star outline's edges added one at a time, each telling which pixels it may have changed so
// that only those are shown again.
#pragma once

#include <QFont>
#include <QImage>
#include <QRect>

#include "graph/draw_graph.h"
#include "graph/star_outline.h"

namespace graph {

class GraphFrame {
  public:
    // The whole frame at the input's size, texts in `font`; an empty size leaves no image.
    DrawResult Draw(const GraphInput& input, const QFont& font);
    // One outline edge into the frame: the rectangle outside which no pixel changed.
    QRect DrawEdge(const OutlineSegment& segment, int pen_width);
    const QImage& Image() const { return image_; }

  private:
    QImage image_;
};

}  // namespace graph
