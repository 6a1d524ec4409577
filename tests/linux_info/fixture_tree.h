// A throw-away folder that stands for "/" of the module: tests write the files a case needs.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linux/fs_root.h"

namespace vesmo::testing {

class FixtureTree {
  public:
    FixtureTree() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesmo-root-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) dir_ = pattern;
    }
    ~FixtureTree() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;

    // Writes `content` to the absolute path under the tree; `written` sets its modification time.
    void Write(std::string_view absolute, std::string_view content,
               std::optional<std::time_t> written = std::nullopt) const {
        const std::filesystem::path path = dir_ + std::string(absolute);
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
        if (written) {
            const timespec times[2] = {{*written, 0}, {*written, 0}};
            ::utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
    }

    linux_iphlp::FsRoot Root() const { return linux_iphlp::FsRoot(dir_); }
    const std::string& path() const { return dir_; }

  private:
    std::string dir_;
};

}  // namespace vesmo::testing
