#include "platform/linux/process_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>

#include "platform/linux/entry_points.h"

namespace vesmo::linux_iphlp {

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

std::optional<std::uint32_t> PidOfName(const char* name) {
    std::uint32_t pid = 0;
    const char* end = name + std::strlen(name);
    const auto [at, error] = std::from_chars(name, end, pid);
    if (error != std::errc() || at != end || pid == 0) return std::nullopt;
    return pid;
}

std::vector<std::uint64_t> SocketInodesOf(const FsRoot& root, const std::string& proc_dir) {
    std::vector<std::uint64_t> inodes;
    DirHandle dir(::opendir(root.Path(proc_dir + "/fd").c_str()));
    if (!dir) return inodes;  // another user's process, or one that has ended
    const int dir_fd = ::dirfd(dir.get());
    char target[64];
    while (const dirent* entry = ::readdir(dir.get())) {
        if (entry->d_name[0] == '.') continue;
        const ssize_t n = ::readlinkat(dir_fd, entry->d_name, target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof target) continue;
        if (const auto inode = SocketInodeOfLink(std::string_view(target, static_cast<std::size_t>(n))))
            inodes.push_back(*inode);
    }
    return inodes;
}

std::string TrimmedLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    const std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

}  // namespace

std::optional<std::uint64_t> SocketInodeOfLink(std::string_view target) {
    constexpr std::string_view kPrefix = "socket:[";
    if (target.size() <= kPrefix.size() + 1 || target.substr(0, kPrefix.size()) != kPrefix ||
        target.back() != ']')
        return std::nullopt;
    const std::string_view digits = target.substr(kPrefix.size(), target.size() - kPrefix.size() - 1);
    std::uint64_t inode = 0;
    const auto [at, error] = std::from_chars(digits.data(), digits.data() + digits.size(), inode);
    if (error != std::errc() || at != digits.data() + digits.size()) return std::nullopt;
    return inode;
}

std::string CgroupLeafOf(std::string_view proc_cgroup) {
    while (!proc_cgroup.empty()) {
        const std::size_t end = proc_cgroup.find('\n');
        std::string_view line = proc_cgroup.substr(0, end);
        proc_cgroup = end == std::string_view::npos ? std::string_view() : proc_cgroup.substr(end + 1);
        if (line.substr(0, 3) != "0::") continue;
        std::string_view path = line.substr(3);
        while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
        if (path.empty()) return {};
        if (path == "/") return "/";
        return std::string(path.substr(path.rfind('/') + 1));
    }
    return {};
}

std::string ExecutableNameOf(std::string_view exe_target) {
    constexpr std::string_view kDeleted = " (deleted)";
    if (exe_target.size() > kDeleted.size() &&
        exe_target.substr(exe_target.size() - kDeleted.size()) == kDeleted)
        exe_target.remove_suffix(kDeleted.size());
    const std::size_t slash = exe_target.rfind('/');
    return std::string(slash == std::string_view::npos ? exe_target : exe_target.substr(slash + 1));
}

std::vector<ProcessSockets> ReadProcessSockets(const FsRoot& root) {
    std::vector<ProcessSockets> processes;
    DirHandle proc(::opendir(root.Path("/proc").c_str()));
    if (!proc) return processes;
    while (const dirent* entry = ::readdir(proc.get())) {
        const auto pid = PidOfName(entry->d_name);
        if (!pid) continue;
        const std::string dir = "/proc/" + std::string(entry->d_name);
        ProcessSockets process;
        process.inodes = SocketInodesOf(root, dir);
        if (process.inodes.empty()) continue;
        struct stat info {};
        if (::stat(root.Path(dir).c_str(), &info) != 0) continue;  // it has ended
        process.pid = *pid;
        process.uid = info.st_uid;
        if (const auto exe = ReadLinkTarget(root, dir + "/exe"))
            process.name = ExecutableNameOf(*exe);
        if (process.name.empty())
            process.name = TrimmedLine(ReadTextFile(root, dir + "/comm").value_or(""));
        process.cgroup = CgroupLeafOf(ReadTextFile(root, dir + "/cgroup").value_or(""));
        processes.push_back(std::move(process));
    }
    return processes;
}

iphlp::DWORD WriteProcessTable(const std::vector<ProcessSockets>& processes,
                               iphlp::VESMO_PROCESSTABLE* table, iphlp::ULONG* size) {
    if (size == nullptr) return iphlp::ERROR_INVALID_PARAMETER;
    std::size_t inode_count = 0;
    for (const auto& process : processes) inode_count += process.inodes.size();
    const std::size_t inodes_at = iphlp::VesmoProcessInodesOffset(processes.size());
    const std::size_t needed =
        std::max(inodes_at + inode_count * sizeof(std::uint64_t), sizeof(iphlp::VESMO_PROCESSTABLE));
    if (table == nullptr || *size < needed) {
        // Room for some more, so descriptors opened before the next call still fit.
        *size = static_cast<iphlp::ULONG>(needed + needed / 8 + 4096);
        return iphlp::ERROR_INSUFFICIENT_BUFFER;
    }
    auto* inodes = reinterpret_cast<std::uint64_t*>(reinterpret_cast<std::byte*>(table) + inodes_at);
    std::size_t next = 0;
    for (std::size_t i = 0; i < processes.size(); ++i) {
        iphlp::VESMO_PROCESS& row = table->table[i];
        row = iphlp::VESMO_PROCESS{};
        row.dwPid = processes[i].pid;
        row.dwUid = processes[i].uid;
        CopyText(row.szName, processes[i].name);
        CopyText(row.szCgroup, processes[i].cgroup);
        row.dwFirstInode = static_cast<iphlp::DWORD>(next);
        row.dwNumInodes = static_cast<iphlp::DWORD>(processes[i].inodes.size());
        std::copy(processes[i].inodes.begin(), processes[i].inodes.end(), inodes + next);
        next += processes[i].inodes.size();
    }
    table->dwNumProcesses = static_cast<iphlp::DWORD>(processes.size());
    table->dwNumInodes = static_cast<iphlp::DWORD>(inode_count);
    return iphlp::NO_ERROR;
}

iphlp::DWORD ReadProcessTable(const FsRoot& root, iphlp::VESMO_PROCESSTABLE* table,
                              iphlp::ULONG* size) {
    if (size == nullptr) return iphlp::ERROR_INVALID_PARAMETER;
    return WriteProcessTable(ReadProcessSockets(root), table, size);
}
}  // namespace vesmo::linux_iphlp
