#include "settings/cp932.h"

#include <algorithm>
#include <cerrno>

namespace settings {
namespace {

// glibc's "SHIFT_JIS" is a different table (0x5C is the yen sign); "CP932" is the Windows one.
constexpr const char* kDiskCode = "CP932";
constexpr const char* kProgramCode = "UTF-8";
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr std::string_view kReplacementCp932 = "?";

bool IsAscii(char c) { return static_cast<unsigned char>(c) < 0x80; }

// How many bytes one unconvertible UTF-8 character takes: its lead byte and the continuation
// bytes that follow it, so an ASCII byte after a broken sequence is never swallowed.
std::size_t Utf8CharacterLength(std::string_view rest) {
    const auto lead = static_cast<unsigned char>(rest.front());
    const std::size_t expected = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t n = 1;
    while (n < expected && n < rest.size() &&
           (static_cast<unsigned char>(rest[n]) & 0xC0) == 0x80) {
        ++n;
    }
    return n;
}

// Runs the whole input through cd. At an unconvertible point, skip(rest) says how many input
// bytes to drop and `replacement` goes to the output instead.
template <typename SkipFn>
std::string Convert(const IconvHandle& cd, std::string_view input, std::string_view replacement,
                    SkipFn skip) {
    // Both codes agree on ASCII, which is nearly all a settings file holds.
    if (std::all_of(input.begin(), input.end(), IsAscii)) return std::string(input);
    std::string out;
    if (!cd) {
        for (std::size_t i = 0; i < input.size();) {
            if (IsAscii(input[i])) {
                out.push_back(input[i]);
                ++i;
            } else {
                out.append(replacement);
                i += skip(input.substr(i));
            }
        }
        return out;
    }
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    out.resize(input.size() * 3 + 16);
    // iconv takes a non-const input pointer but does not write through it.
    char* in = const_cast<char*>(input.data());
    std::size_t in_left = input.size();
    std::size_t used = 0;
    while (in_left > 0) {
        char* out_ptr = out.data() + used;
        std::size_t out_left = out.size() - used;
        const std::size_t rc = iconv(cd.get(), &in, &in_left, &out_ptr, &out_left);
        used = out.size() - out_left;
        if (rc != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ or EINVAL (a sequence cut short at the end).
        out.resize(std::max(out.size(), used + replacement.size() + 16));
        out.replace(used, replacement.size(), replacement);
        used += replacement.size();
        const std::size_t n = std::min(in_left, skip(std::string_view(in, in_left)));
        in += n;
        in_left -= n;
        iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(used);
    return out;
}

}  // namespace

IconvHandle::IconvHandle(const char* to_code, const char* from_code)
    : cd_(iconv_open(to_code, from_code)) {}

void IconvHandle::reset() {
    if (cd_ != Invalid()) iconv_close(std::exchange(cd_, Invalid()));
}

Cp932Codec::Cp932Codec() : decoder_(kProgramCode, kDiskCode), encoder_(kDiskCode, kProgramCode) {}

std::string Cp932Codec::ToUtf8(std::string_view cp932) const {
    // Dropping one byte resynchronises: a trail byte is never taken as a line's structure
    // characters, which all lie below 0x40.
    return Convert(decoder_, cp932, kReplacementUtf8,
                   [](std::string_view) { return std::size_t{1}; });
}

std::string Cp932Codec::FromUtf8(std::string_view utf8) const {
    return Convert(encoder_, utf8, kReplacementCp932, Utf8CharacterLength);
}

}  // namespace settings
