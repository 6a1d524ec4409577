#include "tray/dbus_menu_adaptor.h"

#include <QDBusMetaType>

namespace tray {

QDBusArgument& operator<<(QDBusArgument& out, const DbusMenuItem& item) {
    out.beginStructure();
    out << item.id << item.properties;
    out.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DbusMenuItem& child : item.children) out << QDBusVariant(QVariant::fromValue(child));
    out.endArray();
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DbusMenuItem& item) {
    item = DbusMenuItem();
    in.beginStructure();
    in >> item.id >> item.properties;
    in.beginArray();
    while (!in.atEnd()) {
        QDBusVariant child;
        in >> child;
        item.children.push_back(qdbus_cast<DbusMenuItem>(child.variant()));
    }
    in.endArray();
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const DbusMenuItemProperties& item) {
    out.beginStructure();
    out << item.id << item.properties;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DbusMenuItemProperties& item) {
    in.beginStructure();
    in >> item.id >> item.properties;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const DbusMenuRemovedProperties& item) {
    out.beginStructure();
    out << item.id << item.names;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DbusMenuRemovedProperties& item) {
    in.beginStructure();
    in >> item.id >> item.names;
    in.endStructure();
    return in;
}

QDBusArgument& operator<<(QDBusArgument& out, const DbusMenuEvent& event) {
    out.beginStructure();
    out << event.id << event.event_id << event.data << event.timestamp;
    out.endStructure();
    return out;
}

const QDBusArgument& operator>>(const QDBusArgument& in, DbusMenuEvent& event) {
    in.beginStructure();
    in >> event.id >> event.event_id >> event.data >> event.timestamp;
    in.endStructure();
    return in;
}

void RegisterDbusMenuTypes() {
    static const bool once = [] {
        qDBusRegisterMetaType<DbusMenuItem>();
        qDBusRegisterMetaType<DbusMenuItemProperties>();
        qDBusRegisterMetaType<DbusMenuItemPropertiesList>();
        qDBusRegisterMetaType<DbusMenuRemovedProperties>();
        qDBusRegisterMetaType<DbusMenuRemovedPropertiesList>();
        qDBusRegisterMetaType<DbusMenuEvent>();
        qDBusRegisterMetaType<DbusMenuEventList>();
        return true;
    }();
    (void)once;
}

DbusMenuAdaptor::DbusMenuAdaptor(DbusMenuModel* model)
    : QDBusAbstractAdaptor(model), model_(model) {
    RegisterDbusMenuTypes();
    connect(model, &DbusMenuModel::LayoutChanged, this,
            [this](uint revision) { emit LayoutUpdated(revision, 0); });
}

uint DbusMenuAdaptor::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                DbusMenuItem& layout) {
    const std::optional<DbusMenuItem> item =
        model_->Layout(parentId, recursionDepth, propertyNames);
    layout = item.value_or(DbusMenuItem{parentId, {}, {}});
    return model_->Revision();
}

QList<DbusMenuItemProperties> DbusMenuAdaptor::GetGroupProperties(
    const QList<int>& ids, const QStringList& propertyNames) {
    DbusMenuItemPropertiesList list;
    // No numbers asks for every item.
    for (int id : ids.isEmpty() ? model_->Ids() : ids) {
        if (const std::optional<QVariantMap> properties = model_->Properties(id, propertyNames))
            list.push_back({id, *properties});
    }
    return list;
}

QDBusVariant DbusMenuAdaptor::GetProperty(int id, const QString& name) {
    const std::optional<QVariantMap> properties = model_->Properties(id, {name});
    // A variant must hold something on the bus: an absent property reads as an empty text.
    if (!properties || !properties->contains(name)) return QDBusVariant(QString());
    return QDBusVariant(properties->value(name));
}

void DbusMenuAdaptor::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    // "opened", "closed" and "hovered" change nothing here.
    if (eventId == QStringLiteral("clicked")) model_->Click(id);
}

QList<int> DbusMenuAdaptor::EventGroup(const QList<DbusMenuEvent>& events) {
    QList<int> unknown;
    for (const DbusMenuEvent& event : events) {
        if (!model_->HasItem(event.id))
            unknown.push_back(event.id);
        else
            Event(event.id, event.event_id, event.data, event.timestamp);
    }
    return unknown;
}

bool DbusMenuAdaptor::AboutToShow(int) {
    // Every change is announced with LayoutUpdated; only one not yet sent needs a fresh layout.
    return model_->ChangePending();
}

QList<int> DbusMenuAdaptor::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    QList<int> updates;
    for (int id : ids) {
        if (!model_->HasItem(id))
            idErrors.push_back(id);
        else if (AboutToShow(id))
            updates.push_back(id);
    }
    return updates;
}

}  // namespace tray
