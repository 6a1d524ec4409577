// Numbers for running instances of the program, shared by the instances of one user that keep
// their settings files in one folder.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

#include "base/unique_fd.h"
#include "settings/file_io.h"

namespace settings {

// A number an instance holds while it runs. Holding is a lock on a file of the counter's folder,
// which the system drops when the process ends in any way, so a killed instance frees its number.
class InstanceNumber {
  public:
    InstanceNumber() = default;
    InstanceNumber(int value, base::UniqueFd lock, std::string folder)
        : value_(value), lock_(std::move(lock)), folder_(std::move(folder)) {}
    static InstanceNumber Unheld(FileStatus error) {
        InstanceNumber number;
        number.error_ = std::move(error);
        return number;
    }

    // 0 when nothing is held.
    int value() const { return value_; }
    bool held() const { return static_cast<bool>(lock_); }
    // The folder whose lock file holds the number; empty when nothing is held.
    const std::string& folder() const { return folder_; }
    // Why no number could be taken (in the first folder tried); ok when one is held.
    const FileStatus& error() const { return error_; }

    void Release() {
        lock_.reset();
        value_ = 0;
    }

  private:
    int value_ = 0;
    base::UniqueFd lock_;
    std::string folder_;
    FileStatus error_;
};

// A folder that may hold the lock files.
struct CounterFolder {
    std::string path;
    bool make_parent = false;  // the folder above may be made (mode 700) when missing
    friend bool operator==(const CounterFolder&, const CounterFolder&) = default;
};

class InstanceCounter {
  public:
    // folders: where the lock files may live, in order of preference; each is made with mode 700
    // when missing. The first that is a folder of this user that no one else can enter, and not a
    // link, is used; another user's folder could hand out or steal numbers.
    explicit InstanceCounter(std::vector<CounterFolder> folders) : folders_(std::move(folders)) {}
    explicit InstanceCounter(std::string folder)
        : InstanceCounter(std::vector<CounterFolder>{{std::move(folder)}}) {}

    // First .vesmo-instances beside the settings files (when their folder is an absolute path):
    // instances that share settings files then share numbers, whatever runtime folder each was
    // given (a session's, or none from su, cron or ssh). Where that folder cannot take it (not
    // the user's to write), /tmp/vesmo-<uid>, then vesmo in the user's cache folder
    // ($XDG_CACHE_HOME, else ~/.cache): places that do not change with the session either.
    static std::vector<CounterFolder> CandidateFolders(const std::string& settings_folder,
                                                       const char* xdg_cache_home, const char* home,
                                                       uid_t uid);
    static InstanceCounter ForSettingsFolder(const std::string& settings_folder);

    // The lowest number that no running instance holds, in the first folder that can be used.
    // Taking is one step for all instances: ones started at the same moment get different
    // numbers. When no folder can be used the result holds nothing, has the value 0 and says why.
    InstanceNumber Take() const;

    const std::vector<CounterFolder>& folders() const { return folders_; }

  private:
    std::vector<CounterFolder> folders_;
};

}  // namespace settings
