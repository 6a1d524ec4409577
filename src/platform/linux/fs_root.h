// The folder that stands for "/" when the module reads files (procfs, sysfs, lease files,
// resolv.conf). Tests point it at a fixture tree; the module takes it from VESMO_IPHLP_ROOT at each
// entry point.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vesmo::linux_iphlp {

// Name of the environment variable the module reads its root from; nothing else reads it.
inline constexpr const char* kFsRootVariable = "VESMO_IPHLP_ROOT";

class FsRoot {
  public:
    FsRoot() = default;  // the real root "/"
    explicit FsRoot(std::string prefix);

    // The root a variable's value names: unset or empty means the real root.
    static FsRoot FromVariable(const char* value);

    // The path under this root of an absolute path such as "/proc/net/tcp".
    std::string Path(std::string_view absolute) const;

    const std::string& prefix() const { return prefix_; }
    bool IsRealRoot() const { return prefix_.empty(); }

  private:
    std::string prefix_;  // without a trailing '/'; empty for the real root
};

// The whole content of a file under the root, or nothing when it cannot be read.
std::optional<std::string> ReadTextFile(const FsRoot& root, std::string_view absolute);

// The target of a symbolic link under the root, or nothing.
std::optional<std::string> ReadLinkTarget(const FsRoot& root, std::string_view absolute);

}  // namespace vesmo::linux_iphlp
