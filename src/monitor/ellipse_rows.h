// The rows of an ellipse as the image canvas fills them, worked out once per box size and kept
// between frames: the dot styles draw some forty discs a frame, and from one tick to the next
// nearly all of them keep their sizes, only moving along.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace monitor {

// The half widths u, in doubled coordinates (pixel i's centre is 2i + 1), of the upper half's
// rows of the ellipse inscribed in a w x h box, top row first: row j's pixels are those whose
// doubled centre lies within u of the box's doubled centre, left + right. w and h are under
// 2^15, which keeps the products in 64 bits.
void ComputeUpperHalfWidths(std::int64_t w, std::int64_t h, std::vector<std::int32_t>& out);

// Upper half widths by box size. Direct-mapped: each size has one slot, and a size that falls
// in a taken slot replaces what was there, so a lookup is one comparison and the cache never
// holds more than its slots.
class EllipseRowCache {
  public:
    std::span<const std::int32_t> UpperHalfWidths(std::int64_t w, std::int64_t h);
    // The sizes held.
    std::size_t Size() const;

    static constexpr std::size_t kSlots = 1024;

  private:
    struct Slot {
        std::int64_t w = -1;  // -1: empty
        std::int64_t h = -1;
        std::vector<std::int32_t> widths;
    };

    std::vector<Slot> slots_;  // kSlots once first used
};

}  // namespace monitor
