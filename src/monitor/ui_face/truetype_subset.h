// A TrueType face cut down to the characters a program draws with it. A large Japanese face
// keeps its glyphs scattered over megabytes; drawing a few hundred of them maps far more of the
// file than the glyphs themselves, and those pages stay resident for as long as the program
// runs. The cut face holds only the glyphs asked for (and the parts of composite glyphs), with
// their outlines, instructions and metrics byte for byte, so it draws exactly like the whole face.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace monitor::ui_face {

struct SubsetRequest {
    std::span<const char32_t> characters;  // characters outside the face or the BMP are left out
    std::string_view family;               // the cut face's family name (ASCII)
};

// The cut face as an sfnt file, or nothing when `font` is not a TrueType face this can read
// (a collection, CFF outlines, a table out of bounds). Vertical metrics and layout tables are
// not carried over: the program draws horizontal text only.
std::optional<std::vector<std::uint8_t>> SubsetTrueType(std::span<const std::uint8_t> font,
                                                        const SubsetRequest& request);

}  // namespace monitor::ui_face
