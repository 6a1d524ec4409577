// DHCP and WINS fields of an adapter record. The kernel keeps no lease, only address lifetimes:
// the lease files of the DHCP clients under the injected root are the source.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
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
    std::optional<std::uint32_t> stamp;  // when the lifetimes were set, hundredths since boot
};

// The wall clock and the time since boot (CLOCK_MONOTONIC, which the kernel's address stamps
// follow), read together.
struct LeaseClock {
    std::time_t now = 0;
    std::uint64_t uptime_hundredths = 0;
};
LeaseClock ReadLeaseClock();

// The wall-clock time of a kernel stamp; nothing for a stamp that lies ahead of the clock.
std::optional<std::time_t> TimeOfStamp(std::uint32_t stamp, const LeaseClock& clock);

// Fills DhcpEnabled, DhcpServer, LeaseObtained, LeaseExpires and the WINS fields of an adapter
// whose other fields are already set (Index, IpAddressList). Entries of the address lists are
// those inside the record: no memory outside it is used.
void FillDhcpInfo(const FsRoot& root, iphlp::IP_ADAPTER_INFO& adapter, const std::string& ifname,
                  const std::vector<AddressLifetime>& addresses, const LeaseClock& clock);

}  // namespace vesmo::linux_iphlp
