/*
 * Decodes UTF-8 by hand in one forward pass and gathers the distinct code points of multi-byte
 * sequences in an ordered set, so repeats collapse and the result is ascending.
 */
#include "monitor/ui_face/utf8_code_points.h"

namespace monitor::ui_face {

std::set<char32_t> NonAsciiCodePoints(std::string_view utf8) {
    std::set<char32_t> found;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;  // 0: not the first byte of a sequence
        // C0 and C1 could only start overlong forms and F5 upwards would pass U+10FFFF, so these
        // leads keep length 0.
        if (lead >= 0xC2 && lead <= 0xDF)
            length = 2;
        else if (lead >= 0xE0 && lead <= 0xEF)
            length = 3;
        else if (lead >= 0xF0 && lead <= 0xF4)
            length = 4;
        if (length == 0 || i + length > utf8.size()) {
            ++i;
            continue;
        }
        // Keeps the lead's payload bits: for E3 81 82 the mask is 0x0F, and c goes 0x3, 0xC1,
        // 0x3042.
        auto c = static_cast<char32_t>(lead & (0xFF >> (length + 1)));
        bool ok = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            ok = ok && (next & 0xC0) == 0x80;
            c = static_cast<char32_t>(c << 6 | (next & 0x3Fu));
        }
        // Overlong forms, surrogates and values past U+10FFFF are not characters.
        const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        ok = ok && c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
        if (!ok) {
            ++i;
            continue;
        }
        found.insert(c);
        i += length;
    }
    return found;
}

}  // namespace monitor::ui_face
