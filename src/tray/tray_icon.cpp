#include "tray/tray_icon.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>

#include "tray/crisp_icon.h"
#include "tray/status_notifier_item.h"
#include "tray/tray_image.h"
#include "tray/tray_tip.h"

namespace tray {

TrayClick TrayClickFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Context:
            return TrayClick::OpenMenu;
        case QSystemTrayIcon::Trigger:
        case QSystemTrayIcon::DoubleClick:
            // A click is what the hosts without a double click send too; a double click starts
            // with one, and the second finds the window shown.
            return TrayClick::Restore;
        case QSystemTrayIcon::MiddleClick:
        case QSystemTrayIcon::Unknown:
            break;
    }
    return TrayClick::Nothing;
}

TrayIcon::TrayIcon(QObject* parent)
    : QObject(parent), show_window_(QStringLiteral("ウィンドウを表示")) {
    connect(&icon_, &QSystemTrayIcon::activated, this, &TrayIcon::OnActivated);
    show_window_line_.setSeparator(true);
    connect(&show_window_, &QAction::triggered, this, &TrayIcon::RestoreRequested);
}

TrayIcon::~TrayIcon() = default;

void TrayIcon::Add() {
    ShowProgramPicture();
    icon_.setToolTip(QString());
    given_tip_.reset();
    if (notifier_) notifier_->SetToolTip(QString());
    const bool item =
        notifier_ ? notifier_->Register() : StatusNotifierItem::WatcherPresent() && StartNotifier();
    if (item) return;
    notifier_.reset();  // no watcher, or the bus refused the item: Qt's icon it is
    icon_.show();
    WatchForHosts();
    WatchXEmbedTray();
}

void TrayIcon::WatchXEmbedTray() {
    if (xembed_watched_ || QGuiApplication::platformName() != QLatin1String("xcb")) return;
    // Qt's X11 plugin tells of the tray manager's window coming and going through a signal of its
    // native interface, a QObject whose class no public header declares.
    auto* native = reinterpret_cast<QObject*>(QGuiApplication::platformNativeInterface());
    if (native == nullptr) return;
    xembed_watched_ = static_cast<bool>(connect(native, SIGNAL(systemTrayWindowChanged(QScreen*)),
                                                this, SLOT(OnXEmbedTrayChanged())));
}

void TrayIcon::OnXEmbedTrayChanged() {
    if (!notifier_ && icon_.isVisible() && !QSystemTrayIcon::isSystemTrayAvailable()) emit HostLost();
}

void TrayIcon::WatchForHosts() {
    // While Qt's icon stands in; the item watches the watcher itself once it exists.
    if (host_watcher_) return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    host_watcher_ = std::make_unique<QDBusServiceWatcher>(
        StatusNotifierItem::WatcherService(), bus, QDBusServiceWatcher::WatchForRegistration);
    connect(host_watcher_.get(), &QDBusServiceWatcher::serviceRegistered, this,
            &TrayIcon::OnWatcherStarted);
}

bool TrayIcon::StartNotifier() {
    notifier_ = std::make_unique<StatusNotifierItem>();
    connect(notifier_.get(), &StatusNotifierItem::Activated, this, &TrayIcon::RestoreRequested);
    connect(notifier_.get(), &StatusNotifierItem::ContextMenuRequested, this,
            &TrayIcon::MenuRequested);
    connect(notifier_.get(), &StatusNotifierItem::WatcherLost, this, &TrayIcon::HostLost);
    notifier_->SetMenu(menu_);
    notifier_->SetLeadingMenuActions(LeadingMenuActions());
    notifier_->SetImage(shown_ ? TrayPictureImage(*shown_) : ImageList1());
    notifier_->SetToolTip(icon_.toolTip());
    return notifier_->Register();
}

void TrayIcon::OfferShowWindow(bool offered) {
    if (offered == show_window_offered_) return;
    show_window_offered_ = offered;
    if (notifier_) notifier_->SetLeadingMenuActions(LeadingMenuActions());
}

QList<QAction*> TrayIcon::LeadingMenuActions() {
    if (!show_window_offered_) return {};
    return {&show_window_, &show_window_line_};
}

void TrayIcon::OnWatcherStarted() {
    // A first watcher after Qt's icon gets the item instead, as it would have at the start.
    if (notifier_ || !icon_.isVisible()) return;
    if (StartNotifier()) {
        icon_.hide();
        host_watcher_.release()->deleteLater();  // it is emitting this call
    } else {
        notifier_.reset();
    }
}

void TrayIcon::Remove() {
    if (notifier_) notifier_->Unregister();
    icon_.hide();
}

bool TrayIcon::HostPresent() const {
    if (notifier_ && notifier_->IsRegistered()) return StatusNotifierItem::WatcherPresent();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool TrayIcon::IsAdded() const { return notifier_ ? notifier_->IsRegistered() : icon_.isVisible(); }

void TrayIcon::ShowImage(const QImage& image, const QIcon& icon) {
    icon_.setIcon(icon);
    if (notifier_) notifier_->SetImage(image);
}

void TrayIcon::ShowProgramPicture() {
    shown_.reset();
    ShowImage(ImageList1(), ProgramIcon());
}

void TrayIcon::ShowPicture(const TrayPicture& picture) {
    if (shown_ && *shown_ == picture) return;
    const QImage image = TrayPictureImage(picture);
    ShowImage(image, CrispIcon(image));
    shown_ = picture;
}

void TrayIcon::SetTip(const QString& text) {
    // Each tick hands the tip over; an unchanged one is neither shortened again nor sent again.
    if (given_tip_ && *given_tip_ == text) return;
    given_tip_ = text;
    const QString tip = TrayTipText(text);
    if (tip != icon_.toolTip()) icon_.setToolTip(tip);
    if (notifier_) notifier_->SetToolTip(tip);
}

void TrayIcon::OnActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (TrayClickFor(reason)) {
        case TrayClick::OpenMenu:
            // The press has just happened, so the cursor is still where the user pressed.
            emit MenuRequested(QCursor::pos());
            break;
        case TrayClick::Restore:
            emit RestoreRequested();
            break;
        case TrayClick::Nothing:
            break;
    }
}

}  // namespace tray
