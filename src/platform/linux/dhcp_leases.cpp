// DHCP fields of an adapter from the lease files of systemd-networkd, NetworkManager, dhclient and
// dhcpcd, else from the lifetime of a dynamic address.
#include "platform/linux/dhcp_leases.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/linux/lease_parsers.h"

namespace vesmo::linux_iphlp {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Names in a folder under the root that start with `prefix` and end with `suffix`, sorted so the
// choice among several files does not depend on the order the filesystem lists them in.
std::vector<std::string> MatchingNames(const FsRoot& root, std::string_view folder,
                                       std::string_view prefix, std::string_view suffix) {
    std::vector<std::string> names;
    DirHandle dir(::opendir(root.Path(folder).c_str()));
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name = entry->d_name;
        if (name.size() >= prefix.size() + suffix.size() && name.starts_with(prefix) &&
            name.ends_with(suffix))
            names.emplace_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct LeaseFile {
    std::string content;
    std::time_t written = 0;
};

std::optional<LeaseFile> ReadLeaseFile(const FsRoot& root, const std::string& absolute) {
    auto content = ReadTextFile(root, absolute);
    if (!content) return std::nullopt;
    struct stat info {};
    const std::time_t written = ::stat(root.Path(absolute).c_str(), &info) == 0 ? info.st_mtime : 0;
    return LeaseFile{std::move(*content), written};
}

bool HoldsAddress(const std::vector<AddressLifetime>& addresses, std::uint32_t address) {
    return std::any_of(addresses.begin(), addresses.end(),
                       [address](const AddressLifetime& a) { return a.address == address; });
}

// A lease file outlives the configuration that made it (a client stopped, the address made
// static): only a lease whose address the interface holds now describes it.
std::optional<DhcpLease> Current(std::optional<DhcpLease> lease,
                                 const std::vector<AddressLifetime>& addresses) {
    if (lease && lease->address != 0 && !HoldsAddress(addresses, lease->address))
        return std::nullopt;
    return lease;
}

std::optional<DhcpLease> FromNetworkd(const FsRoot& root, std::uint32_t ifindex) {
    const auto file = ReadLeaseFile(root, "/run/systemd/netif/leases/" + std::to_string(ifindex));
    return file ? ParseKeyValueLease(file->content, file->written) : std::nullopt;
}

// NetworkManager names its files "<client>-<connection uuid>-<ifname>.lease", in the format of
// the client it ran: dhclient's database or KEY=VALUE lines.
std::optional<DhcpLease> FromNetworkManager(const FsRoot& root, const std::string& ifname,
                                            const std::vector<AddressLifetime>& addresses) {
    const std::string folder = "/var/lib/NetworkManager";
    for (const std::string& name : MatchingNames(root, folder, "", "-" + ifname + ".lease")) {
        const auto file = ReadLeaseFile(root, folder + "/" + name);
        if (!file) continue;
        const bool dhclient_format = file->content.find("lease {") != std::string::npos;
        auto lease = Current(dhclient_format ? ParseDhclientLeases(file->content, ifname)
                                             : ParseKeyValueLease(file->content, file->written),
                             addresses);
        if (lease) return lease;
    }
    return std::nullopt;
}

// dhclient keeps one database per interface or one for all; of several that apply, the lease
// that runs longest is the newest.
std::optional<DhcpLease> FromDhclient(const FsRoot& root, const std::string& ifname,
                                      const std::vector<AddressLifetime>& addresses) {
    const std::string folder = "/var/lib/dhcp";
    std::optional<DhcpLease> best;
    for (const std::string& name : MatchingNames(root, folder, "dhclient", ".leases")) {
        const auto file = ReadLeaseFile(root, folder + "/" + name);
        if (!file) continue;
        auto lease = Current(ParseDhclientLeases(file->content, ifname), addresses);
        if (lease && (!best || lease->expires.value_or(0) > best->expires.value_or(0)))
            best = lease;
    }
    return best;
}

std::optional<DhcpLease> FromDhcpcd(const FsRoot& root, const std::string& ifname) {
    const auto file = ReadLeaseFile(root, "/var/lib/dhcpcd/" + ifname + ".lease");
    if (!file) return std::nullopt;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(file->content.data());
    return ParseDhcpMessageLease({bytes, file->content.size()}, file->written);
}

// The kernel gives the lifetime left now, and when it was last set: the lease's own times.
void TimesFromLifetime(const AddressLifetime& a, const LeaseClock& clock, DhcpLease& lease) {
    if (a.valid_seconds == 0xFFFFFFFFu) return;
    if (!lease.expires) lease.expires = AddSeconds(clock.now, a.valid_seconds);
    if (!lease.obtained && a.stamp) lease.obtained = TimeOfStamp(*a.stamp, clock);
}

// Without a lease file, an address that came with a lifetime was handed out by someone.
std::optional<DhcpLease> FromAddressLifetime(const std::vector<AddressLifetime>& addresses,
                                             const LeaseClock& clock) {
    for (const AddressLifetime& a : addresses) {
        if (!a.dynamic || a.valid_seconds == 0xFFFFFFFFu) continue;
        DhcpLease lease;
        lease.address = a.address;
        TimesFromLifetime(a, clock, lease);
        return lease;
    }
    return std::nullopt;
}

void SetAddressText(iphlp::IP_ADDR_STRING& entry, std::uint32_t address) {
    std::memset(&entry, 0, sizeof entry);
    if (address == 0) return;
    in_addr addr{};
    addr.s_addr = address;
    inet_ntop(AF_INET, &addr, entry.IpAddress.String, sizeof entry.IpAddress.String);
}

}  // namespace

LeaseClock ReadLeaseClock() {
    timespec since_boot{};
    ::clock_gettime(CLOCK_MONOTONIC, &since_boot);
    return {std::time(nullptr), static_cast<std::uint64_t>(since_boot.tv_sec) * 100u +
                                    static_cast<std::uint64_t>(since_boot.tv_nsec) / 10000000u};
}

std::optional<std::time_t> TimeOfStamp(std::uint32_t stamp, const LeaseClock& clock) {
    // The stamp keeps the low 32 bits of the uptime (497 days): the age is their difference.
    const auto uptime_low = static_cast<std::uint32_t>(clock.uptime_hundredths);
    const std::uint32_t age = uptime_low - stamp;
    // The two clocks are read a moment apart: a stamp up to a second ahead was set just now.
    if (stamp - uptime_low <= 100u) return clock.now;
    if (age > clock.uptime_hundredths) return std::nullopt;
    return clock.now - static_cast<std::time_t>(age / 100u);
}

void FillDhcpInfo(const FsRoot& root, iphlp::IP_ADAPTER_INFO& adapter, const std::string& ifname,
                  const std::vector<AddressLifetime>& addresses, const LeaseClock& clock) {
    std::optional<DhcpLease> lease = Current(FromNetworkd(root, adapter.Index), addresses);
    if (!lease) lease = FromNetworkManager(root, ifname, addresses);
    if (!lease) lease = FromDhclient(root, ifname, addresses);
    if (!lease) lease = Current(FromDhcpcd(root, ifname), addresses);
    if (!lease) lease = FromAddressLifetime(addresses, clock);

    // Linux has no NetBIOS name service client: never WINS.
    adapter.HaveWins = 0;
    std::memset(&adapter.PrimaryWinsServer, 0, sizeof adapter.PrimaryWinsServer);
    std::memset(&adapter.SecondaryWinsServer, 0, sizeof adapter.SecondaryWinsServer);

    adapter.DhcpEnabled = lease ? 1 : 0;
    SetAddressText(adapter.DhcpServer, lease ? lease->server : 0);
    // A lease file without times: the kernel still keeps the address's lifetime.
    if (lease && (!lease->expires || !lease->obtained)) {
        for (const AddressLifetime& a : addresses)
            if (a.address == lease->address) TimesFromLifetime(a, clock, *lease);
    }
    adapter.LeaseObtained = lease ? lease->obtained.value_or(0) : 0;
    adapter.LeaseExpires = lease ? lease->expires.value_or(0) : 0;
}

}  // namespace vesmo::linux_iphlp
