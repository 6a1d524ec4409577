#include "settings/settings_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/unique_fd.h"

namespace settings {

std::string LauncherSettingsFolder(const std::string& xdg_config_home, const std::string& home) {
    std::string base;
    if (!xdg_config_home.empty() && xdg_config_home.front() == '/')
        base = xdg_config_home;
    else if (!home.empty() && home.front() == '/')
        base = home + (home.back() == '/' ? "" : "/") + ".config";
    if (base.empty()) return {};
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + (base == "/" ? "" : "/") + "vesmo";
}

std::string MakePrivateFolder(const std::string& folder) {
    // Each prefix up to a separator, then the whole path.
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return part + ": " + std::strerror(errno);
        if (end == std::string::npos) break;
    }
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0) return folder + ": " + std::strerror(errno);
    if (!S_ISDIR(st.st_mode)) return folder + ": " + std::strerror(ENOTDIR);
    return {};
}

std::string EnterPrivateFolder(const std::string& folder) {
    if (std::string error = MakePrivateFolder(folder); !error.empty()) return error;
    // Checked and entered through one descriptor, so the folder cannot be swapped in between.
    const base::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0) return folder + ": " + std::strerror(errno);
    if (st.st_uid != ::geteuid()) return folder + ": ほかのユーザーのフォルダです";
    constexpr mode_t kOthersWrite = S_IWGRP | S_IWOTH;
    if ((st.st_mode & kOthersWrite) != 0 &&
        ::fchmod(fd.get(), st.st_mode & 07777 & ~kOthersWrite) != 0)
        return folder + ": " + std::strerror(errno);
    if (::fchdir(fd.get()) != 0) return folder + ": " + std::strerror(errno);
    return {};
}

}  // namespace settings
