// Tray presence: the icon, minimising to it and restoring from it.
#include <QCursor>
#include <QEvent>
#include <QPalette>
#include <QTimer>
#include <QWindow>
#include <QWindowStateChangeEvent>

#include "monitor/colors.h"
#include "monitor/form1.h"
#include "tray/skip_taskbar.h"
#include "tray/tray_icon.h"
#include "tray/tray_image.h"
#include "tray/tray_picture.h"

namespace monitor {

struct TrayState {
    explicit TrayState(QObject* owner) : icon(owner) {}
    tray::TrayIcon icon;
    // Minimised while no tray host could take the icon: the window manager keeps the window,
    // and the taskbar may offer it, until the user brings it back.
    bool minimised_without_tray = false;
};
void TrayStateDeleter::operator()(TrayState* state) const { delete state; }

void TForm1::TrayMessage(const QString& summary, const QString& body) {
    if (tray_) tray_->icon.Native().showMessage(summary, body);
}

void TForm1::AddTrayIcon() {
    if (!tray_) {
        tray_.reset(new TrayState(this));
        connect(&tray_->icon, &tray::TrayIcon::MenuRequested, this, &TForm1::OpenTrayMenuAt);
        connect(&tray_->icon, &tray::TrayIcon::RestoreRequested, this, &TForm1::RestoreFromTray);
        connect(&tray_->icon, &tray::TrayIcon::HostLost, this, &TForm1::OnTrayHostLost);
        tray_->icon.SetMenu(PopupMenu1->Menu());
    }
    // The program's picture is also the window's icon.
    setWindowIcon(tray::ProgramIcon());
    // The icon in the tray stands for the program: no taskbar button, shown or not.
    FormPaint();
    tray_->icon.Add();
}

void TForm1::FormPaint() { tray::KeepOffTaskbar(this); }

bool TForm1::TrayHostPresent() const {
    return tray_ ? tray_->icon.HostPresent() : QSystemTrayIcon::isSystemTrayAvailable();
}

void TForm1::RemoveTrayIcon() {
    if (tray_) tray_->icon.Remove();
}

void TForm1::SetTrayTip(const QString& tip) {
    tray_tip = tip;
    if (tray_) tray_->icon.SetTip(tip);
}

void TForm1::DrawTrayIcon() {
    if (!tray_) return;
    tray::TrayPictureInput in;
    in.history = RateHistory;
    in.sent_full_scale = FullScale(menu_sent);
    in.rcvd_full_scale = FullScale(menu_rcvd);
    in.color0 = color0;
    in.color1 = color1;
    in.color2 = color2;
    in.sent_first = menu_order0->Checked();
    in.graph_mode = GraphMode;
    in.disp_graph = menu_disp_graph->Checked();
    in.mono = menu_mono->Checked();
    in.two_lines = menu_2line->Checked();
    in.rate_text = Label1->Caption().toStdString();
    // The stored value as it stands: a system colour's low bytes are the picture's colour.
    in.font_color = font_color;
    in.button_face = graph::FromQColor(palette().color(QPalette::Button));
    tray_->icon.ShowPicture(tray::BuildTrayPicture(in));
}

void TForm1::AppMinimize() {
    if (!tray_host_available || !tray_host_available()) {
        // Hidden with no tray icon to bring it back, the window would be lost: leave it to the
        // window manager, minimised, and let the taskbar offer it meanwhile.
        Tag = 0;  // also when the stored setting asked for the tray: the window is what remains
        if (tray_) tray_->minimised_without_tray = true;
        tray::StopKeepingOffTaskbar(this);
        if (windowHandle()) tray::ClearSkipTaskbar(windowHandle());
        if (!isMinimized()) showMinimized();
        return;
    }
    // The window keeps its minimised state while hidden: on X11 leaving that state maps the
    // window at once, so it is left only once the window is shown again (TrayIconNotify).
    hide();
    Tag = 1;
    if (tray_) tray_->icon.OfferShowWindow(true);
    DrawTrayIcon();
}

void TForm1::menu_totrayClick(TMenuItem*) {
    if (Tag == 1) return;  // in the tray already
    AppMinimize();
}

void TForm1::AppRestore() {
    Tag = 0;
    if (tray_) {
        tray_->icon.ShowProgramPicture();
        tray_->icon.OfferShowWindow(false);
    }
}

void TForm1::TrayIconNotify(QSystemTrayIcon::ActivationReason reason) {
    switch (tray::TrayClickFor(reason)) {
        case tray::TrayClick::OpenMenu:
            OpenTrayMenuAt(QCursor::pos());
            break;
        case tray::TrayClick::Restore:
            RestoreFromTray();
            break;
        case tray::TrayClick::Nothing:
            break;
    }
}

void TForm1::OpenTrayMenuAt(const QPoint& at) {
    if (isVisible()) activateWindow();
    PopupMenu1->Popup(at.x(), at.y());
}

void TForm1::OnTrayHostLost() {
    // A panel that restarts takes the icon again within moments; one gone for good would leave
    // the window hidden with nothing to bring it back.
    QTimer::singleShot(kTrayHostGrace, this, [this] {
        if (Tag == 1 && !(tray_host_available && tray_host_available())) RestoreFromTray();
    });
}

void TForm1::RestoreFromTray() {
    const bool in_tray = Tag == 1;
    // A window the desktop minimised outside the tray (no tray took it, or native Wayland, where
    // minimising cannot reach it) comes back too: the icon is then the only way back on a
    // desktop without a taskbar.
    if (!in_tray && !isMinimized()) return;
    if (in_tray) {
        // The flag goes first so that the events of showing the window lay out and paint the
        // window, not the icon.
        AppRestore();
        show();
    }
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    // Commands made in the tray changed the layout without laying it out.
    if (in_tray) FormResize();
}

void TForm1::menu_monoClick(TMenuItem*) {
    menu_mono->SetChecked(!menu_mono->Checked());
    if (Tag == 1) DrawTrayIcon();
}

void TForm1::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange) return;
    if (isMaximized() || isFullScreen()) {
        // Queued: the window manager's state change is complete before it is undone.
        QMetaObject::invokeMethod(this, &TForm1::UndoMaximise, Qt::QueuedConnection);
        return;
    }
    if (!tray_) return;
    const bool was_minimised =
        static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized);
    if (isMinimized() && !was_minimised && Tag == 0 && !tray_->minimised_without_tray) {
        // Qt has no application-wide minimise: the window's own minimise stands for it. Queued,
        // so the window is hidden once the state change is complete.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isMinimized() && Tag == 0 && !tray_->minimised_without_tray) AppMinimize();
            },
            Qt::QueuedConnection);
    } else if (!isMinimized() && was_minimised && tray_->minimised_without_tray) {
        tray_->minimised_without_tray = false;
        FormPaint();
    }
}

}  // namespace monitor
