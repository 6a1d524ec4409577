// "使用量の履歴": the usage history of the sum or one adapter as two bar charts (the last 31 days,
// the last 12 periods) with today's and the periods' totals, and the allowance and billing day
// of what is shown, kept in the store.
#pragma once

#include <QColor>
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "platform/vcl/message_box.h"
#include "usage/clock.h"
#include "usage/history.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace dialogs {

class UsageChart;

// Today's, this period's and the previous period's totals, the projection and the allowance.
QString UsageTotalsText(const usage::Summary& summary, const usage::AllowanceSetting& allowance);

class UsageDialog : public QDialog {
    Q_OBJECT
  public:
    struct Options {
        std::string store_path;
        QColor received;  // the graph's colours
        QColor sent;
        std::function<usage::Moment()> now = [] { return usage::Now(); };
        QString sum_caption;  // the interface menu's caption of the sum
    };
    explicit UsageDialog(Options options, vcl::ShowMessageFn show_message = vcl::ShowMessage,
                         QWidget* parent = nullptr);

    // The subject shown: the sum (empty) or an adapter's key.
    std::string Subject() const;
    void SaveAllowance();

    QComboBox* SubjectBox = nullptr;
    UsageChart* DaysChart = nullptr;
    UsageChart* PeriodsChart = nullptr;
    QLabel* Totals = nullptr;
    QLabel* Status = nullptr;  // why the history could not be read, else empty
    QLineEdit* AllowanceEdit = nullptr;
    QSpinBox* BillingDay = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CloseButton = nullptr;

  private:
    void ReadHistory();
    void ShowSubject();

    Options options_;
    vcl::ShowMessageFn show_message_;
    usage::History history_;
};

}  // namespace dialogs
