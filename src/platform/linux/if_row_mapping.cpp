#include "platform/linux/if_row_mapping.h"

#include <linux/if.h>
#include <linux/if_arp.h>

#include <algorithm>
#include <cstring>

namespace vesmo::linux_iphlp {

using namespace iphlp;

DWORD InterfaceTypeOf(std::uint16_t hardware_type) {
    switch (hardware_type) {
        case ARPHRD_ETHER:
            return MIB_IF_TYPE_ETHERNET;
        case ARPHRD_LOOPBACK:
            return MIB_IF_TYPE_LOOPBACK;
        case ARPHRD_PPP:
            return MIB_IF_TYPE_PPP;
        case ARPHRD_SLIP:
        case ARPHRD_CSLIP:
        case ARPHRD_SLIP6:
        case ARPHRD_CSLIP6:
            return MIB_IF_TYPE_SLIP;
        case ARPHRD_IEEE802_TR:
            return MIB_IF_TYPE_TOKENRING;
        case ARPHRD_FDDI:
            return MIB_IF_TYPE_FDDI;
        default:
            return MIB_IF_TYPE_OTHER;
    }
}

DWORD OperStatusOf(std::uint32_t flags, std::optional<std::uint8_t> operstate,
                   std::optional<std::uint8_t> carrier) {
    if ((flags & IFF_UP) == 0) return MIB_IF_OPER_STATUS_NON_OPERATIONAL;
    switch (operstate.value_or(IF_OPER_UNKNOWN)) {
        case IF_OPER_UP:
            return (flags & IFF_POINTOPOINT) != 0 ? MIB_IF_OPER_STATUS_CONNECTED
                                                  : MIB_IF_OPER_STATUS_OPERATIONAL;
        case IF_OPER_UNKNOWN:
            // lo, tun, ifb and ppp never leave "unknown": the carrier tells whether they work.
            return carrier.value_or(0) != 0 ? MIB_IF_OPER_STATUS_OPERATIONAL
                                            : MIB_IF_OPER_STATUS_DISCONNECTED;
        case IF_OPER_DORMANT:
            return MIB_IF_OPER_STATUS_CONNECTING;
        case IF_OPER_DOWN:
        case IF_OPER_LOWERLAYERDOWN:
            return MIB_IF_OPER_STATUS_DISCONNECTED;
        case IF_OPER_NOTPRESENT:
        case IF_OPER_TESTING:
        default:
            return MIB_IF_OPER_STATUS_NON_OPERATIONAL;
    }
}

std::uint64_t SpeedBitsFromMbps(std::int64_t mbps) {
    // SPEED_UNKNOWN is (u32)-1; a value read as unsigned 32 bits must not pass as 4 Pbit/s.
    if (mbps <= 0 || mbps >= 0xFFFFFFFFll) return 0;
    return static_cast<std::uint64_t>(mbps) * 1000000u;
}

DWORD Saturate32(std::uint64_t value) {
    return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(value);
}

PhysicalAddress PhysicalAddressOf(const std::optional<std::vector<std::uint8_t>>& address) {
    PhysicalAddress result;
    if (!address) return result;
    result.length =
        static_cast<std::uint32_t>(std::min<std::size_t>(address->size(), MAXLEN_PHYSADDR));
    std::copy_n(address->begin(), result.length, result.bytes);
    return result;
}

std::string DottedAddress(std::uint32_t network_order) {
    const auto* b = reinterpret_cast<const std::uint8_t*>(&network_order);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

std::string DottedMask(std::uint8_t prefix_length) {
    unsigned bits = std::min<unsigned>(prefix_length, 32);
    std::uint32_t host_order = bits == 0 ? 0u : 0xFFFFFFFFu << (32 - bits);
    std::uint8_t b[4] = {
        static_cast<std::uint8_t>(host_order >> 24), static_cast<std::uint8_t>(host_order >> 16),
        static_cast<std::uint8_t>(host_order >> 8), static_cast<std::uint8_t>(host_order)};
    std::uint32_t network_order;
    std::memcpy(&network_order, b, 4);
    return DottedAddress(network_order);
}

std::string DescriptionOf(const std::string& name, const std::string& alias,
                          const std::string& driver) {
    if (!alias.empty()) return alias;
    if (driver.empty()) return name;
    return name + " (" + driver + ")";
}

void FillRowCounters(const LinkCounters& c, std::uint64_t queue_length, MIB_IFROW& row) {
    row.dwCounterBits = 64;
    row.qwInOctets = c.rx_bytes;
    // veth counts no multicast; a driver that counts more multicast than packets must not
    // make the unicast count wrap.
    row.qwInUcastPkts = c.rx_packets >= c.multicast ? c.rx_packets - c.multicast : 0;
    row.qwInNUcastPkts = c.multicast;
    row.qwInDiscards = c.rx_dropped + c.rx_missed_errors;
    row.qwInErrors = c.rx_errors;
    row.qwInUnknownProtos = c.rx_nohandler;
    row.qwOutOctets = c.tx_bytes;
    row.qwOutUcastPkts = c.tx_packets;
    row.qwOutNUcastPkts = 0;
    row.qwOutDiscards = c.tx_dropped;
    row.qwOutErrors = c.tx_errors;
    row.qwOutQLen = queue_length;

    auto low32 = [](std::uint64_t v) { return static_cast<DWORD>(v & 0xFFFFFFFFull); };
    row.dwInOctets = low32(row.qwInOctets);
    row.dwInUcastPkts = low32(row.qwInUcastPkts);
    row.dwInNUcastPkts = low32(row.qwInNUcastPkts);
    row.dwInDiscards = low32(row.qwInDiscards);
    row.dwInErrors = low32(row.qwInErrors);
    row.dwInUnknownProtos = low32(row.qwInUnknownProtos);
    row.dwOutOctets = low32(row.qwOutOctets);
    row.dwOutUcastPkts = low32(row.qwOutUcastPkts);
    row.dwOutNUcastPkts = low32(row.qwOutNUcastPkts);
    row.dwOutDiscards = low32(row.qwOutDiscards);
    row.dwOutErrors = low32(row.qwOutErrors);
    // The queue length is a gauge, not a counter.
    row.dwOutQLen = Saturate32(queue_length);
}

void FillIfRow(const LinkRecord& link, const LinkExtras& extras, MIB_IFROW& row) {
    DWORD index = row.dwIndex;
    row = MIB_IFROW{};
    row.dwIndex = index;
    for (std::size_t i = 0; i < link.name.size() && i + 1 < MAX_INTERFACE_NAME_LEN; ++i)
        row.wszName[i] = static_cast<wchar_t>(static_cast<unsigned char>(link.name[i]));
    row.dwType = InterfaceTypeOf(link.hardware_type);
    row.dwMtu = link.mtu;
    row.qwSpeed = extras.speed_bits;
    row.dwSpeed = Saturate32(extras.speed_bits);
    PhysicalAddress phys = PhysicalAddressOf(link.address);
    row.dwPhysAddrLen = phys.length;
    std::memcpy(row.bPhysAddr, phys.bytes, sizeof row.bPhysAddr);
    row.dwAdminStatus = (link.flags & IFF_UP) != 0 ? 1u : 0u;
    row.dwOperStatus = OperStatusOf(link.flags, link.operstate, link.carrier);
    // The kernel keeps no time of the last state change per link.
    row.dwLastChange = 0;
    FillRowCounters(link.counters.value_or(LinkCounters{}), extras.queue_length, row);
    std::string description = DescriptionOf(link.name, link.alias, extras.driver);
    std::size_t n = std::min<std::size_t>(description.size(), MAXLEN_IFDESCR - 1);
    std::memcpy(row.bDescr, description.data(), n);
    row.dwDescrLen = static_cast<DWORD>(n + 1);
}

}  // namespace vesmo::linux_iphlp
