// Facts about a link that rtnetlink does not carry: its speed and its driver's name, from the
// ethtool ioctls, else from sysfs under the injected root.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/unique_fd.h"
#include "platform/linux/fs_root.h"

namespace vesmo::linux_iphlp {

class LinkDetails {
  public:
    // The ioctls go through a socket of the calling thread's network namespace.
    explicit LinkDetails(const FsRoot& root);
    LinkDetails(const LinkDetails&) = delete;
    LinkDetails& operator=(const LinkDetails&) = delete;

    // Speed in Mbit/s; nothing when the link does not know it (lo, ifb, virtio say so).
    std::optional<std::int64_t> SpeedMbps(const std::string& name, std::uint32_t index) const;
    // The driver's name ("virtio_net", "veth"); empty when unknown.
    std::string DriverName(const std::string& name, std::uint32_t index) const;
    // Whether a device stands behind the link in sysfs (a card on a bus); veth, bridge, tun,
    // VLAN and bond links have none.
    bool HasDevice(const std::string& name, std::uint32_t index) const;

  private:
    // sysfs shows the namespace it was mounted in, which need not be ours: its files count only
    // when the link there has the same index.
    bool SysfsShowsLink(const std::string& name, std::uint32_t index) const;
    bool Ethtool(const std::string& name, void* command) const;

    const FsRoot& root_;
    base::UniqueFd socket_;
};

// "-1\n", "10000\n": the speed file's content as Mbit/s.
std::optional<std::int64_t> ParseSysfsSpeed(const std::string& content);

}  // namespace vesmo::linux_iphlp
