#include "dialogs/info_dialog.h"

#include <QCloseEvent>

namespace dialogs {

InfoDialog::InfoDialog(ShowMessageFn show_message)
    : QDialog(nullptr), show_message_(show_message ? std::move(show_message) : ShowMessageBox) {
    // Owned by the desktop, not by the window that opens it: a top-level window of its own.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

int InfoDialog::exec() {
    if (closed_) return QDialog::Rejected;
    return QDialog::exec();
}

void InfoDialog::CloseDialog() {
    if (isVisible()) {
        close();
    } else {
        RunFormClose();
    }
}

void InfoDialog::ShowMessage(const char* text) const { show_message_(QString::fromUtf8(text)); }

void InfoDialog::closeEvent(QCloseEvent* event) {
    RunFormClose();
    QDialog::closeEvent(event);
}

void InfoDialog::done(int result) {
    RunFormClose();
    QDialog::done(result);
}

void InfoDialog::RunFormClose() {
    if (closed_) return;
    closed_ = true;
    FormClose();
}

}  // namespace dialogs
