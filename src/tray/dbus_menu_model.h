// The program's command menu as the items a StatusNotifier host draws itself (the D-Bus menu
// layout): every QAction of a QMenu and its submenus gets a number that stays while the action
// lives, and a click the host reports triggers the action, as a click in the menu would. GNOME's
// AppIndicator extension shows no item without such a menu.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

class QAction;
class QMenu;

namespace tray {

// One item of the layout: its number (0 for the menu itself), its properties as the D-Bus menu
// names them ("label", "type", "enabled", "visible", "toggle-type", "toggle-state",
// "children-display"; a property at its default value is left out) and its children.
struct DbusMenuItem {
    int id = 0;
    QVariantMap properties;
    QList<DbusMenuItem> children;
};

// A Qt caption as a D-Bus menu label: "&&" is a plain "&", "&x" marks the mnemonic as "_x",
// and a plain "_" is doubled.
QString DbusMenuLabel(const QString& caption);

class DbusMenuModel : public QObject {
    Q_OBJECT

  public:
    explicit DbusMenuModel(QObject* parent = nullptr);

    // The menu to offer; null offers none. The model does not own it.
    void SetMenu(QMenu* menu);
    bool HasMenu() const { return !menu_.isNull(); }
    // Items shown above the menu's own, only to the host (the window's own menu stays as it
    // is); none by default. Not owned.
    void SetLeadingActions(const QList<QAction*>& actions);

    // Counts the changes of the menu's items; starts at 1.
    uint Revision() const { return revision_; }
    // A change is noted and not yet announced.
    bool ChangePending() const { return change_pending_; }

    // The item `id` with its descendants `depth` levels down (-1: all), carrying only the named
    // properties (all when none are named); nothing for a number no item has.
    std::optional<DbusMenuItem> Layout(int id, int depth, const QStringList& names);
    std::optional<QVariantMap> Properties(int id, const QStringList& names);
    // Some item, or the menu itself (0), has this number.
    bool HasItem(int id) const { return id == 0 || ActionOf(id) != nullptr; }
    // Every item's number, the menu's own (0) first.
    QList<int> Ids();

    // The host's click: the item's action is triggered once control is back in the event loop,
    // so the host's call is answered first even when the command opens a modal dialog. False for
    // a number no item has, a separator, a submenu or a disabled item.
    bool Click(int id);

  signals:
    // An item was added, removed or changed; hosts fetch the layout again.
    void LayoutChanged(uint revision);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int IdOf(QAction* action);
    QAction* ActionOf(int id) const;
    void Watch(QMenu* menu);
    DbusMenuItem Build(int id, QAction* action, QMenu* menu, int depth, const QStringList& names);
    void NoteChange();

    QPointer<QMenu> menu_;
    QList<QPointer<QAction>> leading_;
    QHash<QAction*, int> ids_;
    QHash<int, QPointer<QAction>> actions_;
    QList<QMenu*> watched_;
    int next_id_ = 1;
    uint revision_ = 1;
    bool change_pending_ = false;
};

}  // namespace tray
