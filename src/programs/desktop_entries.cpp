#include "programs/desktop_entries.h"

#include <fstream>
#include <sstream>

namespace programs {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// The file name of the first word of an Exec line ("env VAR=1 prog" is rare enough to leave).
std::string ProgramOf(std::string_view exec) {
    exec = Trimmed(exec);
    if (!exec.empty() && exec.front() == '"') {
        exec.remove_prefix(1);
        exec = exec.substr(0, exec.find('"'));
    } else {
        exec = exec.substr(0, exec.find(' '));
    }
    const std::size_t slash = exec.rfind('/');
    return std::string(slash == std::string_view::npos ? exec : exec.substr(slash + 1));
}

}  // namespace

std::optional<DesktopEntry> ParseDesktopEntry(std::string_view text) {
    DesktopEntry entry;
    std::string name_ja, try_exec, exec;
    bool in_entry = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        if (!in_entry) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string value(Trimmed(line.substr(equals + 1)));
        if (key == "Name") entry.name = value;
        if (key == "Name[ja]" || (key == "Name[ja_JP]" && name_ja.empty())) name_ja = value;
        if (key == "Icon") entry.icon = value;
        if (key == "Exec") exec = value;
        if (key == "TryExec") try_exec = value;
    }
    if (!name_ja.empty()) entry.name = name_ja;
    if (entry.name.empty()) return std::nullopt;
    entry.program = ProgramOf(exec.empty() ? try_exec : exec);
    return entry;
}

std::vector<std::string> DataFolders(const char* data_home, const char* home, const char* data_dirs) {
    std::vector<std::string> folders;
    if (data_home != nullptr && *data_home != '\0') {
        folders.emplace_back(data_home);
    } else if (home != nullptr && *home != '\0') {
        folders.push_back(std::string(home) + "/.local/share");
    }
    std::string_view dirs =
        data_dirs != nullptr && *data_dirs != '\0' ? data_dirs : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        if (colon != 0) folders.emplace_back(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    return folders;
}

DesktopEntries::DesktopEntries(std::vector<std::string> data_folders)
    : folders_(std::move(data_folders)) {}

const DesktopEntry* DesktopEntries::Find(const std::string& id) {
    auto [at, inserted] = found_.try_emplace(id);
    if (inserted && id.find('/') == std::string::npos && id.find("..") == std::string::npos) {
        for (const std::string& folder : folders_) {
            std::ifstream file(folder + "/applications/" + id + ".desktop");
            if (!file) continue;
            std::ostringstream text;
            text << file.rdbuf();
            at->second = ParseDesktopEntry(text.str());
            if (at->second) break;
        }
    }
    return at->second ? &*at->second : nullptr;
}

}  // namespace programs
