// The lease files of the DHCP clients, as plain records. Pure: text or bytes in, lease out; the
// caller supplies when the file was written where the format itself keeps no time.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string_view>

namespace vesmo::linux_iphlp {

struct DhcpLease {
    std::uint32_t address = 0;  // network byte order; 0 when the file does not say
    std::uint32_t server = 0;   // network byte order; 0 when the file does not say
    std::optional<std::time_t> obtained;
    std::optional<std::time_t> expires;
};

// t + seconds (either sign), or nothing when the sum does not fit a time_t: lease files are
// plain text anyone may have edited.
std::optional<std::time_t> AddSeconds(std::time_t t, std::int64_t seconds);

// KEY=VALUE lines, as systemd-networkd (/run/systemd/netif/leases/<ifindex>) and
// NetworkManager's internal client write them: ADDRESS, SERVER_ADDRESS, LIFETIME (seconds).
// The file is rewritten at every renewal, so the lease runs from `written`. Nothing without
// ADDRESS.
std::optional<DhcpLease> ParseKeyValueLease(std::string_view text, std::time_t written);

// dhclient's lease database: of the `lease { ... }` blocks for `ifname` (a block that names no
// interface counts for any), the last one, since dhclient appends each renewal. `expire` is
// "<weekday> YYYY/MM/DD HH:MM:SS" in UTC or "epoch <seconds>"; obtained = expire minus
// `option dhcp-lease-time`. Nothing when no block applies.
std::optional<DhcpLease> ParseDhclientLeases(std::string_view text, std::string_view ifname);

// dhcpcd's lease file: the server's last DHCP message as it came off the wire (yiaddr, options 54
// server identifier and 51 lease time). dhcpcd writes it when it binds, so the lease runs from
// `written`. Nothing when the bytes are not a DHCP message.
std::optional<DhcpLease> ParseDhcpMessageLease(std::span<const std::uint8_t> message,
                                               std::time_t written);

}  // namespace vesmo::linux_iphlp
