// The graph canvas over a QPainter, with the window system's pixel rules as far as QPainter
// allows: no anti-aliasing; FillRect fills [left, right) x [top, bottom); a one-pixel LineTo
// stops short of its end point (flat cap), a wider pen has round ends and joins; Ellipse keeps
// a one-pixel outline inside [left, right) x [top, bottom); text is anchored at its top-left
// corner in the painter's current font, on the brush colour unless the brush is clear.
#pragma once

#include <QColor>
#include <QPainter>

#include "graph/canvas.h"
#include "graph/kept_shapes.h"

namespace graph {

QColor ToQColor(Color color);
Color FromQColor(const QColor& color);

class QtCanvas final : public Canvas {
  public:
    // The painter (and the kept shapes, when given) must outlive the canvas; the painter's font
    // is the canvas's font. With `kept`, ellipses are drawn once into images and copied, a wide
    // pen's polygon outlines are made once as paths and filled, and its lines and curves are
    // stroked once into stencils and filled through them.
    explicit QtCanvas(QPainter& painter, KeptShapes* kept = nullptr);
    ~QtCanvas() override;
    QtCanvas(const QtCanvas&) = delete;
    QtCanvas& operator=(const QtCanvas&) = delete;

    void SetBrushStyle(BrushStyle style) override { brush_style_ = style; }
    void SetBrushColor(Color color) override { brush_color_ = color; }
    void SetPenStyle(PenStyle style) override { pen_style_ = style; }
    void SetPenWidth(int width) override { pen_width_ = width; }
    void SetPenColor(Color color) override { pen_color_ = color; }
    void SetFontColor(Color color) override { font_color_ = color; }

    void FillRect(const Rect& rect) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Polygon(std::span<const Point> points) override;
    void PolyBezier(std::span<const Point> points) override;
    void TextOut(int x, int y, std::string_view text) override;
    int TextHeight(std::string_view text) override;
    int TextWidth(std::string_view text) override;

  private:
    QPen Pen() const;
    QBrush Brush() const;
    void DrawThinLine(QPoint from, QPoint to);
    // Strokes the wide pen's shape through `from` and the key's offsets from its kept stencil;
    // false if the shape is not kept (the caller strokes it).
    template <typename Stroke>
    bool StrokeFromStencil(QPoint from, const StrokeKey& key, const Stroke& stroke);
    bool StrokeLineFromStencil(QPoint from, QPoint to);
    // Rows of one colour come one below the other (the background): they are filled as one.
    void FlushFill();
    static bool AllNear(std::span<const Point> points);
    // Fills the wide pen's outline of the figure through `points` from the kept outlines.
    template <typename MakeFigure>
    void FillOutline(std::span<const Point> points, const MakeFigure& make_figure);
    void DrawEllipse(QPainter& painter, const QRect& box) const;

    QPainter& painter_;
    KeptShapes* kept_;
    BrushStyle brush_style_ = BrushStyle::Solid;
    Color brush_color_ = kWhite;
    PenStyle pen_style_ = PenStyle::Solid;
    int pen_width_ = 1;
    Color pen_color_ = kBlack;
    Color font_color_ = kBlack;
    QPoint current_;
    QRect pending_fill_;  // not yet filled, in brush colour `pending_fill_color_`
    Color pending_fill_color_ = 0;
};

}  // namespace graph
