#include "platform/linux/network_params_source.h"

#include <utility>

#include "platform/linux/resolv_conf.h"

namespace vesmo::linux_iphlp {

namespace {

ResolverConfig ReadResolverConfig(const FsRoot& root, std::string_view path) {
    const auto text = ReadTextFile(root, path);
    return text ? ParseResolvConf(*text) : ResolverConfig{};
}

// The domain of the host's canonical name as the hosts file has it, or of the host name itself
// when that is already a full name.
std::string DomainFromHostName(const FsRoot& root, const std::string& host_name) {
    if (host_name.empty()) return "";
    const auto hosts = ReadTextFile(root, "/etc/hosts");
    const auto canonical = hosts ? CanonicalNameFromHosts(*hosts, host_name) : std::nullopt;
    return DomainOfName(canonical.value_or(host_name));
}

}  // namespace

NetworkParams ReadNetworkParams(const FsRoot& root, std::string host_name) {
    NetworkParams params;
    const ResolverConfig config = ReadResolverConfig(root, "/etc/resolv.conf");
    params.dns_servers = Ipv4Nameservers(config);
    std::optional<std::string> domain = config.domain;
    if (NamesOnlyResolvedStub(config)) {
        // The stub forwards to resolved's upstream servers: those are the ones that answer.
        const ResolverConfig upstream =
            ReadResolverConfig(root, "/run/systemd/resolve/resolv.conf");
        auto servers = Ipv4Nameservers(upstream);
        if (!servers.empty()) params.dns_servers = std::move(servers);
        if (!domain) domain = upstream.domain;
    }
    params.domain_name = domain ? *domain : DomainFromHostName(root, host_name);
    params.host_name = std::move(host_name);
    const auto forward = ReadTextFile(root, "/proc/sys/net/ipv4/ip_forward");
    params.ip_routing = forward && ParseIpForward(*forward);
    return params;
}

}  // namespace vesmo::linux_iphlp
