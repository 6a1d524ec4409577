// The bytes the sum of all adapters moved between two readings, counted as the interface menu's
// sum counts them (the adapters with hardware behind them where there are any), each adapter with
// its own baseline. For views that set other traffic against it, such as the table of programs.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "sampling/counters.h"

namespace sampling {

class AdapterSum {
  public:
    // The adapters are listed once, here.
    AdapterSum(CounterSource source, iphlp::GetAdaptersInfoFn adapters_info);
    // Over a loaded module's entry points.
    explicit AdapterSum(const iphlp::Module& module);
    // The first reading: the baselines.
    void Rebase();
    // Growth of the sum since the last reading; an adapter that fails adds nothing.
    Growth Advance();

  private:
    CounterReader reader_;
    std::vector<std::uint32_t> indexes_;
    Baselines baselines_;
};

}  // namespace sampling
