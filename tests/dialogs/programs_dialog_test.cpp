// The programs dialog over the scripted module: the programs with their connections at once, the
// amounts since it opened and the order by rate after each tick, the rest row last with the
// note, ticks at the given interval only while it is open; without a module it reports and
// closes.
#include "dialogs/programs_dialog.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "programs/program_texts.h"
#include "sampling/format.h"
#include "support/message_recorder.h"
#include "support/scripted.h"

namespace dialogs {
namespace {

using testsupport::MessageRecorder;
using testsupport::ScriptedLoader;

constexpr std::uint32_t kMe = 1000;

iphlp::VESMO_TCPSOCKET Socket(std::uint64_t cookie, std::uint32_t uid, std::uint64_t inode,
                              std::uint64_t received, std::uint64_t sent) {
    iphlp::VESMO_TCPSOCKET row{};
    row.dwFamily = 4;
    row.dwState = iphlp::MIB_TCP_STATE_ESTAB;
    inet_pton(AF_INET, "192.0.2.10", row.LocalAddr);
    inet_pton(AF_INET, "198.51.100.7", row.RemoteAddr);
    row.dwLocalPort = htons(static_cast<std::uint16_t>(40000 + cookie));
    row.dwRemotePort = htons(443);
    row.dwUid = uid;
    row.qwInode = inode;
    row.qwCookie = cookie;
    row.qwBytesReceived = received;
    row.qwBytesSent = sent;
    row.dwFlags = iphlp::VESMO_SOCKET_HAS_COUNTERS;
    return row;
}

class ProgramsDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        script_.AddAdapter(2, "eth0", "00-A0-C9-12-34-56", "192.0.2.10/24");
        script_.SetHasDevice(2, true);
        script_.SetCounters(2, 0, 0);
        entries_ = std::filesystem::temp_directory_path() /
                   ("vesmo-programs-dialog-" + std::to_string(::getpid()));
        std::filesystem::create_directories(entries_ / "applications");
        std::ofstream(entries_ / "applications" / "firefox.desktop")
            << "[Desktop Entry]\nName=Firefox\nName[ja]=ファイアフォックス\nIcon=firefox\nExec=firefox %u\n";
        const std::uint64_t firefox[] = {501, 502};
        const std::uint64_t curl[] = {601};
        add_process_(10, kMe, "firefox", "app-gnome-firefox-7.scope", firefox, 2);
        add_process_(20, kMe, "curl", "session-2.scope", curl, 1);
        SetSockets({Socket(1, kMe, 501, 0, 0), Socket(2, kMe, 502, 0, 0), Socket(3, kMe, 601, 0, 0)});
    }
    void TearDown() override { std::filesystem::remove_all(entries_); }

    void SetSockets(const std::vector<iphlp::VESMO_TCPSOCKET>& rows) {
        script_.Proc<ScriptSetSocketTableFn>(kScriptSetSocketTable)(rows.data(),
                                                                    static_cast<std::uint32_t>(rows.size()));
    }
    std::unique_ptr<ProgramsDialog> Make(std::uint32_t interval_ms = 60000) {
        return std::make_unique<ProgramsDialog>(
            ScriptedLoader(), interval_ms, messages_.Fn(),
            programs::SamplerSetup{kMe, [](std::uint32_t) { return std::string("alice"); },
                                   {entries_.string()}});
    }
    static QString Cell(const ProgramsDialog& d, int row, int column) {
        return d.ListView1->item(row, column)->text();
    }

    testsupport::Scripted script_;
    ScriptAddProcessFn add_process_ = script_.Proc<ScriptAddProcessFn>(kScriptAddProcess);
    MessageRecorder messages_;
    std::filesystem::path entries_;
};

TEST_F(ProgramsDialogTest, OpensWithTheProgramsAndTheirConnectionsThenTheRestRow) {
    const auto dialog = Make();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("通信中のプログラム"));
    ASSERT_EQ(dialog->ListView1->rowCount(), 3);
    EXPECT_EQ(Cell(*dialog, 0, 0), QStringLiteral("curl"));  // equal rates: by name
    EXPECT_EQ(Cell(*dialog, 1, 0), QStringLiteral("ファイアフォックス"));
    EXPECT_EQ(dialog->Cells()[1].icon, "firefox");
    EXPECT_EQ(Cell(*dialog, 1, 1), QStringLiteral("alice"));
    EXPECT_EQ(Cell(*dialog, 1, 2), QStringLiteral("0.00 bps"));
    EXPECT_EQ(Cell(*dialog, 1, 6), QStringLiteral("2"));
    EXPECT_EQ(Cell(*dialog, 2, 0), QString::fromUtf8(programs::kRestRowName));
    EXPECT_EQ(Cell(*dialog, 2, 6), QString());
    EXPECT_EQ(dialog->Label1->text(), QString::fromUtf8(programs::kRestNote));
    EXPECT_TRUE(messages_.texts.isEmpty());
}

TEST_F(ProgramsDialogTest, EachTickShowsRatesAmountsSinceOpeningAndTheOrderByRate) {
    const auto dialog = Make();
    SetSockets({Socket(1, kMe, 501, 3'000'000, 1000), Socket(2, kMe, 502, 500'000, 0),
                Socket(3, kMe, 601, 10'000, 0)});
    script_.SetCounters(2, 3'700'000, 2000);  // 189 kB more than the programs got: the rest
    QTest::qWait(20);  // some time passes between the readings
    dialog->Tick();
    ASSERT_EQ(dialog->ListView1->rowCount(), 3);
    EXPECT_EQ(Cell(*dialog, 0, 0), QStringLiteral("ファイアフォックス"));
    EXPECT_NE(Cell(*dialog, 0, 2), QStringLiteral("0.00 bps"));
    EXPECT_TRUE(Cell(*dialog, 0, 2).endsWith(QStringLiteral("bps")));
    EXPECT_EQ(Cell(*dialog, 0, 4), QStringLiteral("3.50 MByte"));
    EXPECT_EQ(Cell(*dialog, 0, 5), QStringLiteral("1.00 kByte"));
    EXPECT_EQ(Cell(*dialog, 1, 0), QStringLiteral("curl"));
    EXPECT_EQ(Cell(*dialog, 1, 4), QStringLiteral("10.0 kByte"));
    EXPECT_EQ(Cell(*dialog, 2, 4), QStringLiteral("190 kByte"));
    EXPECT_EQ(Cell(*dialog, 2, 5), QStringLiteral("1.00 kByte"));
    // curl's connection closes: its row stays, with what it moved since the dialog opened.
    SetSockets({Socket(1, kMe, 501, 3'100'000, 1000), Socket(2, kMe, 502, 500'000, 0)});
    QTest::qWait(20);
    dialog->Tick();
    ASSERT_EQ(dialog->ListView1->rowCount(), 3);
    // 3.6 MB, in the window's number text (cut, not rounded, as its totals are).
    EXPECT_EQ(Cell(*dialog, 0, 4), QString::fromStdString(sampling::FormatAmount(3'600'000) + "Byte"));
    EXPECT_EQ(Cell(*dialog, 1, 0), QStringLiteral("curl"));
    EXPECT_EQ(Cell(*dialog, 1, 2), QStringLiteral("0.00 bps"));
    EXPECT_EQ(Cell(*dialog, 1, 4), QStringLiteral("10.0 kByte"));
    EXPECT_EQ(Cell(*dialog, 1, 6), QStringLiteral("0"));
}

TEST_F(ProgramsDialogTest, ReadsAtTheIntervalOnlyWhileOpen) {
    const auto dialog = Make(30);
    dialog->show();
    const int opened = script_.Calls("VesmoGetTcpSocketTable");
    QSignalSpy updated(dialog.get(), &ProgramsDialog::Updated);
    EXPECT_TRUE(updated.wait(5000));
    EXPECT_TRUE(updated.wait(5000));
    EXPECT_GT(script_.Calls("VesmoGetTcpSocketTable"), opened);
    dialog->close();
    EXPECT_FALSE(dialog->Sampling());
    const int closed = script_.Calls("VesmoGetTcpSocketTable");
    QTest::qWait(200);
    EXPECT_EQ(script_.Calls("VesmoGetTcpSocketTable"), closed);
}

TEST_F(ProgramsDialogTest, WithoutTheModuleItReportsAndCloses) {
    ProgramsDialog dialog(testsupport::MissingLoader(), 1000, messages_.Fn());
    EXPECT_EQ(messages_.texts, QStringList{QStringLiteral("ＤＬＬロードに失敗しました。")});
    EXPECT_TRUE(dialog.isClosed());
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

}  // namespace
}  // namespace dialogs
