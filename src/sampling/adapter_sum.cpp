#include "sampling/adapter_sum.h"

#include "sampling/adapter_list.h"

namespace sampling {

AdapterSum::AdapterSum(CounterSource source, iphlp::GetAdaptersInfoFn adapters_info)
    : reader_(source) {
    const AdapterListing listing = ReadAdapterListing(adapters_info);
    if (listing.result != iphlp::NO_ERROR) return;
    for (const std::size_t position : SumMembers(listing.adapters))
        indexes_.push_back(listing.adapters[position].index);
}

AdapterSum::AdapterSum(const iphlp::Module& module)
    : AdapterSum({module.Proc<iphlp::GetIfEntryFn>(iphlp::kGetIfEntry),
                  module.Proc<iphlp::VesmoGetIfCounterTableFn>(iphlp::kVesmoGetIfCounterTable),
                  module.Proc<iphlp::VesmoGetIfCountersFn>(iphlp::kVesmoGetIfCounters)},
                 module.Proc<iphlp::GetAdaptersInfoFn>(iphlp::kGetAdaptersInfo)) {}

void AdapterSum::Rebase() { baselines_.Rebase(reader_.Read(indexes_)); }

Growth AdapterSum::Advance() { return baselines_.Advance(reader_.Read(indexes_)); }

}  // namespace sampling
