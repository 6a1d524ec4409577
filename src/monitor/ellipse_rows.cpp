#include "monitor/ellipse_rows.h"

#include <algorithm>

namespace monitor {

void ComputeUpperHalfWidths(std::int64_t w, std::int64_t h, std::vector<std::int32_t>& out) {
    // A row's half width u is the largest with f = u^2 h^2 + v^2 w^2 - w^2 h^2 <= 0, v being the
    // row centre's doubled distance from the box's. Walked from the middle row up, where u only
    // shrinks, with f and its steps kept up to date by additions: w + h / 2 steps for the half.
    const std::int64_t h2 = h * h;
    const std::int64_t w2 = w * w;
    out.resize(static_cast<std::size_t>((h + 1) / 2));
    std::int64_t v = h % 2 != 0 ? 0 : -1;  // the middle row's, or the upper of the two middle rows'
    std::int64_t u = w;
    std::int64_t f = u * u * h2 + v * v * w2 - w2 * h2;
    std::int64_t shrink = (2 * u - 1) * h2;  // f's fall when u goes down by one
    for (std::size_t j = out.size(); j-- > 0;) {
        while (f > 0 && u > 0) {
            f -= shrink;
            shrink -= 2 * h2;
            --u;
        }
        out[j] = static_cast<std::int32_t>(u);
        f += (4 - 4 * v) * w2;  // to the row above: v - 2
        v -= 2;
    }
}

std::span<const std::int32_t> EllipseRowCache::UpperHalfWidths(std::int64_t w, std::int64_t h) {
    if (slots_.empty()) slots_.resize(kSlots);
    const auto key = static_cast<std::uint32_t>((w & 0xFFFF) << 16 | (h & 0xFFFF));
    Slot& slot = slots_[(key * 0x9E3779B1u) >> 22];  // the top 10 bits: one of 1024 slots
    static_assert(kSlots == 1024);
    if (slot.w != w || slot.h != h) {
        slot.w = w;
        slot.h = h;
        ComputeUpperHalfWidths(w, h, slot.widths);
    }
    return slot.widths;
}

std::size_t EllipseRowCache::Size() const {
    return static_cast<std::size_t>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.w >= 0; }));
}

}  // namespace monitor
