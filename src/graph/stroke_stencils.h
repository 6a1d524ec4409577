// A wide pen's line or curve has the same shape wherever it falls, and the line, step and
// waveform styles draw the same shapes again as the samples move left: each shape is stroked by
// QPainter once into a one-bit stencil of its own and then only filled in the pen's colour where
// it lies. A stroke at whole-pixel offsets covers the same pixels, so the pictures are unchanged.
#pragma once

#include <QBitmap>
#include <QPoint>
#include <array>
#include <cstddef>
#include <unordered_map>

namespace graph {

struct StrokeKey {
    int pen_width = 0;
    int count = 0;                 // how many of `offsets` are used: 2 for a line, 6 for a curve
    std::array<int, 6> offsets{};  // the other points' x, y in turn, from the first point
    friend bool operator==(const StrokeKey&, const StrokeKey&) = default;
};

struct StrokeKeyHash {
    std::size_t operator()(const StrokeKey& key) const;
};

struct Stencil {
    QBitmap bits;   // set where the pen covers a pixel
    QPoint offset;  // of the stencil's top left corner from the shape's first point
};

class StrokeStencils {
  public:
    // Where a new shape's stencil goes: the bounding box of the first point at (0, 0) and the
    // key's offsets, with the pen's reach around it. Empty if the shape is too large to keep.
    static QRect StencilBox(const StrokeKey& key);

    // The kept stencil, or one with null bits the caller makes in `box`, the key's StencilBox
    // (it is then kept).
    Stencil& Slot(const StrokeKey& key, const QRect& box);
    std::size_t Size() const { return stencils_.size(); }

  private:
    std::unordered_map<StrokeKey, Stencil, StrokeKeyHash> stencils_;
    std::size_t bytes_ = 0;
};

}  // namespace graph
