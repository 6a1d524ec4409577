#include "tray/dbus_menu_model.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QTimer>

#include "platform/vcl/menu_item.h"

namespace tray {

namespace {

QVariantMap ActionProperties(const QAction& action) {
    QVariantMap properties;
    if (action.isSeparator())
        properties.insert(QStringLiteral("type"), QStringLiteral("separator"));
    else
        properties.insert(QStringLiteral("label"), DbusMenuLabel(action.text()));
    if (!action.isEnabled()) properties.insert(QStringLiteral("enabled"), false);
    if (!action.isVisible()) properties.insert(QStringLiteral("visible"), false);
    if (vcl::IsRadioAction(action)) {
        // Every item of the group, chosen or not, so that hosts draw the group as one choice.
        properties.insert(QStringLiteral("toggle-type"), QStringLiteral("radio"));
        properties.insert(QStringLiteral("toggle-state"), action.isChecked() ? 1 : 0);
    } else if (action.isCheckable()) {
        properties.insert(QStringLiteral("toggle-type"), QStringLiteral("checkmark"));
        properties.insert(QStringLiteral("toggle-state"), action.isChecked() ? 1 : 0);
    }
    return properties;
}

QVariantMap OnlyNamed(const QVariantMap& properties, const QStringList& names) {
    if (names.isEmpty()) return properties;
    QVariantMap named;
    for (const QString& name : names) {
        const auto it = properties.find(name);
        if (it != properties.end()) named.insert(name, it.value());
    }
    return named;
}

void CollectIds(const DbusMenuItem& item, QList<int>& ids) {
    ids.push_back(item.id);
    for (const DbusMenuItem& child : item.children) CollectIds(child, ids);
}

}  // namespace

QString DbusMenuLabel(const QString& caption) {
    QString label;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        if (c == u'&' && i + 1 < caption.size()) {
            const QChar next = caption[++i];
            if (next == u'&')
                label += u'&';
            else if (next == u'_')
                label += QStringLiteral("__");  // no mnemonic on an underscore
            else
                label += QStringLiteral("_") + next;
        } else if (c == u'&') {
            // A trailing "&" marks nothing.
        } else if (c == u'_') {
            label += QStringLiteral("__");
        } else {
            label += c;
        }
    }
    return label;
}

DbusMenuModel::DbusMenuModel(QObject* parent) : QObject(parent) {}

void DbusMenuModel::SetMenu(QMenu* menu) {
    if (menu_ == menu) return;
    menu_ = menu;
    NoteChange();
}

void DbusMenuModel::SetLeadingActions(const QList<QAction*>& actions) {
    for (const QPointer<QAction>& old : leading_)
        if (old) disconnect(old, nullptr, this, nullptr);
    leading_.clear();
    for (QAction* action : actions) {
        leading_.push_back(action);
        connect(action, &QAction::changed, this, &DbusMenuModel::NoteChange);
        connect(action, &QObject::destroyed, this, &DbusMenuModel::NoteChange);
    }
    NoteChange();
}

std::optional<DbusMenuItem> DbusMenuModel::Layout(int id, int depth, const QStringList& names) {
    if (id == 0) return Build(0, nullptr, menu_, depth, names);
    QAction* action = ActionOf(id);
    if (!action) return std::nullopt;
    return Build(id, action, action->menu(), depth, names);
}

std::optional<QVariantMap> DbusMenuModel::Properties(int id, const QStringList& names) {
    const std::optional<DbusMenuItem> item = Layout(id, 0, names);
    if (!item) return std::nullopt;
    return item->properties;
}

QList<int> DbusMenuModel::Ids() {
    QList<int> ids;
    if (const std::optional<DbusMenuItem> all = Layout(0, -1, {QStringLiteral("type")}))
        CollectIds(*all, ids);
    return ids;
}

bool DbusMenuModel::Click(int id) {
    QAction* action = ActionOf(id);
    if (!action || action->isSeparator() || action->menu() || !action->isEnabled()) return false;
    QTimer::singleShot(0, action, [action = QPointer<QAction>(action)] {
        if (action) action->trigger();
    });
    return true;
}

bool DbusMenuModel::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionRemoved:
        case QEvent::ActionChanged:
            NoteChange();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

int DbusMenuModel::IdOf(QAction* action) {
    const auto it = ids_.constFind(action);
    if (it != ids_.constEnd()) return it.value();
    const int id = next_id_++;
    ids_.insert(action, id);
    actions_.insert(id, action);
    connect(action, &QObject::destroyed, this, [this, action, id] {
        ids_.remove(action);
        actions_.remove(id);
    });
    return id;
}

QAction* DbusMenuModel::ActionOf(int id) const { return actions_.value(id).data(); }

void DbusMenuModel::Watch(QMenu* menu) {
    if (watched_.contains(menu)) return;
    watched_.push_back(menu);
    menu->installEventFilter(this);
    connect(menu, &QObject::destroyed, this, [this, menu] {
        watched_.removeAll(menu);
        NoteChange();
    });
}

DbusMenuItem DbusMenuModel::Build(int id, QAction* action, QMenu* menu, int depth,
                                  const QStringList& names) {
    DbusMenuItem item;
    item.id = id;
    QVariantMap properties;
    if (action) properties = ActionProperties(*action);
    if (menu) {
        properties.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
        // Watched from the first time a host sees it: its changes are what hosts must hear of.
        Watch(menu);
    }
    item.properties = OnlyNamed(properties, names);
    if (depth == 0) return item;
    QList<QAction*> children;
    if (!action)  // the menu itself
        for (const QPointer<QAction>& leading : leading_)
            if (leading) children.push_back(leading);
    if (menu) children += menu->actions();
    for (QAction* child : children)
        item.children.push_back(
            Build(IdOf(child), child, child->menu(), depth < 0 ? -1 : depth - 1, names));
    return item;
}

void DbusMenuModel::NoteChange() {
    // One announcement for all the changes of one pass of the event loop.
    if (change_pending_) return;
    change_pending_ = true;
    QTimer::singleShot(0, this, [this] {
        change_pending_ = false;
        ++revision_;
        emit LayoutChanged(revision_);
    });
}

}  // namespace tray
