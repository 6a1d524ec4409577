#include "settings/instance_counter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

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

UniqueFd OpenLockFile(const std::string& path) {
    return UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
}

int LockFile(int fd, int operation) {
    int rc = 0;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc;
}

}  // namespace

std::string InstanceCounter::FolderFor(const char* xdg_runtime_dir, uid_t uid) {
    if (xdg_runtime_dir != nullptr && xdg_runtime_dir[0] == '/') {
        struct stat info {};
        if (::stat(xdg_runtime_dir, &info) == 0 && S_ISDIR(info.st_mode)) {
            return std::string(xdg_runtime_dir) + "/vesmo";
        }
    }
    return "/tmp/vesmo-" + std::to_string(uid);
}

InstanceCounter InstanceCounter::ForCurrentUser() {
    return InstanceCounter(FolderFor(std::getenv("XDG_RUNTIME_DIR"), ::geteuid()));
}

// Lock files are never removed: removing one while another process opens it would let two
// processes lock different files of the same name.
InstanceNumber InstanceCounter::Take() const {
    if (FileStatus folder = EnsurePrivateFolder(folder_); !folder.ok()) {
        return InstanceNumber::Unheld(std::move(folder));
    }
    // The search for the lowest free number runs under one lock, so instances that start
    // together queue up and each sees the numbers taken before it.
    const std::string guard_path = folder_ + "/vesmo.lock";
    UniqueFd guard = OpenLockFile(guard_path);
    if (!guard || LockFile(guard.get(), LOCK_EX) != 0) {
        return InstanceNumber::Unheld(FileStatus{guard_path, errno});
    }
    for (int n = 0; n < kMaxInstances; ++n) {
        const std::string path = folder_ + "/vesmo." + std::to_string(n) + ".lock";
        UniqueFd lock = OpenLockFile(path);
        if (!lock) return InstanceNumber::Unheld(FileStatus{path, errno});
        if (LockFile(lock.get(), LOCK_EX | LOCK_NB) == 0) return InstanceNumber(n, std::move(lock));
        if (errno != EWOULDBLOCK) return InstanceNumber::Unheld(FileStatus{path, errno});
    }
    return InstanceNumber::Unheld(FileStatus{folder_, EMFILE});
}

}  // namespace settings
