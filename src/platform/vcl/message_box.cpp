#include "platform/vcl/message_box.h"

#include <QApplication>

namespace vcl {
namespace {

QMessageBox* MakeBox(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, QApplication::applicationName(), text,
                                QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("vesmo_message"));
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
