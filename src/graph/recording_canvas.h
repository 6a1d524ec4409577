// A canvas that draws nothing and lists every call, each drawing call with the brush, pen and
// font it was made with: what tests compare and benchmarks measure the renderer's own cost with.
#pragma once

#include <string>
#include <vector>

#include "graph/canvas.h"

namespace graph {

enum class CanvasOp {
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
    TextHeight,
    TextWidth,
};

// The canvas settings at the moment of a call.
struct CanvasState {
    BrushStyle brush_style = BrushStyle::Solid;
    Color brush_color = kWhite;
    PenStyle pen_style = PenStyle::Solid;
    int pen_width = 1;
    Color pen_color = kBlack;
    Color font_color = kBlack;
    friend bool operator==(const CanvasState&, const CanvasState&) = default;
};

struct CanvasCall {
    CanvasOp op;
    CanvasState state;          // after the call, for the setters
    Rect rect;                  // FillRect, Ellipse
    std::vector<Point> points;  // MoveTo, LineTo, TextOut: one; Polygon, PolyBezier: all
    std::string text;           // TextOut, TextHeight, TextWidth
};

class RecordingCanvas final : public Canvas {
  public:
    // Text measures of a fixed-pitch font, so tests can predict where text goes.
    explicit RecordingCanvas(int text_height = 12, int char_width = 7)
        : text_height_(text_height), char_width_(char_width) {}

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
    int TextHeight(std::string_view text) override;
    int TextWidth(std::string_view text) override;

    const std::vector<CanvasCall>& Calls() const { return calls_; }
    // The calls of one kind, in order.
    std::vector<CanvasCall> CallsOf(CanvasOp op) const;
    // Forgets the calls but keeps the settings, as a real canvas does between paints.
    void ClearCalls() { calls_.clear(); }

  private:
    CanvasCall& Record(CanvasOp op);

    int text_height_;
    int char_width_;
    CanvasState state_;
    std::vector<CanvasCall> calls_;
};

}  // namespace graph
