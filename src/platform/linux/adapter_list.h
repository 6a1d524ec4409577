// The adapter list: which links are adapters and what each record holds (pure, from records),
// and how the chain of records is laid out inside the caller's buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/linux/dhcp_leases.h"
#include "platform/linux/fs_root.h"
#include "platform/linux/if_row_mapping.h"
#include "platform/linux/rtnl_records.h"

namespace vesmo::linux_iphlp {

struct AdapterModel {
    std::uint32_t index = 0;
    std::string name;
    std::string description;
    PhysicalAddress address;
    iphlp::UINT type = 0;
    std::vector<std::pair<std::string, std::string>> ipv4;  // (address, mask); never empty
    std::vector<std::string> gateways;                      // never empty
    std::vector<AddressLifetime> lifetimes;
    bool has_device = false;  // a device behind the link in sysfs
};

// The driver's name of a link, for the description; may be empty.
using DriverLookup = std::function<std::string(const LinkRecord&)>;

// Every link but loopback, in index order, with its IPv4 addresses (none: one "0.0.0.0" entry)
// and the gateways of the main table's default routes that leave through it (none: one empty
// entry). Routes that name a next-hop object are resolved through nexthops.
std::vector<AdapterModel> BuildAdapterModels(std::vector<LinkRecord> links,
                                             const std::vector<AddressRecord>& addresses,
                                             const std::vector<RouteRecord>& routes,
                                             const std::vector<NexthopRecord>& nexthops,
                                             const DriverLookup& driver_of);

// Whether some default route of the main table names a next-hop object without listing its
// hops (the kernel's compatibility output is off), so the objects must be read too.
bool NeedsNexthopObjects(const std::vector<RouteRecord>& routes);

// Bytes the chain of these adapters takes: the records, then the extra address list entries.
std::size_t AdapterChainSize(const std::vector<AdapterModel>& adapters);

// Writes the chain into buffer (at least AdapterChainSize bytes, aligned for the records):
// every pointer of it points inside the buffer. DHCP and WINS come from fill_dhcp.
using DhcpFiller = std::function<void(iphlp::IP_ADAPTER_INFO&, const AdapterModel&)>;
void WriteAdapterChain(const std::vector<AdapterModel>& adapters, void* buffer,
                       const DhcpFiller& fill_dhcp);

}  // namespace vesmo::linux_iphlp
