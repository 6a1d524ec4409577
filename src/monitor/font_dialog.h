// The font chooser of the two font commands: family, style and size, preset with the current
// font, offering the design names that exist only as substitutions. OK with nothing changed
// gives the current font back exactly.
#pragma once

#include <QDialog>
#include <QFont>
#include <optional>

#include "monitor/font_choice.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace monitor {

class FontDialog : public QDialog {
  public:
    FontDialog(const QFont& current, QWidget* parent = nullptr);

    FontChoice Choice() const;
    QFont SelectedFont() const { return ApplyChoice(current_, Choice()); }

  private:
    void SelectFamily(const QString& text);
    void SelectSize(const QString& text);
    void ShowSample();

    QFont current_;
    QLineEdit* family_edit_ = nullptr;
    QListWidget* family_list_ = nullptr;
    QListWidget* style_list_ = nullptr;
    QLineEdit* size_edit_ = nullptr;
    QListWidget* size_list_ = nullptr;
    QLabel* sample_ = nullptr;
};

// Runs the chooser modally; nothing when cancelled.
std::optional<QFont> ChooseFont(QWidget* parent, const QFont& current);

}  // namespace monitor
