#include "tray/status_notifier_item.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>

#include "tray/dbus_menu_adaptor.h"
#include "tray/dbus_menu_model.h"
#include "tray/status_notifier_adaptor.h"

namespace tray {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kItemPath = QStringLiteral("/StatusNotifierItem");
const QString kMenuPath = QStringLiteral("/MenuBar");

void RegisterTypes() {
    static const bool once = [] {
        qDBusRegisterMetaType<SniPixmap>();
        qDBusRegisterMetaType<SniPixmapList>();
        qDBusRegisterMetaType<SniToolTip>();
        return true;
    }();
    (void)once;
}

QString NextServiceName() {
    // One name per item of this process, apart from the names Qt's own items take.
    static int count = 0;
    return QStringLiteral("org.kde.StatusNotifierItem-%1-vesmo%2").arg(::getpid()).arg(++count);
}

}  // namespace

QString StatusNotifierItem::WatcherService() { return kWatcherService; }

bool StatusNotifierItem::WatcherPresent() {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    return bus.interface()->isServiceRegistered(kWatcherService).value();
}

StatusNotifierItem::StatusNotifierItem(QObject* parent)
    : QObject(parent), service_(NextServiceName()), adaptor_(nullptr), menu_(nullptr) {
    RegisterTypes();
    adaptor_ = new StatusNotifierItemAdaptor(this);
    menu_ = new DbusMenuModel(this);
    new DbusMenuAdaptor(menu_);
}

StatusNotifierItem::~StatusNotifierItem() { Unregister(); }

bool StatusNotifierItem::Register() {
    if (registered_) return true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    if (!bus.registerObject(kItemPath, this, QDBusConnection::ExportAdaptors)) return false;
    if (!bus.registerObject(kMenuPath, menu_, QDBusConnection::ExportAdaptors) ||
        !bus.registerService(service_)) {
        bus.unregisterObject(kMenuPath);
        bus.unregisterObject(kItemPath);
        return false;
    }
    registered_ = true;
    // A watcher that starts later, or again, knows nothing of the item until it is told.
    watcher_ = std::make_unique<QDBusServiceWatcher>(
        kWatcherService, bus,
        QDBusServiceWatcher::WatchForRegistration | QDBusServiceWatcher::WatchForUnregistration);
    connect(watcher_.get(), &QDBusServiceWatcher::serviceRegistered, this,
            &StatusNotifierItem::TellWatcher);
    connect(watcher_.get(), &QDBusServiceWatcher::serviceUnregistered, this,
            &StatusNotifierItem::WatcherLost);
    TellWatcher();
    return true;
}

void StatusNotifierItem::Unregister() {
    if (!registered_) return;
    watcher_.reset();
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(service_);
    bus.unregisterObject(kMenuPath);
    bus.unregisterObject(kItemPath);
    registered_ = false;
}

void StatusNotifierItem::TellWatcher() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherService,
                                       QStringLiteral("RegisterStatusNotifierItem"));
    // Given by its path, the watcher takes the caller's unique name. Given by the well-known name,
    // GNOME's AppIndicator extension also watches that name, and when the two answers cross (seen
    // with the machine under load) it drops the item, which then never shows in the top bar.
    call << kItemPath;
    QDBusConnection::sessionBus().asyncCall(call);
}

void StatusNotifierItem::SetImage(const QImage& image) {
    image_ = image;
    if (registered_) emit adaptor_->NewIcon();
}

void StatusNotifierItem::SetMenu(QMenu* menu) { menu_->SetMenu(menu); }

void StatusNotifierItem::SetLeadingMenuActions(const QList<QAction*>& actions) {
    menu_->SetLeadingActions(actions);
}

QDBusObjectPath StatusNotifierItem::MenuPath() const {
    return QDBusObjectPath(menu_->HasMenu() ? kMenuPath : QStringLiteral("/NO_DBUSMENU"));
}

void StatusNotifierItem::SetToolTip(const QString& text) {
    if (text == tool_tip_) return;
    tool_tip_ = text;
    if (registered_) emit adaptor_->NewToolTip();
}

}  // namespace tray
