// Code page 932 on disk, UTF-8 inside the program.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>
#include <utility>

namespace settings {

// Owns one iconv conversion descriptor; copying is not allowed.
class IconvHandle {
  public:
    IconvHandle() = default;
    IconvHandle(const char* to_code, const char* from_code);
    ~IconvHandle() { reset(); }
    IconvHandle(const IconvHandle&) = delete;
    IconvHandle& operator=(const IconvHandle&) = delete;
    IconvHandle(IconvHandle&& other) noexcept : cd_(std::exchange(other.cd_, Invalid())) {}
    IconvHandle& operator=(IconvHandle&& other) noexcept {
        if (this != &other) {
            reset();
            cd_ = std::exchange(other.cd_, Invalid());
        }
        return *this;
    }

    explicit operator bool() const { return cd_ != Invalid(); }
    iconv_t get() const { return cd_; }
    void reset();

  private:
    static iconv_t Invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t cd_ = Invalid();
};

// Converts between code page 932 and UTF-8. Neither direction fails: a byte that is not valid
// code page 932 reads as U+FFFD, and a character that code page 932 cannot hold is written as
// "?", as the system code page conversion of the original platform does. Without the iconv
// tables only ASCII passes through.
class Cp932Codec {
  public:
    Cp932Codec();

    std::string ToUtf8(std::string_view cp932) const;
    std::string FromUtf8(std::string_view utf8) const;

  private:
    IconvHandle decoder_;
    IconvHandle encoder_;
};

}  // namespace settings
