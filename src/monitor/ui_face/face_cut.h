// A face cut down to the characters a program draws with it, by HarfBuzz's subsetter. A large
// Japanese face keeps its glyphs scattered over megabytes; drawing a few hundred of them maps far
// more of the file than the glyphs themselves, and those pages stay resident for as long as the
// program runs. The subsetter is loaded only for the cut and unloaded straight after it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace monitor::ui_face {

struct CutRequest {
    std::span<const char32_t> characters;  // characters outside the face are left out
    std::string_view family;               // the cut face's family name (ASCII)
};

// The cut face as an sfnt file, named `family` so that it can sit beside the whole face; nothing
// when the subsetter is missing or cannot read `font`.
std::optional<std::vector<std::uint8_t>> CutFace(std::span<const std::uint8_t> font,
                                                 const CutRequest& request);
// The same for a face file, which is mapped only while it is cut.
std::optional<std::vector<std::uint8_t>> CutFaceFile(const char* path, const CutRequest& request);

}  // namespace monitor::ui_face
