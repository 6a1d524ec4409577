// Where this instance's settings file is: "vesmo" + instance number + ".ini" in the current folder.
#pragma once

#include <functional>
#include <string>

#include "settings/instance_counter.h"

namespace settings {

enum class SettingsMoment { kStartUp, kClose };

// The process's current folder now; "." when it cannot be told (a removed folder), so that a
// write then fails there instead of landing in the file system's root.
std::string ProcessCurrentDirectory();

// directory + "/" + "vesmo" + number + ".ini", with one separator also where directory ends in one.
std::string SettingsFileName(const std::string& directory, int number);

class SettingsFileLocator {
  public:
    using CurrentDirectoryFn = std::function<std::string()>;

    explicit SettingsFileLocator(InstanceCounter counter,
                                 CurrentDirectoryFn current_directory = ProcessCurrentDirectory)
        : counter_(std::move(counter)), current_directory_(std::move(current_directory)) {}

    // At start-up this takes the instance's number; at close it gives the file of the number
    // taken then, which the instance keeps until ReleaseNumber(), so it writes back its own file
    // whatever order instances close in. The current folder is asked at each call.
    std::string SettingsFilePath(SettingsMoment moment);

    // Frees the number for the next instance; called once the file is written at close.
    void ReleaseNumber() { number_.Release(); }

    const InstanceNumber& number() const { return number_; }

  private:
    InstanceCounter counter_;
    CurrentDirectoryFn current_directory_;
    InstanceNumber number_;
    bool taken_ = false;
};

}  // namespace settings
