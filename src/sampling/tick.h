// One sampling tick's rules over a reading: growth since the baselines, the two rates into the
// history, the random placements, the automatic full scales and the texts the tick shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sampling/counters.h"
#include "sampling/rate_history.h"

namespace sampling {

// What a tick advances: the baselines, the history and the random placements beside it.
struct SamplingState {
    Baselines& baselines;
    RateHistory& history;
    ScatterHistory& scatter;
    ScatterRandom& random;
};

struct TickOptions {
    double elapsed_ms = 5000.0;  // the time between the baseline's reading and this one
    bool sent_first = true;
    bool two_lines = false;
    bool sent_auto = true;  // the automatic full scale is the chosen one
    bool rcvd_auto = true;
};

struct TickResult {
    std::string hint;       // the window's tool tip: the byte totals
    std::string tip;        // the tray icon's tip
    std::string rate_text;  // the rate label
    // The new automatic full scales, where the automatic item is chosen.
    std::optional<double> sent_auto_scale;
    std::optional<double> rcvd_auto_scale;
};

TickResult SampleTick(const Reading& reading, const TickOptions& options,
                      const SamplingState& state);

}  // namespace sampling
