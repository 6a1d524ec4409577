// Writing one colour over a run of 32-bit pixels, the innermost loop of the image canvas: runs
// are short (a few to a few hundred pixels) and there are thousands of them a frame, so the
// call must cost little beyond its stores, at every optimisation level.
#pragma once

#include <cstdint>
#include <cstring>
#include <cwchar>

namespace monitor {

// Four pixels with one store.
inline void FillFour(std::uint32_t* first, std::uint32_t pixel) {
    __extension__ using Quad = std::uint32_t __attribute__((vector_size(16)));
    const Quad quad = {pixel, pixel, pixel, pixel};
    std::memcpy(first, &quad, sizeof quad);
}

// Four pixels a store, two stores a step; the last stores may overlap those before them instead
// of a tail loop. Runs of 32 and more go to the C library's wide fill, which picks the
// machine's widest stores and is then worth its call.
inline void FillRun(std::uint32_t* first, std::int64_t count, std::uint32_t pixel) {
    if (count < 4) {
        if (count > 0) first[0] = pixel;
        if (count > 1) first[1] = pixel;
        if (count > 2) first[2] = pixel;
        return;
    }
    __extension__ using Quad = std::uint32_t __attribute__((vector_size(16)));
    const Quad quad = {pixel, pixel, pixel, pixel};
    if (count <= 8) {
        std::memcpy(first, &quad, sizeof quad);
        std::memcpy(first + count - 4, &quad, sizeof quad);
        return;
    }
    if (count >= 32) {
        static_assert(sizeof(wchar_t) == sizeof(std::uint32_t));
        std::wmemset(reinterpret_cast<wchar_t*>(first), static_cast<wchar_t>(pixel),
                     static_cast<std::size_t>(count));
        return;
    }
    for (std::int64_t i = 0; i + 8 <= count; i += 8) {
        std::memcpy(first + i, &quad, sizeof quad);
        std::memcpy(first + i + 4, &quad, sizeof quad);
    }
    std::memcpy(first + count - 8, &quad, sizeof quad);
    std::memcpy(first + count - 4, &quad, sizeof quad);
}

}  // namespace monitor
