// The desktop entries of applications (<data dir>/applications/<id>.desktop): the name a user
// knows an application by, in Japanese where the entry has it, and its icon's name.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace programs {

struct DesktopEntry {
    std::string name;     // Name[ja], else Name
    std::string icon;     // an icon name of the theme, or a file's path
    std::string program;  // the file name of the program Exec (or TryExec) starts
};

// The entry's fields from its text; nothing when it has no [Desktop Entry] group with a Name.
std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text);

// The folders $XDG_DATA_HOME (or ~/.local/share) then $XDG_DATA_DIRS (or /usr/local/share,
// /usr/share) name, as the desktop searches them.
std::vector<std::string> DataFolders(const char* data_home, const char* home, const char* data_dirs);

// Finds entries in the folders, in order, and remembers each answer (also "none").
class DesktopEntries {
  public:
    explicit DesktopEntries(std::vector<std::string> data_folders);
    const DesktopEntry* Find(const std::string& id);

  private:
    std::vector<std::string> folders_;
    std::map<std::string, std::optional<DesktopEntry>> found_;
};

}  // namespace programs
