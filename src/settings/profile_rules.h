// The rules of the profile (INI) format that do not depend on a file: names, values, numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace settings {

// Blanks (spaces and tabs) around names, "=" and values carry no meaning.
std::string_view TrimBlanks(std::string_view text);

// Section and key names match without regard to the case of ASCII letters.
bool NamesMatch(std::string_view a, std::string_view b);

// A value enclosed in a matching pair of double or single quotes is read without them.
std::string_view Unquote(std::string_view value);

// A stored integer: signed decimal, or hexadecimal after "0x" / "0X" holding a 32-bit pattern
// (0x80000008 reads as -2147483640, as it was written from). Anything else, including a number
// that does not fit in 32 bits, is not a number.
std::optional<std::int32_t> ParseProfileInteger(std::string_view value);

std::string FormatProfileInteger(std::int32_t value);
std::string FormatProfileBool(bool value);

}  // namespace settings
