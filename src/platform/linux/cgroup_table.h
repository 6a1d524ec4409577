// Every control group of the unified (v2) hierarchy, found where /proc/self/mountinfo under the
// module's root says it is mounted: its id (the inode number of its folder, which sock_diag gives
// for each socket) and the last part of its path.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/linux/fs_root.h"

namespace vesmo::linux_iphlp {

struct CgroupEntry {
    std::uint64_t id = 0;
    std::string name;
};

// Where the first cgroup2 file system is mounted, from the text of a mountinfo file.
std::optional<std::string> Cgroup2MountPoint(std::string_view mountinfo);

// The groups under the mount, depth first; nothing when no cgroup2 file system is mounted.
std::vector<CgroupEntry> ReadCgroups(const FsRoot& root);

iphlp::DWORD WriteCgroupTable(const std::vector<CgroupEntry>& groups, iphlp::VESMO_CGROUPTABLE* table,
                              iphlp::ULONG* size);

}  // namespace vesmo::linux_iphlp
