// Frames drawn as the window draws them: on the image canvas, into one image, with the text
// masks, ellipse rows and polygon figures kept from frame to frame.
#pragma once

#include <QFont>
#include <QImage>

#include "monitor/graph/draw_graph.h"
#include "monitor/raster_canvas.h"

class WindowFrames {
  public:
    WindowFrames(int width, int height) : image_(width, height, QImage::Format_RGB32) {}

    graph::DrawResult Draw(const graph::GraphInput& input) {
        monitor::RasterCanvas canvas(image_, font_, &text_masks_, &ellipse_rows_,
                                     &polygon_figures_);
        return graph::DrawGraph(canvas, input);
    }
    const QImage& Image() const { return image_; }

  private:
    QImage image_;
    const QFont font_;
    monitor::TextMaskCache text_masks_;
    monitor::EllipseRowCache ellipse_rows_;
    monitor::PolygonFigureCache polygon_figures_;
};
