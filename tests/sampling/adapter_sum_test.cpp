// The sum of all adapters for views beside the window: the adapters with a device behind them
// when there are any, each with its own baseline, over the scripted module.
#include "sampling/adapter_sum.h"

#include <gtest/gtest.h>

#include "support/scripted.h"

namespace sampling {
namespace {

CounterSource SourceOf(const testsupport::Scripted& scripted) {
    return {scripted.Proc<iphlp::GetIfEntryFn>(iphlp::kGetIfEntry),
            scripted.Proc<iphlp::VesmoGetIfCounterTableFn>(iphlp::kVesmoGetIfCounterTable),
            scripted.Proc<iphlp::VesmoGetIfCountersFn>(iphlp::kVesmoGetIfCounters)};
}

TEST(AdapterSum, CountsTheCardsOnlyWhenThereAreAny) {
    testsupport::Scripted scripted;
    ASSERT_TRUE(scripted.Loaded());
    scripted.AddAdapter(2, "eth0", "00-A0-C9-12-34-56");
    scripted.AddAdapter(3, "veth0", "02-00-00-00-00-0B");
    scripted.SetHasDevice(2, true);
    scripted.SetCounters(2, 1000, 100);
    scripted.SetCounters(3, 5000, 500);
    AdapterSum sum(SourceOf(scripted), scripted.Proc<iphlp::GetAdaptersInfoFn>(iphlp::kGetAdaptersInfo));
    sum.Rebase();
    scripted.SetCounters(2, 1800, 150);
    scripted.SetCounters(3, 9000, 900);  // the veth's bytes crossed the card too
    const Growth growth = sum.Advance();
    EXPECT_EQ(growth.in_octets, 800u);
    EXPECT_EQ(growth.out_octets, 50u);
}

TEST(AdapterSum, AFailingAdapterAddsNothingAndStartsAfresh) {
    testsupport::Scripted scripted;
    ASSERT_TRUE(scripted.Loaded());
    scripted.AddAdapter(2, "veth0", "02-00-00-00-00-0A");
    scripted.AddAdapter(3, "veth1", "02-00-00-00-00-0B");
    scripted.SetCounters(2, 100, 10);
    scripted.SetCounters(3, 100, 10);
    AdapterSum sum(SourceOf(scripted), scripted.Proc<iphlp::GetAdaptersInfoFn>(iphlp::kGetAdaptersInfo));
    sum.Rebase();
    scripted.SetCounters(2, 300, 10);
    scripted.SetCounters(3, 200, 10);
    scripted.SetFailing(3, true);
    EXPECT_EQ(sum.Advance().in_octets, 200u);
    scripted.SetFailing(3, false);
    scripted.SetCounters(2, 400, 10);
    EXPECT_EQ(sum.Advance().in_octets, 100u);  // veth1's first good reading is its new baseline
}

}  // namespace
}  // namespace sampling
