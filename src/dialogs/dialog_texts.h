// The texts the information dialogs show, as plain functions over the IP Helper records.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "platform/iphlp/iphlp_types.h"

namespace dialogs {

// "有効" for a non-zero switch, else "無効".
std::string EnabledText(std::uint64_t value);
// "使用" for a non-zero switch, else "不使用".
std::string UsedText(std::uint64_t value);

// NetBIOS node type: 1 "bノード", 2 "pノード", 4 "mノード", 8 "hノード", anything else "不明".
std::string NodeTypeName(iphlp::UINT node_type);

// One row of the DNS server list: "*" before the server in use, else one space.
std::string DnsServerRow(std::string_view address, bool in_use);

// Byte 0 as "%02X", then "-%02X" for each further byte below length: "00-0C-29-4F-8E-35".
// The first byte shows even for length 0; a length beyond the field is cut to the field.
std::string MacAddressText(const iphlp::BYTE (&address)[iphlp::MAX_ADAPTER_ADDRESS_LENGTH],
                           iphlp::UINT length);

// Local time as "Tue Mar 05 14:07:09 2002" (the day padded with a zero); empty when the time
// cannot be converted.
std::string LeaseTimeText(std::time_t when);

// Bits per second with the largest unit the value strictly exceeds: "100Mbps", "1000Mbps",
// "4Gbps", "100Gbps"; integer division, no space.
std::string SpeedText(std::uint64_t bits_per_second);

// Interface type: "ethernet", "tokenring", "fddi", "ppp", "loopback", "slip", else "other".
std::string InterfaceTypeName(iphlp::DWORD type);

// Operational status 0..5 as two lines; nothing for any other value.
std::optional<std::string> OperStatusText(iphlp::DWORD status);

// The counters of the traffic page, in page order.
enum class Counter {
    kInOctets,
    kInUcastPkts,
    kInNUcastPkts,
    kInDiscards,
    kInErrors,
    kInUnknownProtos,
    kOutOctets,
    kOutUcastPkts,
    kOutNUcastPkts,
    kOutDiscards,
    kOutErrors,
    kOutQLen,
};
inline constexpr int kCounterCount = 12;

// The value in decimal followed by the counter's suffix (" Bytes", " 破棄 packets", ...); the
// output queue length has none.
std::string CounterText(Counter counter, std::uint64_t value);

// The row's value of a counter: the 64-bit field when the source counts in 64 bits.
std::uint64_t CounterValue(const iphlp::MIB_IFROW& row, Counter counter);
// The row's link speed: 64 bits wide when the source is.
std::uint64_t LinkSpeed(const iphlp::MIB_IFROW& row);

// The text of TCP state 1..12 ("SYS_SENT", "CLOSEING" as they have always read); nothing for
// others.
std::optional<std::string> TcpStateNames(iphlp::DWORD state);

// A port field holds the port in network order in its first two bytes.
unsigned PortFromField(iphlp::DWORD port_field);

// The four bytes of an address in memory order, joined by ".": "192.168.0.1".
std::string DottedAddress(iphlp::DWORD address);

// An IPv6 address in its usual short form ("fd00::1", "::ffff:192.0.2.1"), with "%" and the scope
// id when it has one ("fe80::1%3"): only hexadecimal digits, ":", "." and "%".
std::string Ipv6AddressText(const iphlp::IN6_ADDR& address, iphlp::DWORD scope_id);

}  // namespace dialogs
