// The window's usage history: written at start-up, on demand and at close; the allowance's
// warnings once per threshold and period, also across a restart; a store that cannot be written
// told once a run.
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "support/form_fixture.h"
#include "usage/clock.h"
#include "usage/store.h"

namespace {

using testsupport::FormTest;

// Runs the event loop until the condition holds, for five seconds at most.
template <typename Condition>
bool EventuallyTrue(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        QApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

class UsageWiring : public FormTest {
  protected:
    void SetUp() override {
        script_.AddAdapter(2, "eth0", "00-A0-C9-12-34-56", "10.0.0.2/24");
        script_.SetCounters(2, 0, 0);
    }
    std::unique_ptr<monitor::TForm1> MakeUsageForm(const std::string& store) {
        monitor::FormEnvironment env = Environment();
        env.usage_store = store;
        env.notify = [this](const QString& summary, const QString& body) {
            notified_.push_back(summary + "|" + body);
        };
        return std::make_unique<monitor::TForm1>(std::move(env));
    }
    std::uint64_t StoredToday(const std::string& path) const {
        usage::StoreError error;
        auto store = usage::Store::Open(path, usage::Store::Mode::kRead, &error);
        if (!store) return 0;
        const auto h = store->ReadHistory(usage::Now().date, &error);
        std::uint64_t total = 0;
        if (h)
            for (const auto& d : h->days) total += d.received + d.sent;
        return total;
    }
    std::string Store() const { return dir_.File("data/vesmo/usage.sqlite3"); }
    std::vector<QString> notified_;
};

TEST_F(UsageWiring, WarnsOncePerThresholdAcrossARestart) {
    {
        usage::StoreError error;
        auto store = usage::Store::Open(Store(), usage::Store::Mode::kWrite, &error);
        ASSERT_TRUE(store) << error.detail;
        ASSERT_FALSE(store->WriteAllowance(usage::kSumSubject, {std::uint64_t{1000}, 1}));
    }
    {
        auto form = MakeUsageForm(Store());  // its first write takes the counters as they are
        script_.SetCounters(2, 600, 250);
        form->RecordUsage();
        ASSERT_TRUE(EventuallyTrue([&] { return !notified_.empty(); }));
        EXPECT_TRUE(notified_[0].contains(QStringLiteral("80%"))) << notified_[0].toStdString();
        EXPECT_TRUE(notified_[0].contains(QStringLiteral("全アダプタ合計")));
        form->RecordUsage();
        form->close();  // the close writes too, and waits for it
    }
    EXPECT_EQ(StoredToday(Store()), 850u);
    EXPECT_EQ(notified_.size(), 1u);
    {
        auto form = MakeUsageForm(Store());
        QApplication::processEvents();
        EXPECT_EQ(notified_.size(), 1u);  // 80 % is not told again
        script_.SetCounters(2, 700, 350);
        form->RecordUsage();
        ASSERT_TRUE(EventuallyTrue([&] { return notified_.size() == 2; }));
        EXPECT_TRUE(notified_[1].contains(QStringLiteral("100%"))) << notified_[1].toStdString();
        form->close();
    }
    EXPECT_EQ(StoredToday(Store()), 1050u);
}

TEST_F(UsageWiring, AStoreThatCannotBeWrittenIsToldOnceARun) {
    std::ofstream(dir_.File("data")) << "a file where the folder goes";
    auto form = MakeUsageForm(Store());
    ASSERT_TRUE(EventuallyTrue([] { return !OpenMessages().isEmpty(); }));
    EXPECT_TRUE(OpenMessages().front().contains(QStringLiteral("記録できませんでした")))
        << OpenMessages().front().toStdString();
    CloseMessages();
    for (int i = 0; i < 3; ++i) form->RecordUsage();
    // The recorder has tried them all once the close's write comes back.
    form->close();
    QApplication::processEvents();
    EXPECT_TRUE(OpenMessages().isEmpty());
    ASSERT_EQ(console_messages_.size(), 1u);  // the last write's fault, where someone may read it
    // Written at the next chance: the folder is free again at the next start.
    std::filesystem::remove(dir_.File("data"));
    script_.SetCounters(2, 40, 2);
    auto again = MakeUsageForm(Store());
    again->close();
    EXPECT_TRUE(std::filesystem::exists(Store()));
}

TEST_F(UsageWiring, AnAdapterMadeAgainLosesAtMostTheTickBeforeItWent) {
    std::uint64_t received = 0, sent = 0;
    const auto stored = [&] {
        usage::StoreError error;
        auto store = usage::Store::Open(Store(), usage::Store::Mode::kRead, &error);
        const auto h = store ? store->ReadHistory(usage::Now().date, &error) : std::nullopt;
        received = sent = 0;
        for (const auto& d : h ? h->days : std::vector<usage::DayAmount>{}) {
            received += d.received;
            sent += d.sent;
        }
        return std::make_pair(received, sent);
    };
    script_.SetCounters(2, 1000, 100);
    auto form = MakeUsageForm(Store());  // the first write: a baseline
    script_.SetCounters(2, 1500, 300);
    AdvanceClock(std::chrono::seconds(5));
    form->Timer1Timer();
    script_.SetCounters(2, 1600, 350);  // after the last tick: gone with the adapter
    script_.SetFailing(2, true);
    AdvanceClock(std::chrono::seconds(5));
    form->Timer1Timer();  // lost: written with the last tick's counters
    EXPECT_TRUE(EventuallyTrue([&] { return stored() == std::make_pair(std::uint64_t{500}, std::uint64_t{200}); }))
        << received << " " << sent;
    // Made again under another index, its counters from zero.
    script_.SetAdapterIndex(2, 7);
    script_.SetFailing(7, false);
    script_.SetCounters(7, 40, 4);
    AdvanceClock(std::chrono::seconds(5));
    form->Timer1Timer();  // found again: written, the lower counters a reset
    EXPECT_TRUE(EventuallyTrue([&] { return stored() == std::make_pair(std::uint64_t{540}, std::uint64_t{204}); }))
        << received << " " << sent;
    form->close();
    EXPECT_EQ(stored(), std::make_pair(std::uint64_t{540}, std::uint64_t{204}));
}

TEST(MidnightWrite, FallsHalfASecondBeforeTheNextLocalMidnight) {
    const QDate day(2027, 1, 3);
    const struct {
        QTime now;
        qint64 wait_ms;
    } cases[] = {
        {QTime(12, 0), 12 * 3600 * 1000 - 500},
        {QTime(23, 59, 58, 0), 1500},
        {QTime(23, 59, 59, 200), 24 * 3600 * 1000 + 300},  // too close: the next night's
        {QTime(23, 59, 59, 600), 24 * 3600 * 1000 - 100},  // woken for tonight: the next night's
        {QTime(0, 0), 24 * 3600 * 1000 - 500},
    };
    for (const auto& c : cases)
        EXPECT_EQ(monitor::TForm1::MidnightWriteDelayMs(QDateTime(day, c.now, Qt::UTC)), c.wait_ms)
            << c.now.toString().toStdString();
}

TEST_F(UsageWiring, WithoutAStoreNothingIsWritten) {
    auto form = MakeUsageForm("");
    form->RecordUsage();
    form->close();
    EXPECT_FALSE(std::filesystem::exists(dir_.File("data")));
}

}  // namespace
