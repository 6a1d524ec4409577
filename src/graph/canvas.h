// The drawing surface the graph renderer paints on: a small GDI-like canvas with a brush, a pen,
// a font colour and a current point, so the renderer never knows whether it draws into a window,
// an image or a recorder.
#pragma once

#include <span>
#include <string_view>

#include "base/color.h"

namespace graph {

// The program's one colour value; the renderer is only handed resolved ones (top byte 0).
using base::Color;
using base::kBlack;
using base::kWhite;

enum class BrushStyle { Solid, Clear };
enum class PenStyle { Solid, Clear };

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// Edges as the window system gives them: [left, right) x [top, bottom).
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    friend bool operator==(const Rect&, const Rect&) = default;
};

class Canvas {
  public:
    virtual ~Canvas() = default;

    virtual void SetBrushStyle(BrushStyle style) = 0;
    virtual void SetBrushColor(Color color) = 0;
    virtual void SetPenStyle(PenStyle style) = 0;
    virtual void SetPenWidth(int width) = 0;
    virtual void SetPenColor(Color color) = 0;
    virtual void SetFontColor(Color color) = 0;

    // Fills [left, right) x [top, bottom) with the brush; a clear brush fills nothing.
    virtual void FillRect(const Rect& rect) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // A line in the pen from the current point to (x, y), which becomes the current point.
    virtual void LineTo(int x, int y) = 0;
    // An ellipse inscribed in the box, outlined with the pen and filled with the brush.
    virtual void Ellipse(int left, int top, int right, int bottom) = 0;
    // A closed figure outlined with the pen and filled with the brush (alternate filling).
    virtual void Polygon(std::span<const Point> points) = 0;
    // Cubic Bézier pieces in the pen: a start point and three points per piece (3n + 1 in all);
    // any other count draws nothing. The current point does not move.
    virtual void PolyBezier(std::span<const Point> points) = 0;
    // Text with its top-left corner at (x, y), in the font colour; the background behind it is
    // the brush colour while the brush is solid and left alone while it is clear.
    virtual void TextOut(int x, int y, std::string_view text) = 0;
    virtual int TextHeight(std::string_view text) = 0;
    virtual int TextWidth(std::string_view text) = 0;
};

}  // namespace graph
