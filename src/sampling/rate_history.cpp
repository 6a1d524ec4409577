#include "sampling/rate_history.h"

#include <algorithm>

namespace sampling {

const std::array<double, kScaleStepCount> ScaleSteps = [] {
    std::array<double, kScaleStepCount> steps{};
    double decade = 100.0;
    for (int k = 0; k < 13; ++k) {
        steps[2 * k] = decade;
        steps[2 * k + 1] = 5.0 * decade;
        decade *= 10.0;
    }
    steps[26] = decade;
    return steps;
}();

double AutoScale(const std::array<double, kHistorySize>& ring) {
    double m = 0.0;
    for (double v : ring) m = std::max(m, v);
    int i = 0;
    while (i < kScaleStepCount - 1 && m >= ScaleSteps[i]) ++i;
    return ScaleSteps[i];
}

}  // namespace sampling
