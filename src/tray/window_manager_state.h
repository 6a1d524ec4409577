// What the window manager holds of a window beyond what Qt reports, read and changed through
// _NET_WM_STATE and the pointer on X11. Off X11 nothing is held and nothing is asked.
#pragma once

#include <QSize>
#include <optional>

class QWindow;

namespace tray {

// Maximised in either direction: Qt reports a maximise only when both are set.
bool MaximisedInAnyDirection(QWindow* window);

// Asks the window manager to take both maximised states away; it puts back the bounds it had.
void RequestNotMaximised(QWindow* window);

// A pointer button is down, so a move or resize the window manager runs by the mouse may be
// going on (it holds the pointer then, and the program sees no button events).
bool PointerButtonHeld();

// The size the window has on the X server, in the window's own pixels (nothing off X11): a window
// manager that refuses a size need not say so, and Qt then keeps the size it asked for.
std::optional<QSize> SizeOnServer(QWindow* window);

}  // namespace tray
