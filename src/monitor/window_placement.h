// Where a window goes whose stored position may lie on a monitor that is gone.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace monitor {

// The window's position kept when any part of it shows on a screen; otherwise the position that
// puts it wholly (as far as it fits) on the nearest screen.
QPoint PlaceOnScreens(const QRect& window, const QList<QRect>& screens);

}  // namespace monitor
