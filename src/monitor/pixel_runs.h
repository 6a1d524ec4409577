// Writing one colour over a run of 32-bit pixels, the innermost loop of the image canvas: runs
// are short (a few to a few hundred pixels) and there are thousands of them a frame, so the
// call must cost little beyond its stores, at every optimisation level.
#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>

namespace monitor {

// Four pixels a store; the last store may overlap the one before it instead of a tail loop.
// Very long runs go to the C library's wide fill, which picks the machine's widest stores.
inline void FillRun(std::uint32_t* first, std::int64_t count, std::uint32_t pixel) {
    if (count < 4) {
        if (count > 0) first[0] = pixel;
        if (count > 1) first[1] = pixel;
        if (count > 2) first[2] = pixel;
        return;
    }
    if (count >= 256) {
        static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
        std::wmemset(reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(pixel),
                     static_cast<std::size_t>(count));
        return;
    }
    __extension__ using Quad = std::uint32_t __attribute__((vector_size(16)));
    const Quad quad = {pixel, pixel, pixel, pixel};
    std::int64_t i = 0;
    for (; i + 4 <= count; i += 4) std::memcpy(first + i, &quad, sizeof quad);
    if (i < count) std::memcpy(first + count - 4, &quad, sizeof quad);
}

}  // namespace monitor
