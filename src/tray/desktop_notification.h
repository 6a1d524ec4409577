// A message in the desktop's notification bubble (org.freedesktop.Notifications on the session
// bus), without waiting for the server's answer.
#pragma once

#include <QString>
#include <functional>

namespace tray {

// Calls without_server, on this thread, when no notification server takes the message (no
// session bus, no server, or an error), so the caller can say it another way.
void ShowDesktopNotification(const QString& summary, const QString& body,
                             std::function<void()> without_server);

}  // namespace tray
