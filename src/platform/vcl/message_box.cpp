#include "platform/vcl/message_box.h"

#include <QApplication>
#include <QScreen>

namespace vcl {
namespace {

QMessageBox* MakeBox(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QApplication::applicationName(), text,
                                QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("vesmo_message"));
    // In the middle of the screen, as the platform's message box opens: left to the window
    // manager, it opens over the program's window group, which may be hidden in the tray.
    box->ensurePolished();
    box->adjustSize();
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        box->move(screen->availableGeometry().center() - box->rect().center());
    return box;
}

}  // namespace

void ShowMessage(const QString& text) { MakeBox(text)->exec(); }

bool MessageGate::Show(const QString& text) {
    if (IsOpen()) return false;
    Open(text);
    return true;
}

MessageGate::~MessageGate() {
    pending_.clear();
    if (box_) {
        box_->disconnect();
        delete box_.data();
    }
}

void MessageGate::Queue(const QString& text) {
    if (IsOpen()) {
        pending_.append(text);
        return;
    }
    Open(text);
}

void MessageGate::Open(const QString& text) {
    box_ = MakeBox(text);
    box_->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box_.data(), &QDialog::finished, box_.data(), [this] {
        box_.clear();
        if (!pending_.isEmpty()) Open(pending_.takeFirst());
    });
    box_->open();
}

}  // namespace vcl
