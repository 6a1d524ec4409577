#include "platform/linux/cgroup_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "base/unique_fd.h"
#include "platform/linux/entry_points.h"

namespace vesmo::linux_iphlp {

namespace {

// systemd nests a few levels (user.slice/user-1000.slice/user@1000.service/app.slice/...);
// a deeper tree is someone's mistake, not worth the stack.
constexpr int kDeepest = 24;

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        if (end > at) fields.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

void Walk(int dir_fd, int depth, std::vector<CgroupEntry>& groups) {
    DIR* dir = ::fdopendir(dir_fd);
    if (dir == nullptr) {
        ::close(dir_fd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_type != DT_DIR || entry->d_name[0] == '.') continue;
        groups.push_back({entry->d_ino, entry->d_name});
        if (depth >= kDeepest) continue;
        const int child = ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (child >= 0) Walk(child, depth + 1, groups);
    }
    ::closedir(dir);
}

}  // namespace

std::optional<std::string> Cgroup2MountPoint(std::string_view mountinfo) {
    while (!mountinfo.empty()) {
        const std::size_t end = mountinfo.find('\n');
        const std::string_view line = mountinfo.substr(0, end);
        mountinfo = end == std::string_view::npos ? std::string_view() : mountinfo.substr(end + 1);
        // "36 25 0:31 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw": the type follows " - ".
        const auto fields = Fields(line);
        const auto dash = std::find(fields.begin(), fields.end(), "-");
        if (fields.size() < 5 || dash == fields.end() || dash + 1 == fields.end()) continue;
        if (dash[1] == "cgroup2") return std::string(fields[4]);
    }
    return std::nullopt;
}

std::vector<CgroupEntry> ReadCgroups(const FsRoot& root) {
    std::vector<CgroupEntry> groups;
    const auto mountinfo = ReadTextFile(root, "/proc/self/mountinfo");
    const auto mount = mountinfo ? Cgroup2MountPoint(*mountinfo) : std::nullopt;
    if (!mount) return groups;
    const std::string top = root.Path(*mount);
    struct stat info {};
    const int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return groups;
    if (::fstat(fd, &info) == 0) groups.push_back({info.st_ino, "/"});
    Walk(fd, 1, groups);
    return groups;
}

iphlp::DWORD WriteCgroupTable(const std::vector<CgroupEntry>& groups, iphlp::VESMO_CGROUPTABLE* table,
                              iphlp::ULONG* size) {
    if (size == nullptr) return iphlp::ERROR_INVALID_PARAMETER;
    const std::size_t needed = std::max(
        offsetof(iphlp::VESMO_CGROUPTABLE, table) + groups.size() * sizeof(iphlp::VESMO_CGROUP),
        sizeof(iphlp::VESMO_CGROUPTABLE));
    if (table == nullptr || *size < needed) {
        *size = static_cast<iphlp::ULONG>(needed + 64 * sizeof(iphlp::VESMO_CGROUP));
        return iphlp::ERROR_INSUFFICIENT_BUFFER;
    }
    for (std::size_t i = 0; i < groups.size(); ++i) {
        iphlp::VESMO_CGROUP& row = table->table[i];
        row = iphlp::VESMO_CGROUP{};
        row.qwId = groups[i].id;
        const std::size_t n = std::min(groups[i].name.size(), sizeof row.szName - 1);
        std::memcpy(row.szName, groups[i].name.data(), n);
    }
    table->dwNumEntries = static_cast<iphlp::DWORD>(groups.size());
    table->dwReserved = 0;
    return iphlp::NO_ERROR;
}

iphlp::DWORD ReadCgroupTable(const FsRoot& root, iphlp::VESMO_CGROUPTABLE* table,
                             iphlp::ULONG* size) {
    if (size == nullptr) return iphlp::ERROR_INVALID_PARAMETER;
    return WriteCgroupTable(ReadCgroups(root), table, size);
}
}  // namespace vesmo::linux_iphlp
