// The last 20 samples of both directions, the random placements beside them, and the automatic
// full scale chosen from them.
#pragma once

#include <array>
#include <cstdint>

namespace sampling {

inline constexpr int kHistorySize = 20;

struct RateHistory {
    std::array<double, kHistorySize> sent{};
    std::array<double, kHistorySize> rcvd{};
    int history_pos = 0;  // slot of the newest sample of both rings

    // Moves the write position to the next slot: 1, 2, ..., 19, 0, 1, ...
    void Advance() { history_pos = history_pos >= kHistorySize - 1 ? 0 : history_pos + 1; }
    // Every slot to 0; the write position stays.
    void Clear() {
        sent.fill(0.0);
        rcvd.fill(0.0);
    }
    // The slot of the i-th oldest sample (i = 0 the oldest, 19 the newest).
    int SlotOf(int i) const { return (history_pos + 1 + i) % kHistorySize; }
};

inline constexpr int kScatterRings = 4;
inline constexpr int kRandomMax = 32767;

struct ScatterHistory {
    std::array<std::array<int, kHistorySize>, kScatterRings> rings{};
};

// The pseudo-random integers 0..32767 of the scatter rings; one object per window, seeded once.
class ScatterRandom {
  public:
    explicit ScatterRandom(std::uint32_t seed = 1) : state_(seed) {}
    void Seed(std::uint32_t seed) { state_ = seed; }
    int Next() {
        state_ = state_ * 1103515245u + 12345u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

  private:
    std::uint32_t state_;
};

inline constexpr int kScaleStepCount = 27;
// Full scales of the automatic scale, 100 to 10^15 bits per second in steps 1, 5, 10.
extern const std::array<double, kScaleStepCount> ScaleSteps;

// The first step strictly above the largest sample of the ring (entry 26 from 5 * 10^14 on);
// negative samples never raise it.
double AutoScale(const std::array<double, kHistorySize>& ring);

}  // namespace sampling
