// What the resolver configuration and the hosts file say about this machine's name service.
// Pure text parsing; network_params.h reads the files.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesmo::linux_iphlp {

// The address systemd-resolved's stub listens on; a resolv.conf naming only it hands queries to
// the servers listed in resolved's own file.
inline constexpr std::string_view kResolvedStubAddress = "127.0.0.53";

struct ResolverConfig {
    // The local domain: from the last `domain` or `search` line (its first name), as the C library
    // takes it; empty when neither names one ("search ." names none).
    std::optional<std::string> domain;
    // Every `nameserver` value as written, in order.
    std::vector<std::string> nameservers;
};

ResolverConfig ParseResolvConf(std::string_view text);

// The IPv4 servers in the dotted form the records hold ("10.1" reads as 10.0.0.1, as the C library
// reads it); other families do not fit the records and are left out.
std::vector<std::string> Ipv4Nameservers(const ResolverConfig& config);

// True when the configuration names the resolved stub and nothing else.
bool NamesOnlyResolvedStub(const ResolverConfig& config);

// The canonical name of `host_name` as the hosts file gives it: the first name of the first line
// that lists it (names compare without regard to letter case); nothing when no line lists it.
std::optional<std::string> CanonicalNameFromHosts(std::string_view hosts_text,
                                                  std::string_view host_name);

// The domain part of a full name: what follows its first dot, "" when it has none.
std::string DomainOfName(std::string_view name);

}  // namespace vesmo::linux_iphlp
