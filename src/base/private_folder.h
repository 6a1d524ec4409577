// Folders of the user's own: the XDG base folders a program keeps its files in, and making a
// folder (with its missing parents) that only its owner can read.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace base {

// "<base>/vesmo" for an XDG base folder: the variable's value when it is absolute (a relative
// one is not a base folder and is passed over), else "<home>/<home_relative>". Empty when
// neither gives a folder.
inline std::string XdgProgramFolder(const std::string& xdg_value, const std::string& home,
                                    const char* home_relative) {
    std::string folder;
    if (!xdg_value.empty() && xdg_value.front() == '/')
        folder = xdg_value;
    else if (!home.empty() && home.front() == '/')
        folder = home + (home.back() == '/' ? "" : "/") + home_relative;
    if (folder.empty()) return {};
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder + (folder == "/" ? "" : "/") + "vesmo";
}

// Makes folder and any missing parent, each new one readable by its owner only. Empty on
// success, else what went wrong ("<folder>: <reason>").
inline std::string MakePrivateFolder(const std::string& folder) {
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

}  // namespace base
