// Whose a socket is, as the table of programs names it: a process of the user's own (its
// application's name where its control group names one and the entry fits it, else its
// executable's), or for a socket no readable process holds, the application its control group
// names, else its user ("ユーザー NAME").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "programs/desktop_entries.h"

namespace programs {

struct Owner {
    std::string name;
    std::string icon;  // the desktop entry's icon, or empty
    std::string user;
    bool operator==(const Owner&) const = default;
};

// The name of a user id ("root", "alice"); the number itself when the system knows no name.
using UserNameFn = std::function<std::string(std::uint32_t uid)>;
UserNameFn SystemUserNames();

struct ProcessFacts {
    std::uint32_t uid = 0;
    std::string executable;  // the file name of its executable
    std::string cgroup;      // the last part of its control group's path
};

// A process's row. The desktop entry of its unit's application names it when the process is that
// application: inside a sandbox (flatpak, snap) every process of the unit is; otherwise the entry
// must start this very executable (a terminal's unit also holds the shells and tools run in it).
Owner OwnerOfProcess(const ProcessFacts& process, DesktopEntries& entries, const UserNameFn& users);

// A socket whose process cannot be read: by the application of its control group, else its user.
Owner OwnerOfGroup(const std::optional<std::string>& cgroup, std::uint32_t uid,
                   DesktopEntries& entries, const UserNameFn& users);

// "ユーザー NAME"
std::string UserRowName(const std::string& user);

}  // namespace programs
