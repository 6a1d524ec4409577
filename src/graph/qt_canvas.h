// The graph canvas over a QPainter, with the window system's pixel rules as far as QPainter
// allows: no anti-aliasing; FillRect fills [left, right) x [top, bottom); a one-pixel LineTo
// stops short of its end point (flat cap), a wider pen has round ends and joins; Ellipse keeps
// a one-pixel outline inside [left, right) x [top, bottom); text is anchored at its top-left
// corner in the painter's current font, on the brush colour unless the brush is clear.
#pragma once

#include <QColor>
#include <QPainter>

#include "graph/canvas.h"

namespace graph {

QColor ToQColor(Color color);
Color FromQColor(const QColor& color);

class QtCanvas final : public Canvas {
  public:
    // The painter must outlive the canvas; the painter's font is the canvas's font.
    explicit QtCanvas(QPainter& painter);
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

    QPainter& painter_;
    BrushStyle brush_style_ = BrushStyle::Solid;
    Color brush_color_ = kWhite;
    PenStyle pen_style_ = PenStyle::Solid;
    int pen_width_ = 1;
    Color pen_color_ = kBlack;
    Color font_color_ = kBlack;
    QPoint current_;
};

}  // namespace graph
