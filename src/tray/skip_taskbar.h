// Keeping a window off the taskbar and the pager. No Qt window kind does this on X11, so the
// window manager is told through _NET_WM_STATE directly. Does nothing on other platforms.
#pragma once

class QWidget;
class QWindow;

namespace tray {

// Adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER: by a request to the window
// manager for a mapped window, in the window's own property before it is mapped.
void SetSkipTaskbar(QWindow* window);

// Takes both states away again, so the taskbar and the pager offer the window.
void ClearSkipTaskbar(QWindow* window);

// SetSkipTaskbar for the widget's window every time the widget is shown, before it is mapped: a
// window manager drops the state of a window that was withdrawn, and Qt makes a new native window
// when the window's flags change.
void KeepOffTaskbar(QWidget* widget);
// Stops doing so (the states already set stay until ClearSkipTaskbar).
void StopKeepingOffTaskbar(QWidget* widget);

}  // namespace tray
