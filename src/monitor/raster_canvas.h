// The graph canvas written straight into a 32-bit image, without QPainter's per-call cost, on
// the same pixel rules as QtCanvas: no anti-aliasing; FillRect fills [left, right) x [top,
// bottom); a one-pixel LineTo leaves out its end point, a wider pen is a square brush of its
// width along the line, so both ends and every join are covered; Ellipse keeps its outline
// inside [left, right) x [top, bottom) for every pen width; Polygon fills by the alternate
// (even-odd) rule at pixel centres, then draws its edges with the pen; text alone goes through
// QPainter, anchored at its top-left corner, on the brush colour unless the brush is clear.
// Everything is clipped to the image; coordinates far outside it cost no more than the part
// that shows.
#pragma once

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "monitor/curve_points.h"
#include "monitor/ellipse_rows.h"
#include "monitor/graph/canvas.h"
#include "monitor/polygon_figures.h"
#include "monitor/text_mask_cache.h"

namespace monitor {

class RasterCanvas final : public graph::Canvas {
  public:
    // The image must outlive the canvas; one not in Format_RGB32 is converted first. The font
    // is the text's font. The image holds the whole drawing once the canvas is gone: a fill of
    // the whole image may wait until something else draws. Texts are blended from the masks of
    // `text_masks` when given (kept from frame to frame by the caller), else drawn by QPainter;
    // ellipses take their rows from `ellipse_rows` when given (kept the same way), and polygons
    // with a solid brush and pen their pixels from `polygon_figures`.
    RasterCanvas(QImage& image, const QFont& font, TextMaskCache* text_masks = nullptr,
                 EllipseRowCache* ellipse_rows = nullptr,
                 PolygonFigureCache* polygon_figures = nullptr);
    ~RasterCanvas() override;
    RasterCanvas(const RasterCanvas&) = delete;
    RasterCanvas& operator=(const RasterCanvas&) = delete;

    void SetBrushStyle(graph::BrushStyle style) override { brush_style_ = style; }
    void SetBrushColor(graph::Color color) override { brush_color_ = color; }
    void SetPenStyle(graph::PenStyle style) override { pen_style_ = style; }
    void SetPenWidth(int width) override { pen_width_ = width; }
    void SetPenColor(graph::Color color) override { pen_color_ = color; }
    void SetFontColor(graph::Color color) override { font_color_ = color; }

    void FillRect(const graph::Rect& rect) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Polygon(std::span<const graph::Point> points) override;
    void PolyBezier(std::span<const graph::Point> points) override;
    void TextOut(int x, int y, std::string_view text) override;
    int TextHeight(std::string_view text) override;
    int TextWidth(std::string_view text) override;

  private:
    using Pixel = std::uint32_t;

    bool PenDraws() const { return pen_style_ == graph::PenStyle::Solid; }
    bool BrushFills() const { return brush_style_ == graph::BrushStyle::Solid; }
    int PenWidth() const { return pen_width_ > 1 ? pen_width_ : 1; }

    // [begin, end) on one row.
    struct RowSpan {
        std::int64_t begin = 0;
        std::int64_t end = 0;
    };

    // [x0, x1) on row y, clipped; the 64-bit ends let callers pass far-away coordinates.
    void Span(std::int64_t y, std::int64_t x0, std::int64_t x1, Pixel pixel);
    // One row of an ellipse, its outline either side of `inner` and its brush across it, each
    // run clipped to the image.
    void ClippedEllipseRow(std::int64_t y, const RowSpan& outer, const RowSpan& inner, bool outline,
                           Pixel pen, bool fill, Pixel brush);
    // Whether the pen's footprints at every point of the box [x0, x1] x [y0, y1] lie inside
    // the image; whether none of them reaches it.
    bool FootprintsInside(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                          int width) const;
    bool FootprintsMiss(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                        int width) const;
    void Line(graph::Point from, graph::Point to, int width, Pixel pixel);
    // Whether the line is drawn as a walk inside the image, and that walk; drawing one; drawing
    // a line that is not.
    bool PlanLine(graph::Point from, graph::Point to, int width, InsideWalk& plan) const;
    void DrawPlannedLine(const InsideWalk& plan, int width, Pixel pixel);
    void UnplannedLine(graph::Point from, graph::Point to, int width, Pixel pixel);
    template <typename Plot>
    void DrawCurvePoints(int width, Pixel pixel, const Plot& plot);
    // The upper half's rows of the ellipse in a w x h box (each under 2^15), from the cache when
    // there is one, else worked out into `scratch`.
    std::span<const std::int32_t> UpperHalfWidths(std::int64_t w, std::int64_t h,
                                                  std::vector<std::int32_t>& scratch);
    // An ellipse in such a box, wherever it lies: rows outside the image are skipped, and runs
    // are cut to the image only when the box crosses its sides.
    void SmallEllipseSpans(int left, int top, int right, int bottom, int pen_width, Pixel pen,
                           bool fill, Pixel brush);
    void EllipseSpans(int left, int top, int right, int bottom, bool outline, Pixel pen, bool fill,
                      Pixel brush);
    // Fills the polygon, keeping its runs in `runs` when given; false when the fill of the whole
    // image was left pending instead.
    bool FillPolygon(std::span<const graph::Point> points, Pixel pixel,
                     std::vector<PixelRun>* runs);
    // A polygon with a solid brush and pen, from its kept figure or kept for the next time.
    bool AroundTheImage(std::span<const graph::Point> points) const;
    void FigurePolygon(std::span<const graph::Point> points);
    bool KeepClippedEdge(const OutlineEdge& edge, int width, Pixel pen);
    QPainter& TextPainter();
    bool TextShows(int x, int y, int advance, int font_height) const;
    void TextBackground(int x, int y, int advance, int font_height);

    // A polygon edge as it steps down the rows it crosses.
    struct Edge {
        std::int64_t first_row = 0;  // the rows it crosses inside the image: [first_row, end_row)
        std::int64_t end_row = 0;
        std::int64_t x = 0;          // the first pixel right of the crossing on the current row
        std::int64_t remainder = 0;  // x less the exact crossing, in 1 / divisor: [0, divisor)
        std::int64_t divisor = 0;
        std::int64_t step = 0;  // x's growth a row: step + step_remainder / divisor
        std::int64_t step_remainder = 0;
        // Left (x 0) or right (x width) of the image on every row, an edge keeps its x, with no
        // step, remainder or divisor.
    };
    // Writes the fill of the whole image that later drawing has not yet overdrawn.
    void FlushPendingFill();

    QImage& image_;
    QFont font_;
    TextMaskCache* text_masks_ = nullptr;
    Pixel* pixels_ = nullptr;
    std::int64_t stride_ = 0;  // in pixels
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<QPainter> text_painter_;   // opened at the first text, kept for the rest
    std::vector<Edge> edges_;                  // one polygon's edges, reused
    std::vector<std::int32_t> row_crossings_;  // a band of polygon rows' edge crossings, reused
    std::vector<std::uint32_t> row_counts_;    // how many crossings each row of the band has
    CurvePointRows flattened_;                 // one Bézier run as line points, reused
    EllipseRowCache* ellipse_rows_ = nullptr;
    PolygonFigureCache* polygon_figures_ = nullptr;
    PolygonFigure figure_;                    // a polygon's figure as it is drawn, reused
    std::vector<std::int32_t> outer_widths_;  // one ellipse's upper half rows without a cache
    std::vector<std::int32_t> inner_widths_;

    graph::BrushStyle brush_style_ = graph::BrushStyle::Solid;
    graph::Color brush_color_ = graph::kWhite;
    graph::PenStyle pen_style_ = graph::PenStyle::Solid;
    int pen_width_ = 1;
    graph::Color pen_color_ = graph::kBlack;
    graph::Color font_color_ = graph::kBlack;
    graph::Point current_;
    // A fill of the whole image is kept back until something else draws: an image covered again
    // and again (large stars) is then written once.
    std::optional<Pixel> pending_fill_;
};

}  // namespace monitor
