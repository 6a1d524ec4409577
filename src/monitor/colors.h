// Colours as the settings hold them (0x00BBGGRR, or a system colour with the top bit set).
#pragma once

#include <QColor>
#include <QPalette>
#include <cstdint>

namespace monitor {

inline QColor ColorFromRef(std::uint32_t c) {
    return QColor(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                  static_cast<int>((c >> 16) & 0xFF));
}

inline std::uint32_t RefFromColor(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8) |
           (static_cast<std::uint32_t>(c.blue()) << 16);
}

// System colours (0x80000000 + index) resolved through the palette: window text, button face,
// window.
inline QColor ResolveColor(std::uint32_t c, const QPalette& palette) {
    if ((c & 0xFF000000u) != 0x80000000u) return ColorFromRef(c);
    switch (c & 0xFFu) {
        case 5:
            return palette.color(QPalette::Base);  // clWindow
        case 8:
            return palette.color(QPalette::WindowText);  // clWindowText
        case 15:
            return palette.color(QPalette::Button);  // clBtnFace
        default:
            return palette.color(QPalette::WindowText);
    }
}

}  // namespace monitor
