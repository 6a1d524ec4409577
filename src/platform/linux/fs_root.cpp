#include "platform/linux/fs_root.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/unique_fd.h"

namespace vesmo::linux_iphlp {

FsRoot::FsRoot(std::string prefix) : prefix_(std::move(prefix)) {
    while (!prefix_.empty() && prefix_.back() == '/') prefix_.pop_back();
}

FsRoot FsRoot::FromVariable(const char* value) {
    if (value == nullptr || *value == '\0') return FsRoot();
    return FsRoot(value);
}

std::string FsRoot::Path(std::string_view absolute) const {
    std::string path = prefix_;
    if (absolute.empty() || absolute.front() != '/') path += '/';
    path += absolute;
    return path;
}

std::optional<std::string> ReadTextFile(const FsRoot& root, std::string_view absolute) {
    base::UniqueFd fd(::open(root.Path(absolute).c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::nullopt;
    std::string content;
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(fd.get(), chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        content.append(chunk, static_cast<std::size_t>(n));
    }
    return content;
}

std::optional<std::string> ReadLinkTarget(const FsRoot& root, std::string_view absolute) {
    std::string path = root.Path(absolute);
    char target[4096];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof target) return std::nullopt;
    return std::string(target, static_cast<std::size_t>(n));
}

}  // namespace vesmo::linux_iphlp
