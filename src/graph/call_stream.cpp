#include "graph/call_stream.h"

#include <cstddef>
#include <utility>

namespace graph {

namespace {

// Colours keep their bits in a signed number.
std::int32_t Number(Color color) { return static_cast<std::int32_t>(color); }
Color ColorOf(std::int32_t number) { return static_cast<Color>(number); }

}  // namespace

CallStream::CallStream(TextMeasure text_height, TextMeasure text_width)
    : text_height_(std::move(text_height)), text_width_(std::move(text_width)) {}

// A count first, so that no two lists of calls give the same numbers.
void CallStream::AddPoints(CanvasOp op, std::span<const Point> points) {
    Add(op);
    Add(static_cast<std::int32_t>(points.size()));
    for (const Point& point : points) {
        Add(point.x);
        Add(point.y);
    }
}

void CallStream::SetBrushStyle(BrushStyle style) {
    Add(CanvasOp::BrushStyle);
    Add(static_cast<std::int32_t>(style));
}
void CallStream::SetBrushColor(Color color) {
    Add(CanvasOp::BrushColor);
    Add(Number(color));
}
void CallStream::SetPenStyle(PenStyle style) {
    Add(CanvasOp::PenStyle);
    Add(static_cast<std::int32_t>(style));
}
void CallStream::SetPenWidth(int width) {
    Add(CanvasOp::PenWidth);
    Add(width);
}
void CallStream::SetPenColor(Color color) {
    Add(CanvasOp::PenColor);
    Add(Number(color));
}
void CallStream::SetFontColor(Color color) {
    Add(CanvasOp::FontColor);
    Add(Number(color));
}

void CallStream::FillRect(const Rect& rect) {
    Add(CanvasOp::FillRect);
    Add(rect.left);
    Add(rect.top);
    Add(rect.right);
    Add(rect.bottom);
}
void CallStream::MoveTo(int x, int y) {
    Add(CanvasOp::MoveTo);
    Add(x);
    Add(y);
}
void CallStream::LineTo(int x, int y) {
    Add(CanvasOp::LineTo);
    Add(x);
    Add(y);
}
void CallStream::Ellipse(int left, int top, int right, int bottom) {
    Add(CanvasOp::Ellipse);
    Add(left);
    Add(top);
    Add(right);
    Add(bottom);
}
void CallStream::Polygon(std::span<const Point> points) { AddPoints(CanvasOp::Polygon, points); }
void CallStream::PolyBezier(std::span<const Point> points) {
    AddPoints(CanvasOp::PolyBezier, points);
}

void CallStream::TextOut(int x, int y, std::string_view text) {
    Add(CanvasOp::TextOut);
    Add(x);
    Add(y);
    Add(static_cast<std::int32_t>(text.size()));
    for (const char c : text) Add(static_cast<unsigned char>(c));
}

void CallStream::DrawOn(Canvas& canvas) const {
    std::size_t at = 0;
    const auto next = [this, &at] { return numbers_[at++]; };
    std::vector<Point> points;
    std::string text;
    while (at < numbers_.size()) {
        switch (static_cast<CanvasOp>(next())) {
            case CanvasOp::BrushStyle:
                canvas.SetBrushStyle(static_cast<BrushStyle>(next()));
                break;
            case CanvasOp::BrushColor:
                canvas.SetBrushColor(ColorOf(next()));
                break;
            case CanvasOp::PenStyle:
                canvas.SetPenStyle(static_cast<PenStyle>(next()));
                break;
            case CanvasOp::PenWidth:
                canvas.SetPenWidth(next());
                break;
            case CanvasOp::PenColor:
                canvas.SetPenColor(ColorOf(next()));
                break;
            case CanvasOp::FontColor:
                canvas.SetFontColor(ColorOf(next()));
                break;
            case CanvasOp::FillRect: {
                Rect rect;
                rect.left = next();
                rect.top = next();
                rect.right = next();
                rect.bottom = next();
                canvas.FillRect(rect);
                break;
            }
            case CanvasOp::MoveTo: {
                const int x = next();
                canvas.MoveTo(x, next());
                break;
            }
            case CanvasOp::LineTo: {
                const int x = next();
                canvas.LineTo(x, next());
                break;
            }
            case CanvasOp::Ellipse: {
                const int left = next();
                const int top = next();
                const int right = next();
                canvas.Ellipse(left, top, right, next());
                break;
            }
            case CanvasOp::Polygon:
            case CanvasOp::PolyBezier: {
                const bool polygon = static_cast<CanvasOp>(numbers_[at - 1]) == CanvasOp::Polygon;
                points.resize(static_cast<std::size_t>(next()));
                for (Point& point : points) {
                    point.x = next();
                    point.y = next();
                }
                if (polygon) {
                    canvas.Polygon(points);
                } else {
                    canvas.PolyBezier(points);
                }
                break;
            }
            case CanvasOp::TextOut: {
                const int x = next();
                const int y = next();
                text.resize(static_cast<std::size_t>(next()));
                for (char& c : text) c = static_cast<char>(next());
                canvas.TextOut(x, y, text);
                break;
            }
            case CanvasOp::TextHeight:
            case CanvasOp::TextWidth:
                break;  // never kept: they draw nothing
        }
    }
}

}  // namespace graph
