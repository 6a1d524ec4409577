// Numbers for running instances of the program, shared by all instances of one user.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>

#include "settings/file_io.h"
#include "settings/unique_fd.h"

namespace settings {

// A number an instance holds while it runs. Holding is a lock on a file of the counter's folder,
// which the system drops when the process ends in any way, so a killed instance frees its number.
class InstanceNumber {
  public:
    InstanceNumber() = default;
    InstanceNumber(int value, UniqueFd lock) : value_(value), lock_(std::move(lock)) {}
    static InstanceNumber Unheld(FileStatus error) {
        InstanceNumber number;
        number.error_ = std::move(error);
        return number;
    }

    // 0 when nothing is held.
    int value() const { return value_; }
    bool held() const { return static_cast<bool>(lock_); }
    // Why no number could be taken; ok when one is held.
    const FileStatus& error() const { return error_; }

    void Release() {
        lock_.reset();
        value_ = 0;
    }

  private:
    int value_ = 0;
    UniqueFd lock_;
    FileStatus error_;
};

class InstanceCounter {
  public:
    // folder: where the lock files live; made with mode 700 when missing. It must be a folder of
    // this user that no one else can enter, or no number is handed out.
    explicit InstanceCounter(std::string folder) : folder_(std::move(folder)) {}

    // $XDG_RUNTIME_DIR/vesmo when that runtime folder exists, else /tmp/vesmo-<uid>.
    static std::string FolderFor(const char* xdg_runtime_dir, uid_t uid);
    static InstanceCounter ForCurrentUser();

    // The lowest number that no running instance holds. Taking is one step for all instances:
    // ones started at the same moment get different numbers. When the folder cannot be used the
    // result holds nothing, has the value 0 and says why.
    InstanceNumber Take() const;

    const std::string& folder() const { return folder_; }

  private:
    std::string folder_;
};

}  // namespace settings
