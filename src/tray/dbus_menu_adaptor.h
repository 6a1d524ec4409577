// The com.canonical.dbusmenu interface of the tray's command menu, as QtDBus exports it: the
// layout and properties come from a DbusMenuModel, and the host's "clicked" events go back to it.
#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "tray/dbus_menu_model.h"

namespace tray {

// One item's properties, (ia{sv}).
struct DbusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using DbusMenuItemPropertiesList = QList<DbusMenuItemProperties>;

// The names of properties an item no longer has, (ias).
struct DbusMenuRemovedProperties {
    int id = 0;
    QStringList names;
};
using DbusMenuRemovedPropertiesList = QList<DbusMenuRemovedProperties>;

// One event of EventGroup, (isvu).
struct DbusMenuEvent {
    int id = 0;
    QString event_id;
    QDBusVariant data;
    uint timestamp = 0;
};
using DbusMenuEventList = QList<DbusMenuEvent>;

// The layout item is (ia{sv}av): each child travels as a variant holding its own layout item.
QDBusArgument& operator<<(QDBusArgument& out, const DbusMenuItem& item);
const QDBusArgument& operator>>(const QDBusArgument& in, DbusMenuItem& item);
QDBusArgument& operator<<(QDBusArgument& out, const DbusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& in, DbusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& out, const DbusMenuRemovedProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& in, DbusMenuRemovedProperties& item);
QDBusArgument& operator<<(QDBusArgument& out, const DbusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& in, DbusMenuEvent& event);

// Makes the types above known to QtDBus; before the first adaptor is made.
void RegisterDbusMenuTypes();

class DbusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ Version)
    Q_PROPERTY(QString TextDirection READ TextDirection)
    Q_PROPERTY(QString Status READ Status)
    Q_PROPERTY(QStringList IconThemePath READ IconThemePath)

  public:
    // Exports `model` (its parent object is what the bus registers).
    explicit DbusMenuAdaptor(DbusMenuModel* model);

    uint Version() const { return 3; }
    QString TextDirection() const { return QStringLiteral("ltr"); }
    QString Status() const { return QStringLiteral("normal"); }
    QStringList IconThemePath() const { return {}; }

    // The slots and signals spell their list types out: QtDBus finds a parameter's type by the name
    // written here, and knows the lists by their own names, not by the aliases above.
  public slots:
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   tray::DbusMenuItem& layout);
    QList<tray::DbusMenuItemProperties> GetGroupProperties(const QList<int>& ids,
                                                           const QStringList& propertyNames);
    QDBusVariant GetProperty(int id, const QString& name);
    void Event(int id, const QString& eventId, const QDBusVariant& data, uint timestamp);
    QList<int> EventGroup(const QList<tray::DbusMenuEvent>& events);
    bool AboutToShow(int id);
    QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

  signals:
    void ItemsPropertiesUpdated(const QList<tray::DbusMenuItemProperties>& updatedProps,
                                const QList<tray::DbusMenuRemovedProperties>& removedProps);
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

  private:
    DbusMenuModel* model_;
};

}  // namespace tray

Q_DECLARE_METATYPE(tray::DbusMenuItem)
Q_DECLARE_METATYPE(tray::DbusMenuItemProperties)
Q_DECLARE_METATYPE(tray::DbusMenuRemovedProperties)
Q_DECLARE_METATYPE(tray::DbusMenuEvent)
