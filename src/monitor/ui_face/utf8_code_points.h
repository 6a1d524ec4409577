// The characters of UTF-8 text that lie outside ASCII, as the build collects them from the
// program's sources to know which glyphs its own texts need.
#pragma once

#include <set>
#include <string_view>

namespace monitor::ui_face {

// Malformed sequences are skipped a byte at a time, so a stray byte costs one character at most.
std::set<char32_t> NonAsciiCodePoints(std::string_view utf8);

}  // namespace monitor::ui_face
