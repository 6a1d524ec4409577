// The caller's own processes that hold sockets, read from /proc under the module's root: for each,
// its executable's name, its control group and the inodes of its sockets. Processes of other
// users are left out by the kernel itself (their descriptor folders cannot be read), and so are
// all processes but the caller's own where /proc is mounted with hidepid=2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/linux/fs_root.h"

namespace vesmo::linux_iphlp {

struct ProcessSockets {
    std::uint32_t pid = 0;
    std::uint32_t uid = 0;
    std::string name;
    std::string cgroup;  // the last part of its control group (v2) path
    std::vector<std::uint64_t> inodes;
};

// Every readable process with at least one socket, in the order /proc lists them. A process that
// ends while it is read is left out, or listed with what was read of it.
std::vector<ProcessSockets> ReadProcessSockets(const FsRoot& root);

// The inode a descriptor's link names, for "socket:[N]"; nothing for anything else.
std::optional<std::uint64_t> SocketInodeOfLink(std::string_view target);
// The last part of the control group (v2) path in the text of /proc/PID/cgroup ("0::/a/b" → "b",
// "0::/" → "/"); empty when it has no v2 line.
std::string CgroupLeafOf(std::string_view proc_cgroup);
// The file name of the executable link's target, without the " (deleted)" the kernel adds for
// a replaced file.
std::string ExecutableNameOf(std::string_view exe_target);

// Lays the processes out by the two-call convention.
iphlp::DWORD WriteProcessTable(const std::vector<ProcessSockets>& processes,
                               iphlp::VESMO_PROCESSTABLE* table, iphlp::ULONG* size);

}  // namespace vesmo::linux_iphlp
