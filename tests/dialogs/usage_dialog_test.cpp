// The usage history dialog over a small store: totals, the bars' pixels, the allowance kept.
#include "dialogs/usage_dialog.h"

#include <unistd.h>

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <filesystem>

#include <gtest/gtest.h>

#include "dialogs/usage_chart.h"
#include "support/message_recorder.h"
#include "support/temp_dir.h"
#include "support/usage_fixture.h"
#include "usage/store.h"

namespace {

using usage::Date;

using testsupport::Day;

const QColor kReceived(0, 200, 0);
const QColor kSent(200, 0, 40);

class UsageDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        path_ = folder_.File("usage.sqlite3");
        // eth0: 3 MB in and 1 MB out today, 1 MB in on 2027-01-10; wlan0 (no device) 9 MB today.
        usage::StoreError error;
        auto store = usage::Store::Open(path_, usage::Store::Mode::kWrite, &error);
        ASSERT_TRUE(store) << error.detail;
        const auto seen = [](Date date, std::int64_t at, std::uint64_t eth_in, std::uint64_t eth_out,
                             std::uint64_t wlan_in) {
            usage::Observation o;
            o.boot_id = "b";
            o.boot_ns = at * 1000000000;
            o.date = date;
            usage::AdapterSample eth;
            eth.key = "00-A0-C9-12-34-56";
            eth.name = "eth0";
            eth.has_device = true;
            eth.received = eth_in;
            eth.sent = eth_out;
            usage::AdapterSample wlan = eth;
            wlan.key = "wlan0";
            wlan.name = "wlan0";
            wlan.has_device = false;
            wlan.received = wlan_in;
            wlan.sent = 0;
            o.adapters = {eth, wlan};
            return o;
        };
        ASSERT_FALSE(store->Record({seen(Day(2027, 1, 10), 1, 0, 0, 0),
                                    seen(Day(2027, 1, 10), 2, 1000000, 0, 0),
                                    seen(Day(2027, 1, 20), 3, 4000000, 1000000, 9000000)})
                         .error);
    }
    dialogs::UsageDialog::Options Options() const {
        dialogs::UsageDialog::Options o;
        o.store_path = path_;
        o.received = kReceived;
        o.sent = kSent;
        o.sum_caption = QStringLiteral("全アダプタ合計");
        o.now = [] {
            usage::Moment m;
            m.date = Day(2027, 1, 20);
            m.day_fraction = 0.5;
            return m;
        };
        return o;
    }
    testsupport::TempDir folder_;
    std::string path_;
    testsupport::MessageRecorder messages_;
};

TEST_F(UsageDialogTest, ShowsTheSumByTheMenusRuleOrOneAdapter) {
    dialogs::UsageDialog dialog(Options(), messages_.Fn());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("使用量の履歴"));
    ASSERT_EQ(dialog.SubjectBox->count(), 3);
    EXPECT_EQ(dialog.SubjectBox->itemText(0), QStringLiteral("全アダプタ合計"));
    EXPECT_EQ(dialog.SubjectBox->itemText(1), QStringLiteral("eth0 (00-A0-C9-12-34-56)"));
    EXPECT_EQ(dialog.SubjectBox->itemText(2), QStringLiteral("wlan0"));
    // The sum counts the adapter with a device only.
    EXPECT_TRUE(dialog.Totals->text().startsWith(
        QStringLiteral("今日: 受信 3.00 MByte / 送信 1.00 MByte (計 4.00 MByte)\n今期 (2027-01-01 から): 受信 4.00 MByte")))
        << dialog.Totals->text().toStdString();
    dialog.SubjectBox->setCurrentIndex(2);
    EXPECT_TRUE(dialog.Totals->text().startsWith(QStringLiteral("今日: 受信 9.00 MByte / 送信 0.00 Byte")))
        << dialog.Totals->text().toStdString();
    // 9 MB in 19.5 days of a 31-day period.
    EXPECT_TRUE(dialog.Totals->text().contains(QStringLiteral("今期の見込み (2027-01-31 まで): 計 14.3 MByte")))
        << dialog.Totals->text().toStdString();
    EXPECT_TRUE(messages_.texts.isEmpty());
}

TEST_F(UsageDialogTest, TheBarsArePaintedInTheGraphsColours) {
    dialogs::UsageDialog dialog(Options(), messages_.Fn());
    dialog.SubjectBox->setCurrentIndex(1);
    dialog.show();
    dialogs::UsageChart* chart = dialog.DaysChart;
    const QImage image = chart->grab().toImage();
    const auto places = dialogs::BarPlaces(chart->Entries(), chart->FullScale(), chart->PlotRect());
    ASSERT_EQ(places.size(), 31u);
    // Today (the last slot): 3 MB in, 1 MB out on a 5 MB scale.
    EXPECT_EQ(chart->FullScale(), 5e6);
    const dialogs::BarPair& today = places.back();
    EXPECT_EQ(image.pixelColor(today.received.center()), kReceived);
    EXPECT_EQ(image.pixelColor(today.sent.center()), kSent);
    EXPECT_NEAR(today.received.height(), chart->PlotRect().height() * 3 / 5, 1);
    EXPECT_NEAR(today.sent.height(), chart->PlotRect().height() / 5, 1);
    EXPECT_LT(today.received.right(), today.sent.left());
    // 2027-01-10: received only; the day before has no bars at all.
    const dialogs::BarPair& tenth = places[places.size() - 11];
    EXPECT_EQ(image.pixelColor(tenth.received.center()), kReceived);
    EXPECT_TRUE(tenth.sent.isNull());
    const dialogs::BarPair& ninth = places[places.size() - 12];
    EXPECT_TRUE(ninth.received.isNull());
    const QRect plot = chart->PlotRect();
    const QPoint empty(plot.left() + plot.width() * (31 - 12) / 31 + plot.width() / 31 / 3, plot.bottom() - 2);
    EXPECT_NE(image.pixelColor(empty), kReceived);
    EXPECT_NE(image.pixelColor(empty), kSent);
    EXPECT_TRUE(chart->HintAt(today.received.center()).startsWith(QStringLiteral("2027-01-20\n受信 3.00 MByte")));
    // The periods: this one holds 4 MB in.
    const QImage periods = dialog.PeriodsChart->grab().toImage();
    const auto period_places =
        dialogs::BarPlaces(dialog.PeriodsChart->Entries(), dialog.PeriodsChart->FullScale(), dialog.PeriodsChart->PlotRect());
    ASSERT_EQ(period_places.size(), 12u);
    EXPECT_EQ(periods.pixelColor(period_places.back().received.center()), kReceived);
}

TEST_F(UsageDialogTest, TheAllowanceAndBillingDayAreKeptInTheStore) {
    {
        dialogs::UsageDialog dialog(Options(), messages_.Fn());
        dialog.SubjectBox->setCurrentIndex(1);
        dialog.AllowanceEdit->setText(QStringLiteral("abc"));
        dialog.SaveAllowance();
        ASSERT_EQ(messages_.texts.size(), 1);
        dialog.AllowanceEdit->setText(QStringLiteral("50 G"));
        dialog.BillingDay->setValue(15);
        dialog.SaveAllowance();
        EXPECT_EQ(messages_.texts.size(), 1);
        // The periods now start on the 15th.
        EXPECT_TRUE(dialog.Totals->text().contains(QStringLiteral("今期 (2027-01-15 から): 受信 3.00 MByte")))
            << dialog.Totals->text().toStdString();
        EXPECT_TRUE(dialog.Totals->text().contains(QStringLiteral("上限 50.0 GByte の 0%")));
    }
    dialogs::UsageDialog again(Options(), messages_.Fn());
    again.SubjectBox->setCurrentIndex(1);
    EXPECT_EQ(again.AllowanceEdit->text(), QStringLiteral("50G"));
    EXPECT_EQ(again.BillingDay->value(), 15);
    again.SubjectBox->setCurrentIndex(0);
    EXPECT_EQ(again.AllowanceEdit->text(), QString());  // the sum has none
    EXPECT_EQ(again.BillingDay->value(), 1);
}

TEST_F(UsageDialogTest, AStoreThatCannotBeReadIsSaidInTheDialog) {
    std::filesystem::remove(path_);
    {
        std::FILE* f = std::fopen(path_.c_str(), "w");
        std::fputs(std::string(4096, 'x').c_str(), f);
        std::fclose(f);
    }
    dialogs::UsageDialog dialog(Options(), messages_.Fn());
    EXPECT_FALSE(dialog.Status->isHidden());
    EXPECT_TRUE(dialog.Status->text().startsWith(QStringLiteral("使用量の履歴を読めません")));
    EXPECT_EQ(dialog.SubjectBox->count(), 1);
}

TEST(ChartFullScale, OneTwoOrFiveTimesAPowerOfTen) {
    const std::pair<std::uint64_t, double> cases[] = {
        {0, 1000}, {999, 1000}, {1001, 2000}, {2500, 5000}, {5000, 5000}, {5001, 10000},
        {3000000, 5e6}, {12000000000ull, 2e10}};
    for (const auto& [largest, full] : cases) EXPECT_EQ(dialogs::ChartFullScale(largest), full) << largest;
}

}  // namespace
