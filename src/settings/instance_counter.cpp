#include "settings/instance_counter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "settings/file_lock.h"

namespace settings {
namespace {

// Far more instances than anyone runs; only bounds the search.
constexpr int kMaxInstances = 100000;

FileStatus EnsurePrivateFolder(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return FileStatus{folder, errno};
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0) return FileStatus{folder, errno};
    if (!S_ISDIR(info.st_mode)) return FileStatus{folder, ENOTDIR};
    // Someone else's folder, or one others can write to, could hand out or steal numbers.
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) return FileStatus{folder, EPERM};
    return FileStatus{folder, 0};
}

base::UniqueFd OpenLockFile(const std::string& path) {
    return base::UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

InstanceNumber TakeIn(const CounterFolder& candidate) {
    const std::string& folder = candidate.path;
    // The user's cache folder may be missing on a new account; the base folder rules make it
    // with mode 700. Failing here only leaves this candidate unusable.
    if (candidate.make_parent) ::mkdir(FolderOf(folder).c_str(), 0700);
    if (FileStatus status = EnsurePrivateFolder(folder); !status.ok()) {
        return InstanceNumber::Unheld(std::move(status));
    }
    // The search for the lowest free number runs under one lock, so instances that start
    // together queue up and each sees the numbers taken before it.
    const std::string guard_path = folder + "/vesmo.lock";
    base::UniqueFd guard = OpenLockFile(guard_path);
    if (!guard || LockFile(guard.get(), LOCK_EX) != 0) {
        return InstanceNumber::Unheld(FileStatus{guard_path, errno});
    }
    for (int n = 0; n < kMaxInstances; ++n) {
        const std::string path = folder + "/vesmo." + std::to_string(n) + ".lock";
        base::UniqueFd lock = OpenLockFile(path);
        if (!lock) return InstanceNumber::Unheld(FileStatus{path, errno});
        if (LockFile(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            return InstanceNumber(n, std::move(lock), folder);
        }
        if (errno != EWOULDBLOCK) return InstanceNumber::Unheld(FileStatus{path, errno});
    }
    return InstanceNumber::Unheld(FileStatus{folder, EMFILE});
}

}  // namespace

std::vector<CounterFolder> InstanceCounter::CandidateFolders(const std::string& settings_folder,
                                                             const char* xdg_cache_home,
                                                             const char* home, uid_t uid) {
    std::vector<CounterFolder> folders;
    if (IsAbsolute(settings_folder.c_str())) {
        const bool root = settings_folder == "/";
        folders.push_back({settings_folder + (root ? "" : "/") + ".vesmo-instances"});
    }
    folders.push_back({"/tmp/vesmo-" + std::to_string(uid)});
    if (IsAbsolute(xdg_cache_home)) {
        folders.push_back({std::string(xdg_cache_home) + "/vesmo", true});
    } else if (IsAbsolute(home)) {
        folders.push_back({std::string(home) + "/.cache/vesmo", true});
    }
    return folders;
}

InstanceCounter InstanceCounter::ForSettingsFolder(const std::string& settings_folder) {
    return InstanceCounter(CandidateFolders(settings_folder, std::getenv("XDG_CACHE_HOME"),
                                            std::getenv("HOME"), ::geteuid()));
}

// Lock files are never removed: removing one while another process opens it would let two
// processes lock different files of the same name.
InstanceNumber InstanceCounter::Take() const {
    std::optional<FileStatus> first_error;
    for (const CounterFolder& folder : folders_) {
        InstanceNumber number = TakeIn(folder);
        if (number.held()) return number;
        if (!first_error) first_error = number.error();
    }
    return InstanceNumber::Unheld(first_error.value_or(FileStatus{"", ENOENT}));
}

}  // namespace settings
