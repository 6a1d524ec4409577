#include "sampling/tick.h"

#include "sampling/texts.h"

namespace sampling {

TickResult SampleTick(const Reading& reading, const TickOptions& options,
                      const SamplingState& state) {
    TickResult result;
    result.hint = HintText(reading.in_total, reading.out_total);
    result.tip = TipText(reading.in_total, reading.out_total);

    state.history.Advance();
    const auto pos = static_cast<std::size_t>(state.history.history_pos);
    const Growth growth = state.baselines.Advance(reading);
    const double rcvd = RateFromGrowth(growth.in_octets, options.elapsed_ms);
    const double sent = RateFromGrowth(growth.out_octets, options.elapsed_ms);
    state.history.rcvd[pos] = rcvd;
    state.history.sent[pos] = sent;
    result.rate_text = RateText(sent, rcvd, options.sent_first, options.two_lines);
    for (auto& ring : state.scatter.rings) ring[pos] = state.random.Next();

    if (options.sent_auto) result.sent_auto_scale = AutoScale(state.history.sent);
    if (options.rcvd_auto) result.rcvd_auto_scale = AutoScale(state.history.rcvd);
    return result;
}

}  // namespace sampling
