// DHCP and WINS fields of an adapter record. The kernel keeps no lease, only address lifetimes:
// the lease files of the DHCP clients under the injected root are the source.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/linux/fs_root.h"

namespace vesmo::linux_iphlp {

// One IPv4 address of the interface as RTM_GETADDR gives it.
struct AddressLifetime {
    std::uint32_t address = 0;  // network byte order
    bool dynamic = false;       // not marked permanent: it came with a lifetime (DHCP, ...)
    std::uint32_t valid_seconds = 0xFFFFFFFFu;  // 0xFFFFFFFF: forever
    std::uint32_t preferred_seconds = 0xFFFFFFFFu;
};

// Fills DhcpEnabled, DhcpServer, LeaseObtained, LeaseExpires and the WINS fields of an adapter
// whose other fields are already set (Index, IpAddressList). Entries of the address lists are
// those inside the record: no memory outside it is used.
void FillDhcpInfo(const FsRoot& root, iphlp::IP_ADAPTER_INFO& adapter, const std::string& ifname,
                  const std::vector<AddressLifetime>& addresses, std::time_t now);

}  // namespace vesmo::linux_iphlp
