#include "monitor/curve_points.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace monitor {
namespace {

using std::int64_t;

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// One coordinate of the curve as value(k) = m(k) / divisor, m a cubic in k with whole
// coefficients: m(k) = 2 n^3 B(k / n) + n^3 when rounding to the nearest, n^3 B(k / n) when
// rounding down. m is stepped by forward differences and kept as quotient and remainder, so no
// step divides unless the curve jumps more than a pixel. With |coordinates| < 2^31 and n <= 256,
// |m| stays below 2^58.
class CurveAxis {
  public:
    CurveAxis(int64_t p0, int64_t p1, int64_t p2, int64_t p3, int64_t n, bool to_nearest)
        : divisor_(to_nearest ? 2 * n * n * n : n * n * n) {
        const auto m = [&](int64_t k) {
            const int64_t s = n - k;
            const int64_t cubic =
                s * s * s * p0 + 3 * s * s * k * p1 + 3 * s * k * k * p2 + k * k * k * p3;
            return to_nearest ? 2 * cubic + n * n * n : cubic;
        };
        const int64_t m0 = m(0), m1 = m(1), m2 = m(2), m3 = m(3);
        d1_ = m1 - m0;
        d2_ = m2 - 2 * m1 + m0;
        d3_ = m3 - 3 * m2 + 3 * m1 - m0;
        quotient_ = FloorDiv(m0, divisor_);
        remainder_ = m0 - quotient_ * divisor_;
    }

    // To the next k; returns the rounded coordinate there.
    int64_t Step() {
        remainder_ += d1_;
        d1_ += d2_;
        d2_ += d3_;
        // A pixel either way is the common step, taken without branches: which way it goes
        // is as good as random.
        const bool up = remainder_ >= divisor_;
        const bool down = remainder_ < 0;
        quotient_ += (up ? 1 : 0) - (down ? 1 : 0);
        remainder_ += (down ? divisor_ : 0) - (up ? divisor_ : 0);
        if (remainder_ >= divisor_ || remainder_ < 0) {  // a jump of more than a pixel
            const int64_t more = FloorDiv(remainder_, divisor_);
            quotient_ += more;
            remainder_ -= more * divisor_;
        }
        return quotient_;
    }

  private:
    int64_t divisor_;
    int64_t d1_ = 0;
    int64_t d2_ = 0;
    int64_t d3_ = 0;
    int64_t quotient_ = 0;
    int64_t remainder_ = 0;  // [0, divisor)
};

}  // namespace

void AppendCurvePoints(const graph::Point (&piece)[4], int steps, bool to_nearest,
                       std::vector<graph::Point>& out) {
    const int64_t n = std::clamp(steps, 1, 256);
    CurveAxis x(piece[0].x, piece[1].x, piece[2].x, piece[3].x, n, to_nearest);
    CurveAxis y(piece[0].y, piece[1].y, piece[2].y, piece[3].y, n, to_nearest);
    // Room for every point first, so the loop only stores; the repeats are trimmed after.
    std::size_t size = out.size();
    out.resize(size + static_cast<std::size_t>(n));
    graph::Point last = size > 0 ? out[size - 1] : graph::Point{INT_MIN, INT_MIN};
    for (int64_t k = 1; k <= n; ++k) {
        // A convex mix of the four points, so within the int range as they are.
        const graph::Point at{static_cast<int>(x.Step()), static_cast<int>(y.Step())};
        out[size] = at;
        size += at != last ? 1 : 0;
        last = at;
    }
    out.resize(size);
}

}  // namespace monitor
