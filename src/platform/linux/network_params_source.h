// Gathers the machine-wide parameters from the files under the root. No name service query is
// made: the domain comes from the resolver configuration or the hosts file only.
#pragma once

#include <string>

#include "platform/linux/fs_root.h"
#include "platform/linux/network_params.h"

namespace vesmo::linux_iphlp {

// host_name is what gethostname() gave; the rest is read under the root:
// /etc/resolv.conf (and /run/systemd/resolve/resolv.conf behind the resolved stub), /etc/hosts,
// /proc/sys/net/ipv4/ip_forward. Missing files leave their fields empty or off.
NetworkParams ReadNetworkParams(const FsRoot& root, std::string host_name);

}  // namespace vesmo::linux_iphlp
