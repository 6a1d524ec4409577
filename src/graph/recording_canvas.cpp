/*
 * Turns every canvas call into an entry of one list instead of drawing. A setter first changes the
 * shared settings and then records, so its entry shows the new value; the other calls record the
 * settings as they stand and then fill in their own rectangle, points or text. The text measures
 * are computed from the two numbers given to the constructor, and asking for them is recorded too.
 */
#include "graph/recording_canvas.h"

namespace graph {

// The reference points into the list, so it holds only until the next call is recorded; callers
// fill it in at once.
CanvasCall& RecordingCanvas::Record(CanvasOp op) {
    calls_.push_back(CanvasCall{op, state_, {}, {}, {}});
    return calls_.back();
}

void RecordingCanvas::SetBrushStyle(BrushStyle style) {
    state_.brush_style = style;
    Record(CanvasOp::BrushStyle);
}

void RecordingCanvas::SetBrushColor(Color color) {
    state_.brush_color = color;
    Record(CanvasOp::BrushColor);
}

void RecordingCanvas::SetPenStyle(PenStyle style) {
    state_.pen_style = style;
    Record(CanvasOp::PenStyle);
}

void RecordingCanvas::SetPenWidth(int width) {
    state_.pen_width = width;
    Record(CanvasOp::PenWidth);
}

void RecordingCanvas::SetPenColor(Color color) {
    state_.pen_color = color;
    Record(CanvasOp::PenColor);
}

void RecordingCanvas::SetFontColor(Color color) {
    state_.font_color = color;
    Record(CanvasOp::FontColor);
}

void RecordingCanvas::FillRect(const Rect& rect) { Record(CanvasOp::FillRect).rect = rect; }

void RecordingCanvas::MoveTo(int x, int y) { Record(CanvasOp::MoveTo).points = {{x, y}}; }

void RecordingCanvas::LineTo(int x, int y) { Record(CanvasOp::LineTo).points = {{x, y}}; }

void RecordingCanvas::Ellipse(int left, int top, int right, int bottom) {
    Record(CanvasOp::Ellipse).rect = {left, top, right, bottom};
}

void RecordingCanvas::Polygon(std::span<const Point> points) {
    Record(CanvasOp::Polygon).points.assign(points.begin(), points.end());
}

void RecordingCanvas::PolyBezier(std::span<const Point> points) {
    Record(CanvasOp::PolyBezier).points.assign(points.begin(), points.end());
}

void RecordingCanvas::TextOut(int x, int y, std::string_view text) {
    CanvasCall& call = Record(CanvasOp::TextOut);
    call.points = {{x, y}};
    call.text = text;
}

int RecordingCanvas::TextHeight(std::string_view text) {
    Record(CanvasOp::TextHeight).text = text;
    return text_height_;
}

int RecordingCanvas::TextWidth(std::string_view text) {
    Record(CanvasOp::TextWidth).text = text;
    // Counts bytes, not characters: at 7 per byte, "abc" is 21 wide and a two-byte UTF-8 letter
    // 14.
    return char_width_ * static_cast<int>(text.size());
}

std::vector<CanvasCall> RecordingCanvas::CallsOf(CanvasOp op) const {
    std::vector<CanvasCall> result;
    for (const CanvasCall& call : calls_)
        if (call.op == op) result.push_back(call);
    return result;
}

}  // namespace graph
