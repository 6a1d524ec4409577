// Where a window goes whose stored position may lie on a monitor that is gone, and where it goes
// back to after a maximise.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <optional>

namespace monitor {

// The window's position kept when any part of it shows on a screen; otherwise the position that
// puts it wholly (as far as it fits) on the nearest screen.
QPoint PlaceOnScreens(const QRect& window, const QList<QRect>& screens);

// The bounds to go back to when a maximise is undone, from the bounds seen, newest first. A window
// manager may report the maximised geometry before the maximised state, so the newest may already
// (nearly) cover the available area: the newest that does not is taken. None when every one does.
std::optional<QRect> BoundsBeforeMaximise(const QList<QRect>& newest_first, const QRect& available);

}  // namespace monitor
