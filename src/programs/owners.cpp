/*
 * Turns what is known of a socket's holder into the owner shown in the table. Both routes begin
 * with the user's name and ask the control group for an application id, then look for its desktop
 * entry. They differ in what remains when that fails: a process keeps its executable's name, while
 * a bare group falls back to the id or to the user.
 */
#include "programs/owners.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "programs/unit_name.h"

namespace programs {

UserNameFn SystemUserNames() {
    return [](std::uint32_t uid) {
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> room(16384);
        // An unknown uid also returns 0 but leaves found null, so both are tested. The name lies
        // in room and is copied out before room goes; a record too large for it fails and yields
        // the number.
        if (::getpwuid_r(uid, &entry, room.data(), room.size(), &found) == 0 && found != nullptr)
            return std::string(found->pw_name);
        return std::to_string(uid);
    };
}

std::string UserRowName(const std::string& user) { return "ユーザー " + user; }

Owner OwnerOfProcess(const ProcessFacts& process, DesktopEntries& entries, const UserNameFn& users) {
    Owner owner{process.executable, "", users(process.uid)};
    const auto application = ApplicationOfUnit(process.cgroup);
    if (!application) return owner;
    const DesktopEntry* entry = entries.Find(application->id);
    if (entry == nullptr) return owner;
    const bool sandboxed = application->launcher == "flatpak" || application->launcher == "snap";
    if (sandboxed || entry->program == process.executable || application->id == process.executable) {
        owner.name = entry->name;
        owner.icon = entry->icon;
    }
    return owner;
}

Owner OwnerOfGroup(const std::optional<std::string>& cgroup, std::uint32_t uid,
                   DesktopEntries& entries, const UserNameFn& users) {
    Owner owner{"", "", users(uid)};
    const auto application = cgroup ? ApplicationOfUnit(*cgroup) : std::nullopt;
    if (!application) {
        owner.name = UserRowName(owner.user);
        return owner;
    }
    if (const DesktopEntry* entry = entries.Find(application->id)) {
        owner.name = entry->name;
        owner.icon = entry->icon;
    } else {
        // There is no executable to fall back on here, so the bare id serves as the name, without
        // an icon.
        owner.name = application->id;
    }
    return owner;
}

}  // namespace programs
