#include "graph/call_stream.h"

#include <cstddef>
#include <utility>

namespace graph {

enum class CallStream::Call : std::int32_t {
    BrushStyle,
    BrushColor,
    PenStyle,
    PenWidth,
    PenColor,
    FontColor,
    FillRect,
    MoveTo,
    LineTo,
    Ellipse,
    Polygon,
    PolyBezier,
    TextOut,
};

namespace {

// Colours keep their bits in a signed number.
std::int32_t Number(Color color) { return static_cast<std::int32_t>(color); }
Color ColorOf(std::int32_t number) { return static_cast<Color>(number); }

}  // namespace

CallStream::CallStream(TextMeasure text_height, TextMeasure text_width)
    : text_height_(std::move(text_height)), text_width_(std::move(text_width)) {}

// A count first, so that no two lists of calls give the same numbers.
void CallStream::AddPoints(Call call, std::span<const Point> points) {
    Add(call);
    Add(static_cast<std::int32_t>(points.size()));
    for (const Point& point : points) {
        Add(point.x);
        Add(point.y);
    }
}

void CallStream::SetBrushStyle(BrushStyle style) {
    Add(Call::BrushStyle);
    Add(static_cast<std::int32_t>(style));
}
void CallStream::SetBrushColor(Color color) {
    Add(Call::BrushColor);
    Add(Number(color));
}
void CallStream::SetPenStyle(PenStyle style) {
    Add(Call::PenStyle);
    Add(static_cast<std::int32_t>(style));
}
void CallStream::SetPenWidth(int width) {
    Add(Call::PenWidth);
    Add(width);
}
void CallStream::SetPenColor(Color color) {
    Add(Call::PenColor);
    Add(Number(color));
}
void CallStream::SetFontColor(Color color) {
    Add(Call::FontColor);
    Add(Number(color));
}

void CallStream::FillRect(const Rect& rect) {
    Add(Call::FillRect);
    Add(rect.left);
    Add(rect.top);
    Add(rect.right);
    Add(rect.bottom);
}
void CallStream::MoveTo(int x, int y) {
    Add(Call::MoveTo);
    Add(x);
    Add(y);
}
void CallStream::LineTo(int x, int y) {
    Add(Call::LineTo);
    Add(x);
    Add(y);
}
void CallStream::Ellipse(int left, int top, int right, int bottom) {
    Add(Call::Ellipse);
    Add(left);
    Add(top);
    Add(right);
    Add(bottom);
}
void CallStream::Polygon(std::span<const Point> points) { AddPoints(Call::Polygon, points); }
void CallStream::PolyBezier(std::span<const Point> points) { AddPoints(Call::PolyBezier, points); }

void CallStream::TextOut(int x, int y, std::string_view text) {
    Add(Call::TextOut);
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
        switch (static_cast<Call>(next())) {
            case Call::BrushStyle:
                canvas.SetBrushStyle(static_cast<BrushStyle>(next()));
                break;
            case Call::BrushColor:
                canvas.SetBrushColor(ColorOf(next()));
                break;
            case Call::PenStyle:
                canvas.SetPenStyle(static_cast<PenStyle>(next()));
                break;
            case Call::PenWidth:
                canvas.SetPenWidth(next());
                break;
            case Call::PenColor:
                canvas.SetPenColor(ColorOf(next()));
                break;
            case Call::FontColor:
                canvas.SetFontColor(ColorOf(next()));
                break;
            case Call::FillRect: {
                Rect rect;
                rect.left = next();
                rect.top = next();
                rect.right = next();
                rect.bottom = next();
                canvas.FillRect(rect);
                break;
            }
            case Call::MoveTo: {
                const int x = next();
                canvas.MoveTo(x, next());
                break;
            }
            case Call::LineTo: {
                const int x = next();
                canvas.LineTo(x, next());
                break;
            }
            case Call::Ellipse: {
                const int left = next();
                const int top = next();
                const int right = next();
                canvas.Ellipse(left, top, right, next());
                break;
            }
            case Call::Polygon:
            case Call::PolyBezier: {
                const bool polygon = static_cast<Call>(numbers_[at - 1]) == Call::Polygon;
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
            case Call::TextOut: {
                const int x = next();
                const int y = next();
                text.resize(static_cast<std::size_t>(next()));
                for (char& c : text) c = static_cast<char>(next());
                canvas.TextOut(x, y, text);
                break;
            }
        }
    }
}

}  // namespace graph
