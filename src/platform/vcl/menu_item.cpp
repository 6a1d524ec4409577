#include "platform/vcl/menu_item.h"

#include <QPoint>

namespace vcl {

namespace {
// Only a checked item is checkable (see SyncAction), so the action itself cannot tell a radio
// item that is not chosen from a plain command.
constexpr char kRadioProperty[] = "vesmoRadioItem";
}  // namespace

bool IsRadioAction(const QAction& action) { return action.property(kRadioProperty).toBool(); }

TMenuItem::TMenuItem(QString name, QString caption)
    : name_(std::move(name)), caption_(std::move(caption)), action_(std::make_unique<QAction>()) {
    action_->setObjectName(name_);
    QObject::connect(action_.get(), &QAction::triggered, [this] {
        Click();
        SyncAction();  // Qt toggles checkable actions itself; the handler's state wins
    });
    SyncAction();
}

TMenuItem::~TMenuItem() {
    // Children first: their actions live in this item's menu.
    children_.clear();
}

TMenuItem* TMenuItem::Add(std::unique_ptr<TMenuItem> child) {
    if (!menu_) {
        menu_ = std::make_unique<QMenu>();
        menu_->setObjectName(name_ + QStringLiteral("_menu"));
        action_->setMenu(menu_.get());
    }
    child->parent_ = this;
    if (child->IsSeparator()) child->action_->setSeparator(true);
    menu_->addAction(child->action_.get());
    children_.push_back(std::move(child));
    return children_.back().get();
}

void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count()) return;
    children_.erase(children_.begin() + index);
}

TMenuItem* TMenuItem::Add(QString name, QString caption, ClickHandler on_click) {
    auto item = std::make_unique<TMenuItem>(std::move(name), std::move(caption));
    item->OnClick = std::move(on_click);
    return Add(std::move(item));
}

void TMenuItem::SetCaption(const QString& caption) {
    caption_ = caption;
    SyncAction();
}

void TMenuItem::SetChecked(bool checked) {
    checked_ = checked;
    if (checked && radio_ && parent_ != nullptr) {
        for (auto& sibling : parent_->children_) {
            if (sibling.get() != this && sibling->radio_ && sibling->group_ == group_ &&
                sibling->checked_) {
                sibling->checked_ = false;
                sibling->SyncAction();
            }
        }
    }
    SyncAction();
}

void TMenuItem::SetRadioItem(bool radio) {
    radio_ = radio;
    SyncAction();
}

void TMenuItem::SetVisible(bool visible) {
    visible_ = visible;
    SyncAction();
}

int TMenuItem::MenuIndex() const {
    if (parent_ == nullptr) return -1;
    for (int i = 0; i < parent_->Count(); ++i)
        if (parent_->Items(i) == this) return i;
    return -1;
}

TMenuItem* TMenuItem::Find(const QString& name) {
    if (name_ == name) return this;
    for (auto& child : children_)
        if (TMenuItem* found = child->Find(name)) return found;
    return nullptr;
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

void TMenuItem::SyncAction() {
    // Only a checked item shows a mark, as a plain menu does; Qt would draw empty boxes otherwise.
    // A separator with a text would be drawn as a titled section.
    action_->setText(IsSeparator() ? QString() : caption_);
    action_->setCheckable(checked_);
    action_->setChecked(checked_);
    action_->setVisible(visible_);
    action_->setProperty(kRadioProperty, radio_);
}

void TPopupMenu::Popup(int x, int y) {
    if (QMenu* menu = Menu()) menu->popup(QPoint(x, y));
}

QMenu* TPopupMenu::Menu() { return SubMenu(); }

}  // namespace vcl
