#include "tray/tray_icon.h"

#include <QCursor>

#include "tray/crisp_icon.h"
#include "tray/tray_image.h"
#include "tray/tray_tip.h"

namespace tray {

TrayClick TrayClickFor(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
        case QSystemTrayIcon::Context:
            return TrayClick::OpenMenu;
        case QSystemTrayIcon::DoubleClick:
            return TrayClick::Restore;
        case QSystemTrayIcon::Trigger:
        case QSystemTrayIcon::MiddleClick:
        case QSystemTrayIcon::Unknown:
            break;
    }
    return TrayClick::Nothing;
}

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {
    connect(&icon_, &QSystemTrayIcon::activated, this, &TrayIcon::OnActivated);
}

void TrayIcon::Add() {
    ShowProgramPicture();
    icon_.setToolTip(QString());
    icon_.show();
}

void TrayIcon::Remove() { icon_.hide(); }

void TrayIcon::ShowProgramPicture() {
    shown_.reset();
    icon_.setIcon(ProgramIcon());
}

void TrayIcon::ShowPicture(const TrayPicture& picture) {
    if (shown_ && *shown_ == picture) return;
    icon_.setIcon(CrispIcon(TrayPictureImage(picture)));
    shown_ = picture;
}

void TrayIcon::SetTip(const QString& text) {
    const QString tip = TrayTipText(text);
    if (tip != icon_.toolTip()) icon_.setToolTip(tip);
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
