#include "dialogs/usage_dialog.h"

#include <sys/stat.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cerrno>

#include "dialogs/usage_chart.h"
#include "platform/vcl/form_controls.h"
#include "sampling/format.h"
#include "usage/byte_amount.h"
#include "usage/store.h"

namespace dialogs {

namespace {

QString Bytes(std::uint64_t bytes) {
    return QString::fromStdString(sampling::FormatAmount(static_cast<double>(bytes))) +
           QStringLiteral("Byte");
}

QString Date(usage::Date d) { return QString::fromStdString(usage::DateText(d)); }

QString AmountLine(const QString& label, const usage::Amount& a) {
    return QStringLiteral("%1: 受信 %2 / 送信 %3 (計 %4)")
        .arg(label, Bytes(a.received), Bytes(a.sent), Bytes(a.Total()));
}

}  // namespace

QString UsageTotalsText(const usage::Summary& s, const usage::AllowanceSetting& allowance) {
    const usage::Date previous_start = s.periods[s.periods.size() - 2].date;
    QStringList lines;
    lines << AmountLine(QStringLiteral("今日"), s.today);
    lines << AmountLine(QStringLiteral("今期 (%1 から)").arg(Date(s.period_start)), s.this_period);
    lines << AmountLine(QStringLiteral("前期 (%1 から %2 まで)")
                            .arg(Date(previous_start), Date(usage::AddDays(s.period_start, -1))),
                        s.previous_period);
    QString projection = QStringLiteral("今期の見込み (%1 まで): 計 %2")
                             .arg(Date(usage::AddDays(s.next_period_start, -1)), Bytes(s.projected));
    if (allowance.bytes) {
        const double used = 100.0 * static_cast<double>(s.this_period.Total()) /
                            static_cast<double>(*allowance.bytes);
        projection += QStringLiteral("  上限 %1 の %2%").arg(Bytes(*allowance.bytes)).arg(static_cast<int>(used));
    }
    lines << projection;
    return lines.join(QLatin1Char('\n'));
}

UsageDialog::UsageDialog(Options options, vcl::ShowMessageFn show_message, QWidget* parent)
    : QDialog(parent), options_(std::move(options)), show_message_(std::move(show_message)) {
    setWindowTitle(QStringLiteral("使用量の履歴"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("表示する対象:"), this));
    SubjectBox = new QComboBox(this);
    top->addWidget(SubjectBox, 1);
    layout->addLayout(top);
    Status = new QLabel(this);
    Status->setVisible(false);
    layout->addWidget(Status);
    layout->addWidget(new QLabel(QStringLiteral("日ごと (直近 %1 日)").arg(usage::kShownDays), this));
    DaysChart = new UsageChart(UsageChart::Kind::kDays, options_.received, options_.sent, this);
    layout->addWidget(DaysChart, 1);
    layout->addWidget(new QLabel(QStringLiteral("期間ごと (直近 %1 期間)").arg(usage::kShownPeriods), this));
    PeriodsChart = new UsageChart(UsageChart::Kind::kPeriods, options_.received, options_.sent, this);
    layout->addWidget(PeriodsChart, 1);
    Totals = new QLabel(this);
    Totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(Totals);
    auto* settings = new QHBoxLayout;
    settings->addWidget(new QLabel(QStringLiteral("月間の上限:"), this));
    AllowanceEdit = new QLineEdit(this);
    AllowanceEdit->setPlaceholderText(QStringLiteral("例: 50G (空欄は上限なし)"));
    settings->addWidget(AllowanceEdit, 1);
    settings->addWidget(new QLabel(QStringLiteral("毎月の開始日:"), this));
    BillingDay = new QSpinBox(this);
    BillingDay->setRange(1, 31);
    settings->addWidget(BillingDay);
    SaveButton = new QPushButton(QStringLiteral("保存"), this);
    settings->addWidget(SaveButton);
    layout->addLayout(settings);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    CloseButton = new QPushButton(QStringLiteral("閉じる"), this);
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom);
    resize(560, 520);
    // Like the program's other dialogs: at the centre of the screen.
    vcl::CentreOnScreen(this, size());

    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(SaveButton, &QPushButton::clicked, this, &UsageDialog::SaveAllowance);
    ReadHistory();
    SubjectBox->addItem(options_.sum_caption, QString());
    for (const usage::StoredAdapter& a : history_.adapters) {
        const QString name = QString::fromStdString(a.name);
        const QString key = QString::fromStdString(a.key);
        SubjectBox->addItem(a.name == a.key ? name : QStringLiteral("%1 (%2)").arg(name, key), key);
    }
    connect(SubjectBox, &QComboBox::currentIndexChanged, this, [this] { ShowSubject(); });
    ShowSubject();
}

std::string UsageDialog::Subject() const { return SubjectBox->currentData().toString().toStdString(); }

void UsageDialog::ReadHistory() {
    history_ = {};
    struct stat st {};
    if (::stat(options_.store_path.c_str(), &st) != 0 && errno == ENOENT) return;  // nothing yet
    usage::StoreError error;
    std::optional<usage::Store> store =
        usage::Store::Open(options_.store_path, usage::Store::Mode::kRead, &error);
    std::optional<usage::History> read;
    if (store) read = store->ReadHistory(usage::FirstDayNeeded(options_.now().date), &error);
    if (read) {
        history_ = std::move(*read);
        Status->setVisible(false);
        return;
    }
    Status->setText(QStringLiteral("使用量の履歴を読めません: %1")
                        .arg(QString::fromStdString(error.detail)));
    Status->setVisible(true);
}

void UsageDialog::ShowSubject() {
    const usage::Moment now = options_.now();
    const std::string subject = Subject();
    const usage::Summary s = usage::Summarize(history_, subject, now.date, now.day_fraction);
    const usage::AllowanceSetting allowance = usage::AllowanceOf(history_, subject);
    DaysChart->SetEntries(s.days);
    PeriodsChart->SetEntries(s.periods);
    Totals->setText(UsageTotalsText(s, allowance));
    AllowanceEdit->setText(allowance.bytes ? QString::fromStdString(usage::ByteAmountText(*allowance.bytes))
                                           : QString());
    BillingDay->setValue(allowance.billing_day);
}

void UsageDialog::SaveAllowance() {
    const usage::TypedAmount typed = usage::ParseByteAmount(AllowanceEdit->text().toStdString());
    if (!typed.valid) {
        show_message_(QStringLiteral("月間の上限は 50G のように、数に k、M、G、T のいずれかを付けて入力してください。\n"
                                     "上限を設けないときは空欄にします。"));
        return;
    }
    usage::StoreError error;
    std::optional<usage::Store> store =
        usage::Store::Open(options_.store_path, usage::Store::Mode::kWrite, &error);
    if (store) error = store->WriteAllowance(Subject(), {typed.bytes, BillingDay->value()});
    if (error) {
        show_message_(QStringLiteral("月間の上限を使用量の履歴に保存できませんでした (%1)。")
                          .arg(QString::fromStdString(error.detail)));
        return;
    }
    store.reset();
    ReadHistory();
    ShowSubject();
}

}  // namespace dialogs
