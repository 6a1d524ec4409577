// The tray icon as a StatusNotifierItem on the session bus, for the hosts of KDE Plasma, GNOME's
// AppIndicator extension and most panels. Qt's own item loses the pointer position that the host
// sends with ContextMenu, so the program offers its own: the host's Activate (a click; these
// hosts have no double click) and ContextMenu with its coordinates reach the program as they
// come. The command menu is also offered as a D-Bus menu, which hosts that draw menus themselves
// use instead of ContextMenu; GNOME's AppIndicator extension shows no item without one.
#pragma once

#include <QDBusObjectPath>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>
#include <memory>

class QAction;
class QDBusServiceWatcher;
class QMenu;

namespace tray {

class DbusMenuModel;
class StatusNotifierItemAdaptor;

class StatusNotifierItem : public QObject {
    Q_OBJECT

  public:
    // A StatusNotifierWatcher owns its name on the session bus now.
    static bool WatcherPresent();
    // The name a StatusNotifierWatcher owns on the session bus.
    static QString WatcherService();

    explicit StatusNotifierItem(QObject* parent = nullptr);
    ~StatusNotifierItem() override;
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // Puts the item on the bus and tells the watcher, again whenever a watcher (re)starts. False
    // when the bus refuses the item's name or object.
    bool Register();
    void Unregister();
    bool IsRegistered() const { return registered_; }

    void SetImage(const QImage& image);
    void SetToolTip(const QString& text);
    // The command menu hosts may draw; none until it is set. Not owned.
    void SetMenu(QMenu* menu);
    // Items the D-Bus menu shows above the command menu's; not owned.
    void SetLeadingMenuActions(const QList<QAction*>& actions);

    // What the adaptor answers.
    const QImage& Image() const { return image_; }
    const QString& ToolTip() const { return tool_tip_; }
    // The object path of the D-Bus menu, or "/NO_DBUSMENU" while there is none.
    QDBusObjectPath MenuPath() const;

  signals:
    void Activated(const QPoint& at);
    void ContextMenuRequested(const QPoint& at);
    // The watcher left the session bus while the item was registered; the item tells the next.
    void WatcherLost();

  private:
    void TellWatcher();

    QString service_;  // the well-known name each item owns, as hosts that list names expect
    StatusNotifierItemAdaptor* adaptor_;  // owned by this object, as QtDBus wants
    DbusMenuModel* menu_;                 // a child of this object, with its adaptor
    std::unique_ptr<QDBusServiceWatcher> watcher_;
    bool registered_ = false;
    QImage image_;
    QString tool_tip_;
};

}  // namespace tray
