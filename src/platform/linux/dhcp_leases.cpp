// Placeholder until the lease file readers land: every adapter reads as not using DHCP.
#include "platform/linux/dhcp_leases.h"

namespace vesmo::linux_iphlp {

void FillDhcpInfo(const FsRoot&, iphlp::IP_ADAPTER_INFO& adapter, const std::string&,
                  const std::vector<AddressLifetime>&, std::time_t) {
    adapter.DhcpEnabled = 0;
}

}  // namespace vesmo::linux_iphlp
