// The smallest naming table that lets the font database know a face: its family, style, full
// and PostScript names, each once in the Windows platform's Unicode encoding.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace monitor::ui_face {

// `family` is ASCII (other bytes become '?'), at most 255 characters kept.
std::vector<std::uint8_t> NameTable(std::string_view family);

}  // namespace monitor::ui_face
