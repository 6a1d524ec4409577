// An environment variable set (or removed) for one test and restored afterwards; the time zone
// fixed the same way, for texts shown in local time.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace testsupport {

class ScopedVariable {
  public:
    // Without a value the variable is removed while the guard lives.
    explicit ScopedVariable(const char* name, std::optional<std::string> value = std::nullopt)
        : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        Set(value);
    }
    ~ScopedVariable() { Set(old_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

  private:
    void Set(const std::optional<std::string>& value) const {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

// Local time is Japan's (nine hours ahead, no summer time) while the guard lives.
class FixedTimeZone {
  public:
    FixedTimeZone() { ::tzset(); }
    ~FixedTimeZone() {
        variable_.reset();
        ::tzset();
    }
    FixedTimeZone(const FixedTimeZone&) = delete;
    FixedTimeZone& operator=(const FixedTimeZone&) = delete;

  private:
    std::optional<ScopedVariable> variable_{std::in_place, "TZ", "JST-9"};
};

}  // namespace testsupport
