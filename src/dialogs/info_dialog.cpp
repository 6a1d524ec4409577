#include "dialogs/info_dialog.h"

#include <QCloseEvent>

namespace dialogs {

InfoDialog::InfoDialog(vcl::ShowMessageFn show_message)
    // No parent: a top-level window of the desktop's, not a child of the window that opens it.
    : QDialog(nullptr), show_message_(show_message ? std::move(show_message) : vcl::ShowMessage) {}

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

bool InfoDialog::LoadModule(const iphlp::ModuleLoader& loader, const char* failure_message,
                            std::initializer_list<const char*> required) {
    iphlpapi_ = iphlp::Module(loader.LoadLibraryA("iphlpapi.dll", required));
    if (iphlpapi_) return true;
    ShowMessage(failure_message);
    CloseDialog();
    return false;
}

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
