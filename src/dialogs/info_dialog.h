// What the three information dialogs share: closing runs FormClose exactly once, whichever way
// the dialog is closed (button, close box, Escape), and a dialog that closed itself while being
// constructed does not open.
#pragma once

#include <QDialog>
#include <initializer_list>

#include "platform/iphlp/module.h"
#include "platform/vcl/message_box.h"

class QCloseEvent;

namespace dialogs {

class InfoDialog : public QDialog {
    Q_OBJECT
  public:
    // Gives Rejected at once when the dialog already closed (its module did not load).
    int exec() override;
    // True once FormClose has run.
    bool isClosed() const { return closed_; }

  protected:
    explicit InfoDialog(vcl::ShowMessageFn show_message);

    // Releases what the dialog holds; runs once, on the first close.
    virtual void FormClose() = 0;
    // Closes the dialog, also before it was ever shown.
    void CloseDialog();
    void ShowMessage(const char* text) const;
    // Binds the IP Helper module into iphlpapi_; when it does not load or lacks one of the
    // `required` entry points, shows `failure_message` and closes the dialog, and gives false.
    bool LoadModule(const iphlp::ModuleLoader& loader, const char* failure_message,
                    std::initializer_list<const char*> required);

    iphlp::Module iphlpapi_;

    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

  private:
    void RunFormClose();

    vcl::ShowMessageFn show_message_;
    bool closed_ = false;
};

}  // namespace dialogs
