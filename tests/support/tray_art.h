// Pictures as rows of letters, so expected pictures read as pictures.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tray/tray_picture.h"

namespace testsupport {

using Legend = std::map<tray::Color, char>;

// One string a row; a colour missing from the legend shows as '?'.
inline std::vector<std::string> Art(const tray::TrayPixels& pixels, const Legend& legend) {
    std::vector<std::string> rows;
    for (int y = 0; y < tray::kTraySize; ++y) {
        std::string row;
        for (int x = 0; x < tray::kTraySize; ++x) {
            const auto it = legend.find(tray::TrayPixelAt(pixels, x, y));
            row += it == legend.end() ? '?' : it->second;
        }
        rows.push_back(row);
    }
    return rows;
}

// The mask as rows of '#' (bit clear: black) and '.' (bit set: white).
inline std::vector<std::string> MaskArt(const tray::TrayMask& mask) {
    std::vector<std::string> rows;
    for (int y = 0; y < tray::kTraySize; ++y) {
        std::string row;
        for (int x = 0; x < tray::kTraySize; ++x)
            row += (mask[static_cast<std::size_t>(2 * y + x / 8)] >> (7 - x % 8)) & 1 ? '.' : '#';
        rows.push_back(row);
    }
    return rows;
}

inline std::vector<std::string> Replace(std::vector<std::string> rows, char from, char to) {
    for (std::string& row : rows)
        for (char& c : row)
            if (c == from) c = to;
    return rows;
}

}  // namespace testsupport
