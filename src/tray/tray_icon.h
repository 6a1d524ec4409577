// The program's one icon in the notification area: added at start-up, showing the program's
// picture while the window is shown and the live picture while the program is in the tray,
// with the byte totals as its tip.
#pragma once

#include <QAction>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QSystemTrayIcon>
#include <memory>
#include <optional>

#include "tray/tray_picture.h"

class QDBusServiceWatcher;
class QMenu;

namespace tray {

class StatusNotifierItem;

// What a mouse action on the icon asks of the program.
enum class TrayClick { OpenMenu, Restore, Nothing };
// Right press: the menu; a left click or double click: restore; the rest: nothing.
TrayClick TrayClickFor(QSystemTrayIcon::ActivationReason reason);

class TrayIcon : public QObject {
    Q_OBJECT

  public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // Shows the icon with the program's picture and no tip. Without a tray host the icon stays
    // wanted and appears as soon as a host starts. With a StatusNotifierWatcher on the session
    // bus the icon is the program's own StatusNotifierItem, else Qt's icon (XEmbed); a watcher
    // that starts later gets the item then.
    void Add();
    void Remove();
    bool IsAdded() const;
    // A tray host can show the icon now: the StatusNotifierWatcher while the icon is an item of
    // its own, else what Qt finds (which it may have judged once, at the start).
    bool HostPresent() const;
    // The command menu a StatusNotifier host may draw itself. Not owned; set before Add.
    void SetMenu(QMenu* menu) { menu_ = menu; }
    // While the window is in the tray, the D-Bus menu starts with "ウィンドウを表示": hosts that open
    // the menu on a click (GNOME's AppIndicator extension) have no other single click back.
    // The window's own menu is left as it is.
    void OfferShowWindow(bool offered);

    void ShowProgramPicture();
    // Hands the picture to the tray unless it is the one the icon already shows: the tray host
    // repaints and the session bus carries every new icon, so unchanged ticks cost nothing.
    void ShowPicture(const TrayPicture& picture);
    // The tip, cut to what the notification area has always held.
    void SetTip(const QString& text);

    // Qt's icon object: its activated() signal is what an XEmbed tray host reports. It holds
    // the picture and the tip also while the StatusNotifierItem shows them.
    QSystemTrayIcon& Native() { return icon_; }

  signals:
    // The command menu is to open with its top left corner at this screen position: the cursor
    // on an XEmbed tray, the place a StatusNotifier host gives.
    void MenuRequested(const QPoint& global_pos);
    // A left click or double click on an XEmbed tray; a StatusNotifier host's Activate (its
    // click); "ウィンドウを表示" chosen from the D-Bus menu.
    void RestoreRequested();
    // The tray host went away: the StatusNotifierWatcher that showed the item left the session
    // bus, or the XEmbed tray's manager gave up its selection (a panel that quit, crashed or
    // restarts). The icon is offered again to the next one.
    void HostLost();

  private slots:
    void OnXEmbedTrayChanged();

  private:
    void OnActivated(QSystemTrayIcon::ActivationReason reason);
    // Makes the StatusNotifierItem with what the icon shows now; false when the bus refuses it.
    bool StartNotifier();
    void WatchForHosts();
    void WatchXEmbedTray();
    void OnWatcherStarted();

    void ShowImage(const QImage& image, const QIcon& icon);

    QList<QAction*> LeadingMenuActions();

    QSystemTrayIcon icon_;
    QAction show_window_;
    QAction show_window_line_;
    bool show_window_offered_ = false;
    std::unique_ptr<StatusNotifierItem> notifier_;
    std::unique_ptr<QDBusServiceWatcher> host_watcher_;
    std::optional<TrayPicture> shown_;  // empty while the program's picture is shown
    std::optional<QString> given_tip_;  // the text last handed to SetTip, before shortening
    QMenu* menu_ = nullptr;
    bool xembed_watched_ = false;
};

}  // namespace tray
