// A wide pen's line or curve has the same shape wherever it falls, and the line, step and
// waveform styles draw the same shapes again as the samples move left: each shape is stroked by
// QPainter once into a one-bit stencil of its own and then only filled in the pen's colour where
// it lies. A stroke at whole-pixel offsets covers the same pixels, so the pictures are unchanged.
#pragma once

#include <QBitmap>
#include <QPoint>
#include <QRegion>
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

// A shape is kept as a few rectangles when it is one (a level or upright line, as the step style
// draws): filling them costs a fraction of drawing a bitmap, which looks at every bit. Any other
// shape covers a new run of pixels on each row, and filling row by row would cost more than
// the bitmap.
struct Stencil {
    // From the pen's pixels in `bits`, whose top left corner lies at `offset` from the shape's
    // first point.
    static Stencil Of(QBitmap bits, QPoint offset);

    QRegion rects;  // the pixels the pen covers, the first point at (0, 0), if bits is null
    QBitmap bits;   // set where the pen covers a pixel
    QPoint offset;  // of the bits' top left corner from the shape's first point
};

class StrokeStencils {
  public:
    // Where a new shape's stencil goes: the bounding box of the first point at (0, 0) and the
    // key's offsets, with the pen's reach around it. Empty if the shape is too large to keep.
    static QRect StencilBox(const StrokeKey& key);

    // The kept stencil, or null.
    const Stencil* Find(const StrokeKey& key) const;
    // Keeps a stencil the caller made for `key`; the one kept.
    const Stencil& Keep(const StrokeKey& key, Stencil stencil);
    std::size_t Size() const { return stencils_.size(); }

  private:
    std::unordered_map<StrokeKey, Stencil, StrokeKeyHash> stencils_;
    std::size_t bytes_ = 0;
};

}  // namespace graph
