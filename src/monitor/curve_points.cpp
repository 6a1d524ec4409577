#include "monitor/curve_points.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace monitor {
namespace {

using std::int64_t;

// One coordinate of the curve as value(k) = floor(m(k) / 2^shift), m a cubic in k with whole
// coefficients: m(k) = 2 n^3 B(k / n) + n^3 when rounding to the nearest, n^3 B(k / n) when
// rounding down. n is a power of two, so the division is an arithmetic shift, and m is stepped
// by forward differences. With |coordinates| < 2^31 and n <= 2^8, |m| stays below 2^58.
class CurveAxis {
  public:
    CurveAxis(int64_t p0, int64_t p1, int64_t p2, int64_t p3, int steps_log2, bool to_nearest)
        : shift_(3 * steps_log2 + (to_nearest ? 1 : 0)) {
        const int64_t n = int64_t{1} << steps_log2;
        const auto m = [&](int64_t k) {
            const int64_t s = n - k;
            const int64_t cubic =
                s * s * s * p0 + 3 * s * s * k * p1 + 3 * s * k * k * p2 + k * k * k * p3;
            return to_nearest ? 2 * cubic + n * n * n : cubic;
        };
        const int64_t m0 = m(0), m1 = m(1), m2 = m(2), m3 = m(3);
        m_ = m0;
        d1_ = m1 - m0;
        d2_ = m2 - 2 * m1 + m0;
        d3_ = m3 - 3 * m2 + 3 * m1 - m0;
    }

    // To the next k; returns the rounded coordinate there.
    int64_t Step() {
        m_ += d1_;
        d1_ += d2_;
        d2_ += d3_;
        return m_ >> shift_;  // a floor: the shift of a negative number is arithmetic (C++20)
    }

  private:
    int shift_;
    int64_t m_ = 0;
    int64_t d1_ = 0;
    int64_t d2_ = 0;
    int64_t d3_ = 0;
};

// One axis on its own, so its stepping keeps to registers.
void AppendAxis(int64_t p0, int64_t p1, int64_t p2, int64_t p3, int steps_log2, bool to_nearest,
                std::vector<int>& out) {
    CurveAxis axis(p0, p1, p2, p3, steps_log2, to_nearest);
    const std::size_t start = out.size();
    const std::size_t n = std::size_t{1} << steps_log2;
    out.resize(start + n);
    int* at = out.data() + start;
    // A convex mix of the four points, so within the int range as they are.
    for (std::size_t k = 0; k < n; ++k) at[k] = static_cast<int>(axis.Step());
}

}  // namespace

// About a step per pixel of the control polygon's length, which bounds the curve's: rounded up
// to a power of two.
int CurveStepsLog2(const graph::Point (&piece)[4]) {
    double length = 0;  // in doubles: no overflow at the int limits
    for (int k = 0; k < 3; ++k) {
        const double dx = static_cast<double>(piece[k + 1].x) - piece[k].x;
        const double dy = static_cast<double>(piece[k + 1].y) - piece[k].y;
        length += std::sqrt(dx * dx + dy * dy);
    }
    int steps_log2 = 0;
    for (double n = 1; steps_log2 < kMaxCurveStepsLog2 && n < length; ++steps_log2) n *= 2;
    return steps_log2;
}

void AppendCurvePoints(const graph::Point (&piece)[4], int steps_log2, bool to_nearest,
                       CurvePointRows& out) {
    steps_log2 = std::clamp(steps_log2, 0, kMaxCurveStepsLog2);
    AppendAxis(piece[0].x, piece[1].x, piece[2].x, piece[3].x, steps_log2, to_nearest, out.xs);
    AppendAxis(piece[0].y, piece[1].y, piece[2].y, piece[3].y, steps_log2, to_nearest, out.ys);
}

}  // namespace monitor
