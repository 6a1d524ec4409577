#include "settings/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/unique_fd.h"
#include "settings/file_lock.h"

namespace settings {
namespace {

// As the kernel allows for one path lookup.
constexpr int kMaxLinkHops = 40;
constexpr std::string_view kSiblingInfix = ".tmp.";

FileStatus Failure(const std::string& path, int error) { return FileStatus{path, error}; }

FileStatus Refused(const std::string& path, FileRefusal refusal, std::size_t limit = 0) {
    FileStatus status{path, 0};
    status.refusal = refusal;
    status.size_limit = limit;
    return status;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// "<name>.tmp.<digits>.<digits>": a sibling of a save of <name>.
bool IsSiblingName(std::string_view entry, std::string_view name) {
    if (entry.size() <= name.size() + kSiblingInfix.size()) return false;
    if (entry.substr(0, name.size()) != name) return false;
    if (entry.substr(name.size(), kSiblingInfix.size()) != kSiblingInfix) return false;
    const std::string_view rest = entry.substr(name.size() + kSiblingInfix.size());
    const std::size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 == rest.size()) return false;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (i != dot && (rest[i] < '0' || rest[i] > '9')) return false;
    }
    return true;
}

// A save holds a lock on its sibling until the rename, so a sibling that can be locked belongs to
// a save that was killed: remove it. One that is locked is another process's save in progress.
void RemoveLeftSiblings(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string name = NameOf(path);
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
    if (!dir) return;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir.get())) {
        if (IsSiblingName(entry->d_name, name)) candidates.emplace_back(entry->d_name);
    }
    for (const std::string& candidate : candidates) {
        const std::string sibling = folder + "/" + candidate;
        base::UniqueFd fd(
            ::open(sibling.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!fd) continue;
        struct stat opened {};
        struct stat named {};
        if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
        if (LockFile(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
        if (::lstat(sibling.c_str(), &named) == 0 && SameFile(opened, named)) {
            ::unlink(sibling.c_str());
        }
    }
}

// A fresh sibling file, locked; tries further names where an earlier run of the same process id
// left one, or where a cleaner removed the file between its making and its locking.
base::UniqueFd CreateSibling(const std::string& path, std::string& sibling_path) {
    constexpr int kAttempts = 100;
    int error = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        sibling_path = path + std::string(kSiblingInfix) + std::to_string(::getpid()) + "." +
                       std::to_string(attempt);
        base::UniqueFd fd(
            ::open(sibling_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (!fd) {
            error = errno;
            if (error != EEXIST) break;
            continue;
        }
        struct stat opened {};
        struct stat named {};
        if (LockFile(fd.get(), LOCK_EX) != 0 || ::fstat(fd.get(), &opened) != 0) {
            error = errno;
            ::unlink(sibling_path.c_str());
            break;
        }
        if (::lstat(sibling_path.c_str(), &named) == 0 && SameFile(opened, named)) return fd;
        error = EEXIST;
    }
    errno = error;
    return base::UniqueFd();
}

void SyncFolder(const std::string& folder) {
    // Makes the rename itself durable; a folder that cannot be opened is no reason to fail.
    base::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

// Whether the file must not be written: by its permission bits (which also bind the superuser,
// whom the system would let write anything), or because this user may not write it.
bool IsReadOnly(const std::string& path, const struct stat& info) {
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// A folder that cannot take a new file (its owner let the user write this file only): the file
// is written over in place. Space for the new text is taken first, the text goes over the old
// from its start and only then is the file cut to its new length, so a crash or a full disk
// leaves the old text or the new one with, at worst, the old text's tail after it; never a file
// cut short of its keys.
int WriteInPlace(const std::string& target, std::string_view bytes) {
    base::UniqueFd fd(
        ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return errno;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) return errno;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    const off_t size = static_cast<off_t>(bytes.size());
    if (size > 0 && ::fallocate(fd.get(), FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    if (::lseek(fd.get(), 0, SEEK_SET) != 0 || !WriteAll(fd.get(), bytes)) return errno;
    if (::ftruncate(fd.get(), size) != 0 || ::fsync(fd.get()) != 0) return errno;
    if (::close(fd.release()) != 0) return errno;
    return 0;
}

}  // namespace

std::string FileStatus::message() const {
    if (ok()) return {};
    switch (refusal) {
        case FileRefusal::kReadOnly:
            return path + ": 読み取り専用のファイルです";
        case FileRefusal::kTooLarge:
            return path + ": ファイルが大きすぎます（上限 " + std::to_string(size_limit) +
                   " バイト）";
        case FileRefusal::kNotAFile:
            return path + ": 通常のファイルではありません";
        case FileRefusal::kNone:
            break;
    }
    return path + ": " + std::strerror(error);
}

FileContent ReadWholeFile(const std::string& path, std::size_t max_bytes, std::size_t spare_bytes) {
    FileContent content;
    content.status.path = path;
    // Not blocking: a pipe in the file's place must not hang the caller.
    base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) {
        if (errno != ENOENT) content.status.error = errno;
        return content;
    }
    content.exists = true;
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        content.status.error = errno;
        return content;
    }
    if (S_ISDIR(info.st_mode)) {
        content.status.error = EISDIR;
        return content;
    }
    if (!S_ISREG(info.st_mode)) {
        content.status = Refused(path, FileRefusal::kNotAFile);
        return content;
    }
    if (static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
        content.status = Refused(path, FileRefusal::kTooLarge, max_bytes);
        return content;
    }
    content.bytes.reserve(static_cast<std::size_t>(info.st_size) + spare_bytes);
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            content.status.error = errno;
            content.bytes.clear();
            break;
        }
        content.bytes.append(buffer, static_cast<std::size_t>(n));
        if (content.bytes.size() > max_bytes) {  // it grew while being read
            content.bytes = std::string();
            content.status = Refused(path, FileRefusal::kTooLarge, max_bytes);
            break;
        }
    }
    return content;
}

FileStatus FinalLinkTarget(const std::string& path, std::string& target) {
    target = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(target.c_str(), &info) != 0) {
            if (errno == ENOENT) return FileStatus{path, 0};
            return Failure(path, errno);
        }
        if (!S_ISLNK(info.st_mode)) return FileStatus{path, 0};
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) +
                                 1);
        const ssize_t n = ::readlink(target.c_str(), buffer.data(), buffer.size());
        if (n < 0) return Failure(path, errno);
        if (static_cast<std::size_t>(n) >= buffer.size()) return Failure(path, ENAMETOOLONG);
        const std::string link(buffer.data(), static_cast<std::size_t>(n));
        target = !link.empty() && link.front() == '/' ? link : FolderOf(target) + "/" + link;
    }
    return Failure(path, ELOOP);
}

FileStatus ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    std::string target;
    if (FileStatus status = FinalLinkTarget(path, target); !status.ok()) return status;

    struct stat old_file {};
    const bool exists = ::stat(target.c_str(), &old_file) == 0;
    if (exists && IsReadOnly(target, old_file)) return Refused(path, FileRefusal::kReadOnly);

    RemoveLeftSiblings(target);
    std::string sibling;
    base::UniqueFd fd = CreateSibling(target, sibling);
    if (!fd) {
        const int error = errno;
        if (error != EACCES && error != EPERM) return Failure(path, error);
        // The folder is the cause: a file there may still be written in place.
        if (!exists) return Failure(FolderOf(target), error);
        const int in_place = WriteInPlace(target, bytes);
        return in_place == 0 ? FileStatus{path, 0} : Failure(path, in_place);
    }
    // Keeps the sibling locked through the rename, after the descriptor that wrote it is closed.
    base::UniqueFd lock(::dup(fd.get()));

    int error = lock ? 0 : errno;
    if (error == 0 && exists && ::fchmod(fd.get(), old_file.st_mode & 07777) != 0) error = errno;
    if (error == 0 && !WriteAll(fd.get(), bytes)) error = errno;
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    // Some file systems report a failed write only at close.
    if (::close(fd.release()) != 0 && error == 0) error = errno;
    bool replaced = false;
    if (error == 0) {
        replaced = ::rename(sibling.c_str(), target.c_str()) == 0;
        if (!replaced) error = errno;
    }
    if (!replaced) {
        ::unlink(sibling.c_str());
        // A sticky folder lets only the file's owner replace it: write it in place instead.
        if (error == EPERM || error == EACCES) error = WriteInPlace(target, bytes);
        return error == 0 ? FileStatus{path, 0} : Failure(path, error);
    }
    SyncFolder(FolderOf(target));
    return FileStatus{path, 0};
}

}  // namespace settings
