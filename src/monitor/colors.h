// Colours as the settings hold them, for the window's widgets: a system colour resolves through the
// palette, any other converts as the graph's canvas converts it.
#pragma once

#include <QColor>
#include <QPalette>

#include "base/color.h"
#include "graph/qt_canvas.h"

namespace monitor {

// Window text, button face and window by their system colour (the index is the low byte); an
// unknown index reads as window text.
inline QColor ResolveColor(base::Color c, const QPalette& palette) {
    if (!base::IsSystemColor(c)) return graph::ToQColor(c);
    switch (base::kSystemColor | (c & 0xFFu)) {
        case base::kClWindow:
            return palette.color(QPalette::Base);
        case base::kClWindowText:
            return palette.color(QPalette::WindowText);
        case base::kClBtnFace:
            return palette.color(QPalette::Button);
        default:
            return palette.color(QPalette::WindowText);
    }
}

}  // namespace monitor
