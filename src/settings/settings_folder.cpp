#include "settings/settings_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/private_folder.h"
#include "base/unique_fd.h"

namespace settings {

std::string LauncherSettingsFolder(const std::string& xdg_config_home, const std::string& home) {
    return base::XdgProgramFolder(xdg_config_home, home, ".config");
}

std::string MakePrivateFolder(const std::string& folder) { return base::MakePrivateFolder(folder); }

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
