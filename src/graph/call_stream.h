// A canvas that draws nothing and keeps each call and its arguments as numbers, so that two
// drawings are told equal or not at little cost and either can be drawn later: the window's
// frame compares each tick's with the one it shows and draws only a new one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "graph/canvas.h"
#include "graph/recording_canvas.h"

namespace graph {

// How a font measures a text, in pixels.
using TextMeasure = std::function<int(std::string_view)>;

class CallStream final : public Canvas {
  public:
    // Texts are measured as the font that draws them measures them.
    CallStream(TextMeasure text_height, TextMeasure text_width);

    void SetBrushStyle(BrushStyle style) override;
    void SetBrushColor(Color color) override;
    void SetPenStyle(PenStyle style) override;
    void SetPenWidth(int width) override;
    void SetPenColor(Color color) override;
    void SetFontColor(Color color) override;
    void FillRect(const Rect& rect) override;
    void MoveTo(int x, int y) override;
    void LineTo(int x, int y) override;
    void Ellipse(int left, int top, int right, int bottom) override;
    void Polygon(std::span<const Point> points) override;
    void PolyBezier(std::span<const Point> points) override;
    void TextOut(int x, int y, std::string_view text) override;
    // Measures draw nothing: what they give back shows in the calls made with it.
    int TextHeight(std::string_view text) override { return text_height_(text); }
    int TextWidth(std::string_view text) override { return text_width_(text); }

    // The same calls in the same order: the same drawing.
    bool SameCalls(const CallStream& other) const { return numbers_ == other.numbers_; }
    bool Empty() const { return numbers_.empty(); }
    void Clear() { numbers_.clear(); }  // keeps the room for the next drawing
    // Makes the calls again on `canvas`.
    void DrawOn(Canvas& canvas) const;

  private:
    void Add(CanvasOp op) { numbers_.push_back(static_cast<std::int32_t>(op)); }
    void Add(std::int32_t number) { numbers_.push_back(number); }
    void AddPoints(CanvasOp op, std::span<const Point> points);

    TextMeasure text_height_;
    TextMeasure text_width_;
    std::vector<std::int32_t> numbers_;
};

}  // namespace graph
