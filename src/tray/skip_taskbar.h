// Keeping a window off the taskbar and the pager. No Qt window kind does this on X11, so the
// window manager is told through _NET_WM_STATE directly. Does nothing on other platforms.
#pragma once

class QWindow;

namespace tray {

// Adds _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER: by a request to the window
// manager for a mapped window, in the window's own property before it is mapped.
void SetSkipTaskbar(QWindow* window);

// SetSkipTaskbar now and every time the window is shown again: a window manager drops the state
// of a window that was withdrawn.
void KeepOffTaskbar(QWindow* window);

}  // namespace tray
