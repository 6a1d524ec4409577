#include "settings/settings_path.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace settings {

std::string ProcessCurrentDirectory() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr) return buffer.data();
        if (errno != ERANGE) return ".";
        buffer.resize(buffer.size() * 2);
    }
}

std::string SettingsFileName(const std::string& directory, int number) {
    // One separator, also after a folder that ends with one (the root).
    const bool ends_with_separator = !directory.empty() && directory.back() == '/';
    return directory + (ends_with_separator ? "" : "/") + "vesmo" + std::to_string(number) + ".ini";
}

std::string SettingsFileLocator::SettingsFilePath(SettingsMoment moment) {
    // A close without a start-up still takes a number, so that it cannot overwrite the file of
    // a running instance. A close after a start-up that got no number uses 0, as it read.
    const bool take = moment == SettingsMoment::kStartUp ? !number_.held() : !taken_;
    if (take) {
        number_ = counter_.Take();
        taken_ = true;
    }
    return SettingsFileName(current_directory_(), number_.value());
}

}  // namespace settings
