// The information items: each dialog made afresh, shown modally and destroyed when it closes.
// The dialogs bind the IP Helper module themselves, from the same folders as the window.
#include <QTabWidget>
#include <memory>

#include "dialogs/form2.h"
#include "dialogs/form3.h"
#include "dialogs/form4.h"
#include "dialogs/programs_dialog.h"
#include "dialogs/usage_dialog.h"
#include "monitor/colors.h"
#include "monitor/form1.h"

namespace monitor {
namespace {

iphlp::ModuleLoader DialogLoader(const FormEnvironment& env) {
    return iphlp::ModuleLoader(env.module_folders);
}

vcl::ShowMessageFn DialogMessage() {
    return [](const QString& text) { vcl::ShowMessage(text); };
}

// The modal loop runs the window's timer on, so sampling goes on while a dialog is open.
template <typename Dialog>
void ShowModalAndDestroy(std::unique_ptr<Dialog> dialog) {
    dialog->exec();
}

}  // namespace

void TForm1::menu_netinfoClick(TMenuItem*) {
    ShowModalAndDestroy(std::make_unique<dialogs::TForm2>(DialogLoader(env_), DialogMessage()));
}

void TForm1::menu_adapClick(TMenuItem* sender) {
    auto dialog = std::make_unique<dialogs::TForm3>(DialogLoader(env_), DialogMessage());
    const std::int64_t tag = sender != nullptr ? sender->Tag : 0;
    if (tag == 1) {
        dialog->PageControl1->setCurrentWidget(dialog->TabSheet1);
    } else if (tag == 2) {
        dialog->PageControl1->setCurrentWidget(dialog->TabSheet2);
    }
    ShowModalAndDestroy(std::move(dialog));
}

void TForm1::menu_reportClick(TMenuItem*) {
    ShowModalAndDestroy(std::make_unique<dialogs::TForm4>(DialogLoader(env_), DialogMessage()));
}

void TForm1::menu_usageClick(TMenuItem*) {
    dialogs::UsageDialog::Options options;
    options.store_path = env_.usage_store;
    options.received = ResolveColor(color2, palette());
    options.sent = ResolveColor(color1, palette());
    options.sum_caption = kAllAdapters;
    ShowModalAndDestroy(std::make_unique<dialogs::UsageDialog>(std::move(options), DialogMessage()));
}

// Read at the window's own pace, only while it is open.
void TForm1::menu_programsClick(TMenuItem*) {
    ShowModalAndDestroy(std::make_unique<dialogs::ProgramsDialog>(
        DialogLoader(env_), Timer1.Interval(), DialogMessage()));
}

}  // namespace monitor
