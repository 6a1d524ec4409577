#include "graph/stroke_stencils.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>

namespace graph {
namespace {

// A segment or curve of the design box is at most about 20 x 115 pixels. Larger shapes (a
// full-screen box) are stroked each time; the kept stencils stay under 256 KB together.
constexpr int kLargestKeptSide = 256;
constexpr std::size_t kKeptBytes = std::size_t{256} << 10;
constexpr std::size_t kBytesPerStencil = 160;  // what a kept stencil costs beyond its pixels
// A 2-pixel pen's level or upright line is one rectangle. Beyond three, the bitmap fills faster
// (measured on the line, step and waveform frames).
constexpr int kMostKeptRects = 3;

std::size_t StencilBytes(const Stencil& stencil) {
    const auto row_bytes = static_cast<std::size_t>((stencil.bits.width() + 31) / 32 * 4);
    return row_bytes * static_cast<std::size_t>(stencil.bits.height()) +
           static_cast<std::size_t>(stencil.rects.rectCount()) * sizeof(QRect) + kBytesPerStencil;
}

}  // namespace

Stencil Stencil::Of(QBitmap bits, QPoint offset) {
    Stencil stencil;
    QRegion rects(bits);
    if (rects.rectCount() <= kMostKeptRects) {
        stencil.rects = rects.translated(offset);
    } else {
        stencil.bits = std::move(bits);
        stencil.offset = offset;
    }
    return stencil;
}

std::size_t StrokeKeyHash::operator()(const StrokeKey& key) const {
    std::size_t hash = std::hash<int>{}(key.pen_width);
    const auto mix = [&hash](int value) {
        hash ^= static_cast<std::size_t>(static_cast<std::uint32_t>(value)) +
                0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    };
    mix(key.count);
    for (int i = 0; i < key.count; ++i) mix(key.offsets[static_cast<std::size_t>(i)]);
    return hash;
}

QRect StrokeStencils::StencilBox(const StrokeKey& key) {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    for (int i = 0; i + 1 < key.count; i += 2) {
        const int x = key.offsets[static_cast<std::size_t>(i)];
        const int y = key.offsets[static_cast<std::size_t>(i + 1)];
        // Compared before the box grows, so a far point cannot overflow it.
        if (std::abs(x) > kLargestKeptSide || std::abs(y) > kLargestKeptSide) return {};
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
    }
    if (right - left > kLargestKeptSide || bottom - top > kLargestKeptSide) return {};
    // A pen reaches at most its width beyond the points, whatever its caps and joins.
    const int reach = std::max(key.pen_width, 1);
    return QRect(QPoint(left - reach, top - reach), QPoint(right + reach, bottom + reach));
}

const Stencil* StrokeStencils::Find(const StrokeKey& key) const {
    const auto found = stencils_.find(key);
    return found == stencils_.end() ? nullptr : &found->second;
}

const Stencil& StrokeStencils::Keep(const StrokeKey& key, Stencil stencil) {
    // Shapes that stop coming back are dropped together once the budget is spent.
    const std::size_t bytes = StencilBytes(stencil);
    if (bytes_ + bytes > kKeptBytes) {
        stencils_.clear();
        bytes_ = 0;
    }
    bytes_ += bytes;
    return stencils_[key] = std::move(stencil);
}

}  // namespace graph
