// TForm3, "アダプタ情報": one adapter's configuration (TabSheet1) and its interface counters
// (TabSheet2), the adapter chosen from the list read at construction.
#pragma once

#include <array>
#include <vector>

#include "dialogs/dialog_texts.h"
#include "dialogs/info_dialog.h"
#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "platform/iphlp/sized_call.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace vcl {
// Declared inside its own namespace; a declaration within dialogs would name a different class.
class DropDownComboBox;
}  // namespace vcl

namespace dialogs {

class TForm3 : public InfoDialog {
    Q_OBJECT
  public:
    // Loading and the first read happen inside the constructor, so a failure is reported through
    // show_message before the caller has the finished dialog.
    explicit TForm3(const iphlp::ModuleLoader& loader,
                    vcl::ShowMessageFn show_message = vcl::ShowMessage);
    ~TForm3() override;

    // Safe to call without a selected adapter: it then returns without changing a widget.
    void ComboBox1Change();
    // Relies on the items of ComboBox2 standing in the same order as the address chain of the
    // selected adapter.
    void ComboBox2Change();
    void ComboBox1DropDown(vcl::DropDownComboBox* sender);
    void Button4Click();
    void Button5Click();
    // Queries the module on each call, unlike the settings, which come from the cached list. It
    // fills labels on both pages.
    void ShowInterfaceEntry();

    // Outside the pages.
    QLabel* StaticText1 = nullptr;
    vcl::DropDownComboBox* ComboBox1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QPushButton* Button5 = nullptr;

    // TabSheet1, settings.
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    vcl::DropDownComboBox* ComboBox2 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLabel* StaticText6 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QLabel* StaticText16 = nullptr;
    QLabel* StaticText19 = nullptr;
    QLabel* StaticText17 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* StaticText18 = nullptr;
    QLabel* StaticText20 = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* StaticText41 = nullptr;
    QLabel* StaticText8 = nullptr;
    QListWidget* ListBox2 = nullptr;
    QLabel* StaticText12 = nullptr;
    QLabel* StaticText14 = nullptr;
    QLabel* StaticText13 = nullptr;
    QLabel* StaticText15 = nullptr;
    QLabel* StaticText9 = nullptr;
    QLabel* StaticText42 = nullptr;
    QLabel* StaticText10 = nullptr;
    QListWidget* ListBox3 = nullptr;
    QLabel* StaticText11 = nullptr;
    QListWidget* ListBox4 = nullptr;
    QWidget* PaintBox1 = nullptr;

    // TabSheet2, traffic.
    QLabel* StaticText21 = nullptr;
    QLabel* StaticText43 = nullptr;
    QLabel* StaticText22 = nullptr;
    QLabel* StaticText23 = nullptr;
    QLabel* StaticText24 = nullptr;
    QLabel* StaticText28 = nullptr;
    QLabel* StaticText38 = nullptr;
    QLabel* StaticText39 = nullptr;
    QLabel* StaticText40 = nullptr;
    // StaticText25 .. StaticText37 in the order of Counter.
    std::array<QLabel*, kCounterCount> CounterFields{};
    QPushButton* Button4 = nullptr;

  protected:
    void FormClose() override;

  private:
    void BuildDesign();
    void BuildSettingsPage();
    void BuildTrafficPage();
    void ReadAdapterList();
    // Null when nothing is selected or the records are gone. The pointer leads into
    // adapter_buffer_, so it must not be kept beyond FormClose.
    const iphlp::IP_ADAPTER_INFO* SelectedAdapter() const;
    // Expects ListBox2 to be empty already, as it only appends.
    void ShowDhcp(const iphlp::IP_ADAPTER_INFO& adapter);
    // Expects ListBox3 and ListBox4 to be empty already.
    void ShowWins(const iphlp::IP_ADAPTER_INFO& adapter);

    // Both are null before the lookup in the constructor and again after FormClose; they are valid
    // only while the module is loaded.
    iphlp::GetAdaptersInfoFn GetAdaptersInfo_ = nullptr;
    iphlp::GetIfEntryFn GetIfEntry_ = nullptr;
    // The adapter list as the module returned it; records_ point into it, item i of ComboBox1
    // is records_[i].
    iphlp::ResultBuffer adapter_buffer_;
    // Holds no null pointers and does not own the records. Must be emptied whenever the buffer
    // changes.
    std::vector<const iphlp::IP_ADAPTER_INFO*> records_;
};

}  // namespace dialogs
