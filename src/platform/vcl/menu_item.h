// A menu item with the properties the window's commands rely on (Tag, Checked, RadioItem,
// GroupIndex, Visible, Hint, MenuIndex, Count, Parent, OnClick), shown through a QAction.
#pragma once

#include <QAction>
#include <QMenu>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vcl {

class TMenuItem {
  public:
    using ClickHandler = std::function<void(TMenuItem* sender)>;

    explicit TMenuItem(QString name, QString caption = {});
    ~TMenuItem();
    TMenuItem(const TMenuItem&) = delete;
    TMenuItem& operator=(const TMenuItem&) = delete;

    // Appends a child and returns it; the item owns its children.
    TMenuItem* Add(std::unique_ptr<TMenuItem> child);
    TMenuItem* Add(QString name, QString caption, ClickHandler on_click = {});
    // Removes and destroys the child at index (its action leaves the menu with it).
    void Delete(int index);

    const QString& Name() const { return name_; }
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& caption);

    std::int64_t Tag = 0;
    QString Hint;
    ClickHandler OnClick;

    bool Checked() const { return checked_; }
    // Checking a radio item unchecks the radio items of its group among its siblings.
    void SetChecked(bool checked);
    void SetRadioItem(bool radio);
    void SetGroupIndex(int group) { group_ = group; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool IsSeparator() const { return caption_ == QStringLiteral("-"); }

    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const;
    int Count() const { return static_cast<int>(children_.size()); }
    TMenuItem* Items(int index) const {
        return children_.at(static_cast<std::size_t>(index)).get();
    }
    TMenuItem* Find(const QString& name);  // this item or a descendant by name

    // Runs OnClick as a click on the item would.
    void Click();

    QAction* Action() const { return action_.get(); }
    // The submenu of an item with children (created with the first child).
    QMenu* SubMenu() const { return menu_.get(); }

  private:
    void SyncAction();
    QString name_;
    QString caption_;
    bool checked_ = false;
    bool radio_ = false;
    int group_ = 0;
    bool visible_ = true;
    TMenuItem* parent_ = nullptr;
    std::vector<std::unique_ptr<TMenuItem>> children_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QAction> action_;
};

// The item of this action is a radio item: its group shows which one is chosen, also to a
// desktop that draws the menu itself from the actions.
bool IsRadioAction(const QAction& action);

// The root of a context menu; Popup shows it with its top-left corner at a screen position.
class TPopupMenu : public TMenuItem {
  public:
    explicit TPopupMenu(QString name) : TMenuItem(std::move(name)) {}
    void Popup(int x, int y);
    QMenu* Menu();
};

}  // namespace vcl
