// Small fixtures for the usage tests: a private scratch folder and observations at set moments
// (the test's clock).
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "usage/counting.h"

namespace usage_test {

class ScratchFolder {
  public:
    // mkdtemp fills in the six X's of the string it is given, so the pattern must be a writable
    // string, and afterwards it holds the real folder name. When no folder can be made, path_
    // stays empty.
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesmo-usage-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        // With an error code remove_all reports a failed delete instead of throwing
        // filesystem_error, which would end the process if it left a destructor. An empty path_
        // removes nothing.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the same folder when it goes, while the other object still uses it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

inline usage::Date Day(int y, unsigned m, unsigned d) {
    return usage::Date{std::chrono::year{y}, std::chrono::month{m}, std::chrono::day{d}};
}

// Nanoseconds in a second, 64 bits wide: second 5 is already 5000000000, too large for 32 bits.
inline constexpr std::int64_t kSecond = 1000000000;

// One adapter's counters at second `at` since boot on local day `date`.
inline usage::Observation Seen(usage::Date date, std::int64_t at, std::vector<usage::AdapterSample> adapters,
                               const std::string& boot = "boot-1") {
    usage::Observation o;
    o.boot_id = boot;
    o.boot_ns = at * kSecond;
    // Whole seconds, moving in step with boot_ns: `at` 60 gives 1800000060. The date is not
    // derived from it, so a test sets the day on its own.
    o.wall_time = 1800000000 + at;
    o.date = date;
    o.adapters = std::move(adapters);
    return o;
}

inline usage::AdapterSample Eth(std::uint64_t received, std::uint64_t sent, const std::string& key = "00-A0-C9-12-34-56",
                                const std::string& name = "eth0") {
    usage::AdapterSample a;
    a.key = key;
    a.name = name;
    a.has_device = true;
    a.received = received;
    a.sent = sent;
    return a;
}

}  // namespace usage_test
