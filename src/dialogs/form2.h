// TForm2, "ネットワーク情報": the machine-wide network parameters, read once at construction.
#pragma once

#include "dialogs/info_dialog.h"
#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"

// The class holds only pointers to these widgets, so forward declarations are enough and users of
// this header are spared the Qt widget headers.
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace dialogs {

class TForm2 : public InfoDialog {
    Q_OBJECT
  public:
    // The message function has a default, so a caller with no message display of its own passes
    // the loader alone.
    explicit TForm2(const iphlp::ModuleLoader& loader,
                    vcl::ShowMessageFn show_message = vcl::ShowMessage);
    ~TForm2() override;

    void Button2Click();

    // The widget pointers start null; code that uses one has to run after it was assigned.
    QLabel* StaticText1 = nullptr;
    QLabel* StaticText2 = nullptr;
    QLabel* StaticText3 = nullptr;
    QLabel* StaticText4 = nullptr;
    QLabel* StaticText5 = nullptr;
    QLabel* StaticText6 = nullptr;
    QLabel* StaticText7 = nullptr;
    QLabel* StaticText8 = nullptr;
    QLabel* StaticText9 = nullptr;
    QLabel* StaticText10 = nullptr;
    QLabel* StaticText11 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QListWidget* ListBox1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button2 = nullptr;

  protected:
    void FormClose() override;

  private:
    void BuildDesign();
    void KeepValuesReadable();
    void ReadParameters();
    void ShowParameters(const iphlp::FIXED_INFO& info);

    // Null until a lookup fills it, so a call through it needs a null check first.
    iphlp::GetNetworkParamsFn GetNetworkParams_ = nullptr;
};

}  // namespace dialogs
