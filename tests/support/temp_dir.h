// A fresh private folder for one test, removed with everything in it afterwards: a current folder,
// a folder of scripts, or a tree that stands for "/" of the module (files at their absolute paths).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace testsupport {

class TempDir {
  public:
    TempDir() {
        // Under TMPDIR when set, so a test run can keep its files apart.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vesmo-test-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) {
            // A test may have made the folder read-only.
            std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
            std::filesystem::remove_all(path_, ignored);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Empty when no folder could be made.
    const std::string& path() const { return path_; }
    // The path of `name` inside the folder; "/etc/hosts" and "etc/hosts" name the same file.
    std::string File(std::string_view name) const {
        while (name.starts_with('/')) name.remove_prefix(1);
        return path_ + "/" + std::string(name);
    }
    // Writes `content` to `name` inside the folder, making the folders on the way; `written` sets
    // its modification time.
    void Write(std::string_view name, std::string_view content,
               std::optional<std::time_t> written = std::nullopt) const {
        const std::filesystem::path file = File(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(content.data(), static_cast<std::streamsize>(content.size()));
        if (written) {
            const timespec times[2] = {{*written, 0}, {*written, 0}};
            ::utimensat(AT_FDCWD, file.c_str(), times, 0);
        }
    }

  private:
    std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

}  // namespace testsupport
