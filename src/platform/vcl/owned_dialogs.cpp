#include "platform/vcl/owned_dialogs.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

namespace vcl {
namespace {

bool IsDialogWindow(const QWidget* widget) {
    if (!widget->isWindow()) return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Dialog || type == Qt::Sheet;
}

class DialogOwnership final : public QObject {
  public:
    explicit DialogOwnership(QWidget* owner) : QObject(owner), owner_(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        // The show event comes before the window is mapped, so the window manager sees the
        // owner and the icon from the first map on.
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget != owner_ && IsDialogWindow(widget)) AttachDialogToOwner(widget, owner_);
        }
        return false;
    }

  private:
    QWidget* owner_;
};

}  // namespace

void OwnDialogsShownWhileAlive(QWidget* owner) {
    // The filter is the owner's child: it goes with the owner.
    QCoreApplication::instance()->installEventFilter(new DialogOwnership(owner));
}

void AttachDialogToOwner(QWidget* dialog, QWidget* owner) {
    if (!dialog->testAttribute(Qt::WA_SetWindowIcon) && !owner->windowIcon().isNull())
        dialog->setWindowIcon(owner->windowIcon());
    QWindow* window = dialog->windowHandle();
    QWindow* owner_window = owner->windowHandle();
    if (window != nullptr && owner_window != nullptr && window->transientParent() == nullptr)
        window->setTransientParent(owner_window);
}

}  // namespace vcl
