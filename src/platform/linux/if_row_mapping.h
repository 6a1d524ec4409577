// The rules that turn Linux link facts into the published values of the interface row and of
// the adapter record. Pure functions over plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/linux/rtnl_records.h"

namespace vesmo::linux_iphlp {

// ARPHRD_* to MIB_IF_TYPE_*.
iphlp::DWORD InterfaceTypeOf(std::uint16_t hardware_type);

// The published operational status from the link's flags (IFF_UP, IFF_POINTOPOINT), its
// IF_OPER_* state and its carrier. A missing state counts as IF_OPER_UNKNOWN.
iphlp::DWORD OperStatusOf(std::uint32_t flags, std::optional<std::uint8_t> operstate,
                          std::optional<std::uint8_t> carrier);

// Link speed in bits per second from Mbit/s as ethtool or sysfs gives it; unknown (negative,
// 0 or SPEED_UNKNOWN) gives 0.
std::uint64_t SpeedBitsFromMbps(std::int64_t mbps);

// A gauge that does not fit 32 bits reads as the largest 32-bit value.
iphlp::DWORD Saturate32(std::uint64_t value);

// The hardware address as the 8-byte fields hold it: the first bytes, and the length capped at 8.
struct PhysicalAddress {
    std::uint32_t length = 0;
    std::uint8_t bytes[iphlp::MAXLEN_PHYSADDR] = {};
};
PhysicalAddress PhysicalAddressOf(const std::optional<std::vector<std::uint8_t>>& address);

// "a.b.c.d" of an address in network byte order.
std::string DottedAddress(std::uint32_t network_order);
// The dotted mask of a prefix length; above 32 reads as 32.
std::string DottedMask(std::uint8_t prefix_length);

// IFLA_IFALIAS if set, else the name with the driver's name: "eth0 (virtio_net)".
std::string DescriptionOf(const std::string& name, const std::string& alias,
                          const std::string& driver);

// The row's counter fields from 64-bit link counters: q* hold the values, the 32-bit fields the
// low 32 bits (the published counters wrap at 2^32). Linux has no broadcast counter: received
// non-unicast is the multicast count and sent non-unicast is 0.
void FillRowCounters(const LinkCounters& counters, std::uint64_t queue_length,
                     iphlp::MIB_IFROW& row);

// Everything of the row that the link, its speed, driver and queue give.
struct LinkExtras {
    std::uint64_t speed_bits = 0;
    std::string driver;
    std::uint64_t queue_length = 0;
};
void FillIfRow(const LinkRecord& link, const LinkExtras& extras, iphlp::MIB_IFROW& row);

}  // namespace vesmo::linux_iphlp
