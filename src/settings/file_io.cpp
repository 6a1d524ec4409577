#include "settings/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "settings/unique_fd.h"

namespace settings {
namespace {

FileStatus Failure(const std::string& path, int error) { return FileStatus{path, error}; }

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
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

// A fresh sibling file; tries a few names in case an earlier run of the same process id left one.
UniqueFd CreateSibling(const std::string& path, std::string& sibling_path) {
    constexpr int kAttempts = 100;
    int error = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        sibling_path = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        UniqueFd fd(::open(sibling_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd) return fd;
        error = errno;
        if (error != EEXIST) break;
    }
    errno = error;
    return UniqueFd();
}

void SyncFolder(const std::string& folder) {
    // Makes the rename itself durable; a folder that cannot be opened is no reason to fail.
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

}  // namespace

std::string FileStatus::message() const {
    if (ok()) return {};
    return path + ": " + std::strerror(error);
}

FileContent ReadWholeFile(const std::string& path) {
    FileContent content;
    content.status.path = path;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        if (errno != ENOENT) content.status.error = errno;
        return content;
    }
    content.exists = true;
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
    }
    return content;
}

FileStatus ReplaceFileAtomically(const std::string& path, std::string_view bytes) {
    std::string sibling;
    UniqueFd fd = CreateSibling(path, sibling);
    if (!fd) return Failure(path, errno);

    int error = 0;
    struct stat old_file {};
    if (::stat(path.c_str(), &old_file) == 0 && ::fchmod(fd.get(), old_file.st_mode & 07777) != 0) {
        error = errno;
    }
    if (error == 0 && !WriteAll(fd.get(), bytes)) error = errno;
    if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
    // Some file systems report a failed write only at close.
    if (::close(fd.release()) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(sibling.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(sibling.c_str());
        return Failure(path, error);
    }
    SyncFolder(FolderOf(path));
    return FileStatus{path, 0};
}

}  // namespace settings
