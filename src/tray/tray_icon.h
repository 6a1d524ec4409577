// The program's one icon in the notification area: added at start-up, showing the program's
// picture while the window is shown and the live picture while the program is in the tray,
// with the byte totals as its tip.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>
#include <optional>

#include "tray/tray_picture.h"

namespace tray {

// What a mouse action on the icon asks of the program.
enum class TrayClick { OpenMenu, Restore, Nothing };
// Right press: the menu; left double-click: restore; a single click and the rest: nothing.
TrayClick TrayClickFor(QSystemTrayIcon::ActivationReason reason);

class TrayIcon : public QObject {
    Q_OBJECT

  public:
    explicit TrayIcon(QObject* parent = nullptr);
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Shows the icon with the program's picture and no tip. Without a tray host the icon stays
    // wanted and appears as soon as a host starts.
    void Add();
    void Remove();
    bool IsAdded() const { return icon_.isVisible(); }

    void ShowProgramPicture();
    // Hands the picture to the tray unless it is the one the icon already shows: the tray host
    // repaints and the session bus carries every new icon, so unchanged ticks cost nothing.
    void ShowPicture(const TrayPicture& picture);
    // The tip, cut to what the notification area has always held.
    void SetTip(const QString& text);

    // The desktop's icon object itself; its activated() signal is what the tray host reports.
    QSystemTrayIcon& Native() { return icon_; }

  signals:
    // The command menu is to open with its top left corner at this screen position.
    void MenuRequested(const QPoint& global_pos);
    void RestoreRequested();

  private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);

    QSystemTrayIcon icon_;
    std::optional<TrayPicture> shown_;  // empty while the program's picture is shown
};

}  // namespace tray
