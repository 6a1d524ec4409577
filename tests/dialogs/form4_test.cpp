#include "dialogs/form4.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "support/address_bytes.h"
#include "support/dialog_fixture.h"
#include "support/qt_path.h"

namespace dialogs {
namespace {

using testsupport::Bytes;
using testsupport::Port;
using testsupport::QtPath;
using testsupport::ScriptedLoader;

iphlp::MIB_TCPROW Row(iphlp::DWORD state, iphlp::DWORD local, unsigned local_port,
                      iphlp::DWORD remote, unsigned remote_port) {
    return {state, local, Port(local_port), remote, Port(remote_port)};
}

const iphlp::DWORD kLocal = Bytes(192, 168, 1, 10);
const iphlp::DWORD kWeb = Bytes(93, 184, 216, 34);
const iphlp::DWORD kPeer = Bytes(10, 0, 0, 7);

std::vector<iphlp::MIB_TCPROW> SampleTable() {
    iphlp::MIB_TCPROW listening = Row(iphlp::MIB_TCP_STATE_LISTEN, 0, 22, 0, 0);
    listening.dwRemotePort = Port(4660);  // a listening entry's remote port field is ignored
    return {
        listening,
        Row(iphlp::MIB_TCP_STATE_ESTAB, kLocal, 51000, kWeb, 443),
        Row(iphlp::MIB_TCP_STATE_FIN_WAIT1, kLocal, 51001, kPeer, 80),
        Row(iphlp::MIB_TCP_STATE_FIN_WAIT2, kLocal, 51002, kPeer, 80),
        Row(iphlp::MIB_TCP_STATE_CLOSING, kLocal, 51003, kWeb, 80),
        Row(13, kLocal, 51004, kWeb, 80),
    };
}

QStringList RowTexts(const TForm4& form, int row) {
    QStringList cells;
    for (int column = 0; column < ConnectionListModel::kColumnCount; ++column)
        cells.push_back(form.Rows().CellText(row, column));
    return cells;
}

// A resolver with fixed answers that counts how often each address was asked.
struct NameTable {
    std::map<iphlp::DWORD, std::string> names;
    std::mutex lock;
    std::map<iphlp::DWORD, int> asked;

    ReverseResolver Resolver() {
        return [this](iphlp::DWORD address) -> std::optional<std::string> {
            std::lock_guard guard(lock);
            ++asked[address];
            const auto found = names.find(address);
            if (found == names.end()) return std::nullopt;
            return found->second;
        };
    }
};

bool WaitUntilFilled(const TForm4& form, int timeout_ms = 5000) {
    return QTest::qWaitFor([&] { return !form.IsLookingUp(); }, timeout_ms);
}

void SelectRow(TForm4& form, int row) {
    form.ListView1->selectionModel()->select(
        form.Rows().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

class Form4Test : public testsupport::DialogTest {
  protected:
    NameTable names;
};

TEST_F(Form4Test, RowsShowEveryEntryInTableOrder) {
    script.SetTcpTable(SampleTable());
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());

    EXPECT_TRUE(messages.texts.isEmpty());
    ASSERT_EQ(form.Rows().rowCount(), 6);
    EXPECT_EQ(RowTexts(form, 0), (QStringList{"0.0.0.0", "0", "0.0.0.0", "22", "LISTEN"}));
    EXPECT_EQ(RowTexts(form, 1),
              (QStringList{"93.184.216.34", "443", "192.168.1.10", "51000", "ESTABLISHED"}));
    EXPECT_EQ(form.Rows().CellText(2, 4), "FIN_WAIT");
    EXPECT_EQ(form.Rows().CellText(3, 4), "FIN_WAIT");
    EXPECT_EQ(form.Rows().CellText(4, 4), "CLOSEING");
    EXPECT_EQ(form.Rows().CellText(5, 4), "");  // a state outside the table leaves the cell empty
    EXPECT_EQ(form.Rows().CellText(2, 1), "80");
    EXPECT_TRUE(names.asked.empty());  // numbers are the starting form: no lookups
    EXPECT_TRUE(form.Button1->isEnabled());
}

TEST_F(Form4Test, EmptyTableGivesAnEmptyList) {
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(form.Rows().rowCount(), 0);
}

TEST_F(Form4Test, FailedRefreshKeepsTheRowsAndTheTableTheyCameFrom) {
    script.SetTcpTable(SampleTable());
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    const QStringList before = RowTexts(form, 5);

    script.SetTcpTable({Row(iphlp::MIB_TCP_STATE_ESTAB, kLocal, 1, kPeer, 2)});
    script.SetTcpTableResult(iphlp::ERROR_GEN_FAILURE);
    form.Button1->click();

    EXPECT_EQ(messages.texts, QStringList{"接続情報取得時にエラーが発生しました。"});
    EXPECT_EQ(form.Rows().rowCount(), 6);
    EXPECT_EQ(form.Rows().CellText(1, 0), "93.184.216.34");
    EXPECT_EQ(RowTexts(form, 5), before);
    EXPECT_TRUE(form.Button1->isEnabled());

    script.SetTcpTableResult(iphlp::NO_ERROR);
    form.Button1->click();
    EXPECT_EQ(form.Rows().rowCount(), 1);
    EXPECT_EQ(form.Rows().CellText(0, 0), "10.0.0.7");
}

TEST_F(Form4Test, NamesApplyFromTheNextRefreshEachAddressLookedUpOnce) {
    script.SetTcpTable(SampleTable());
    names.names = {{kWeb, "example.org"}, {kLocal, "vesmo.local"}};
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());

    form.RadioButton2->click();
    EXPECT_EQ(form.Rows().CellText(1, 0), "93.184.216.34");  // nothing until the refresh
    EXPECT_TRUE(names.asked.empty());

    form.Button1->click();
    ASSERT_TRUE(WaitUntilFilled(form));
    EXPECT_EQ(form.Rows().CellText(1, 0), "example.org");
    EXPECT_EQ(form.Rows().CellText(1, 2), "vesmo.local");
    EXPECT_EQ(form.Rows().CellText(2, 0), "10.0.0.7");  // no name: dotted
    EXPECT_EQ(form.Rows().CellText(0, 0), "0.0.0.0");
    const std::map<iphlp::DWORD, int> once = {{0, 1}, {kLocal, 1}, {kWeb, 1}, {kPeer, 1}};
    EXPECT_EQ(names.asked, once);
    EXPECT_TRUE(form.Button1->isEnabled());

    form.Button1->click();  // a new refresh asks again
    ASSERT_TRUE(WaitUntilFilled(form));
    EXPECT_EQ(names.asked[kWeb], 2);
}

TEST_F(Form4Test, HostNamesAreShownAsPlainText) {
    script.SetTcpTable({Row(iphlp::MIB_TCP_STATE_ESTAB, kLocal, 1, kWeb, 2)});
    names.names = {{kWeb, "<b>x</b>"}};
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    form.RadioButton2->setChecked(true);
    form.Button1->click();
    ASSERT_TRUE(WaitUntilFilled(form));
    EXPECT_EQ(form.Rows().data(form.Rows().index(0, 0)).toString(), "<b>x</b>");
}

TEST_F(Form4Test, NamesThatWouldReverseThemselvesAreShownInTheirOwnOrder) {
    script.SetTcpTable({Row(iphlp::MIB_TCP_STATE_ESTAB, kLocal, 1, kWeb, 2)});
    names.names = {{kWeb,
                    "\u202E"
                    "evil.txt"
                    "\u202C"
                    ".exe"},
                   {kLocal, "bücher.example"}};
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    form.RadioButton2->setChecked(true);
    form.Button1->click();
    ASSERT_TRUE(WaitUntilFilled(form));
    EXPECT_EQ(form.Rows().CellText(0, ConnectionListModel::kRemoteAddress),
              "<U+202E>evil.txt<U+202C>.exe");
    EXPECT_EQ(form.Rows().CellText(0, ConnectionListModel::kLocalAddress),
              QString::fromUtf8("bücher.example"));
}

TEST_F(Form4Test, ListIsFilledOnlyWhenEveryAnswerIsIn) {
    script.SetTcpTable({Row(iphlp::MIB_TCP_STATE_ESTAB, kLocal, 1, kWeb, 2)});
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    auto answered = std::make_shared<std::atomic<int>>(0);
    ReverseResolver resolver = [gate,
                                answered](iphlp::DWORD address) -> std::optional<std::string> {
        if (address == kPeer) gate.wait();
        ++*answered;
        return "host" + std::to_string(address & 255);
    };
    TForm4 form(ScriptedLoader(), messages.Fn(), resolver);
    const QStringList before = RowTexts(form, 0);

    script.SetTcpTable({Row(iphlp::MIB_TCP_STATE_ESTAB, kLocal, 1, kWeb, 2),
                        Row(iphlp::MIB_TCP_STATE_ESTAB, kLocal, 3, kPeer, 4)});
    form.RadioButton2->setChecked(true);
    form.Button1->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered->load() == 2; }, 5000));  // all but kPeer
    QTest::qWait(50);
    EXPECT_TRUE(form.IsLookingUp());
    EXPECT_EQ(form.Rows().rowCount(), 1);
    EXPECT_EQ(RowTexts(form, 0), before);
    EXPECT_FALSE(form.Button1->isEnabled());
    EXPECT_FALSE(form.Button3->isEnabled());
    EXPECT_FALSE(form.ListView1->isEnabled());
    EXPECT_TRUE(form.Button2->isEnabled());  // closing stays possible

    release.set_value();
    ASSERT_TRUE(WaitUntilFilled(form));
    EXPECT_EQ(form.Rows().rowCount(), 2);
    EXPECT_EQ(form.Rows().CellText(1, 0), "host10");
    EXPECT_TRUE(form.Button1->isEnabled());
    EXPECT_TRUE(form.ListView1->isEnabled());
}

TEST_F(Form4Test, LookupsRunInParallel) {
    std::vector<iphlp::MIB_TCPROW> rows;
    for (unsigned i = 1; i <= 50; ++i)
        rows.push_back(Row(iphlp::MIB_TCP_STATE_ESTAB, kLocal, 1000 + i, Bytes(10, 1, 0, i), 80));
    script.SetTcpTable(rows);
    auto calls = std::make_shared<std::atomic<int>>(0);
    ReverseResolver slow = [calls](iphlp::DWORD) -> std::optional<std::string> {
        ++*calls;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return std::nullopt;
    };
    TForm4 form(ScriptedLoader(), messages.Fn(), slow);
    form.RadioButton2->setChecked(true);

    QElapsedTimer timer;
    timer.start();
    form.Button1->click();
    ASSERT_TRUE(WaitUntilFilled(form, 20000));
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(calls->load(), 51);  // 50 remote addresses and the one local address
    // One after the other they would take 51 x 200 ms; at once, about one answer's time.
    EXPECT_LT(elapsed, 3000);
    EXPECT_EQ(form.Rows().rowCount(), 50);
}

TEST_F(Form4Test, ClosingWhileLookupsRunIsSafe) {
    script.SetTcpTable({Row(iphlp::MIB_TCP_STATE_ESTAB, kLocal, 1, kWeb, 2),
                        Row(iphlp::MIB_TCP_STATE_ESTAB, kLocal, 3, kPeer, 4)});
    auto started = std::make_shared<std::atomic<int>>(0);
    auto finished = std::make_shared<std::atomic<int>>(0);
    ReverseResolver slow = [started, finished](iphlp::DWORD) -> std::optional<std::string> {
        ++*started;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ++*finished;
        return "late.example";
    };
    auto form = std::make_unique<TForm4>(ScriptedLoader(), messages.Fn(), slow);
    form->show();
    form->RadioButton2->setChecked(true);
    form->Button1->click();
    ASSERT_TRUE(form->IsLookingUp());
    ASSERT_TRUE(QTest::qWaitFor([&] { return started->load() > 0; }, 5000));
    form->Button2->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->IsLookingUp());
    form.reset();
    EXPECT_LT(finished->load(), started->load());  // answers were still outstanding
    // The workers finish after the dialog is gone; any late delivery would run in this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished->load() == started->load(); }, 5000));
    QTest::qWait(50);
    EXPECT_TRUE(messages.texts.isEmpty());
}

// Scripts in a folder of the test's own, started through a fake terminal that a PATH of the
// test's own finds first: it writes how it was called to terminal.args and runs the rest of its
// command line as x-terminal-emulator -e does.
class Form4ScriptTest : public Form4Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        ASSERT_FALSE(bin_.path().empty());
        saved_ = QDir::currentPath();
        saved_path_ = qgetenv("PATH");
        QDir::setCurrent(QtPath(folder_));
        WriteExecutable(QtPath(bin_, "x-terminal-emulator"),
                        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/terminal.args.tmp\"\n"
                        "mv \"${0%/*}/terminal.args.tmp\" \"${0%/*}/terminal.args\"\n"
                        "[ \"$1\" = -e ] && shift\nexec \"$@\"\n");
        UsePath(QtPath(bin_) + ":" + QString::fromLocal8Bit(saved_path_));
    }
    void TearDown() override {
        QDir::setCurrent(saved_);
        qputenv("PATH", saved_path_);
    }

    static void UsePath(const QString& path) { qputenv("PATH", path.toLocal8Bit()); }
    static void WriteExecutable(const QString& path, const char* text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Writes its argument count and arguments, one a line, to <name>.args.
    static constexpr const char* kRecordArguments =
        "printf '%s\\n' \"$#\" \"$@\" > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n";
    void WriteScript(const QString& name) {
        WriteExecutable(QtPath(folder_, name),
                        (std::string("#!/bin/sh\n") + kRecordArguments).c_str());
    }
    static QString WaitForFile(const QString& path) {
        if (!QTest::qWaitFor([&] { return QFile::exists(path); }, 5000)) return "(not started)";
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return "(unreadable)";
        return QString::fromUtf8(file.readAll());
    }
    QString Arguments(const QString& name) { return WaitForFile(QtPath(folder_, name + ".args")); }
    QString TerminalArguments() { return WaitForFile(QtPath(bin_, "terminal.args")); }

    testsupport::TempDir folder_;
    testsupport::TempDir bin_;
    QString saved_;
    QByteArray saved_path_;
};

TEST_F(Form4ScriptTest, TestAndRouteStartTheirScriptWithTheDottedRemoteAddress) {
    WriteScript("ping.bat");
    WriteScript("tracert.bat");
    script.SetTcpTable(SampleTable());
    names.names = {{kWeb, "example.org"}};
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    form.RadioButton2->setChecked(true);
    form.Button1->click();
    ASSERT_TRUE(WaitUntilFilled(form));
    ASSERT_EQ(form.Rows().CellText(1, 0), "example.org");

    SelectRow(form, 1);
    form.Button3->click();
    EXPECT_EQ(Arguments("ping.bat"), "1\n93.184.216.34\n");
    SelectRow(form, 2);
    form.Button4->click();
    EXPECT_EQ(Arguments("tracert.bat"), "1\n10.0.0.7\n");
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(Form4ScriptTest, ListeningRowShowsTheWaitingMessageAndStartsNothing) {
    WriteScript("ping.bat");
    script.SetTcpTable(SampleTable());
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());

    form.Button3->click();  // no row selected: nothing at all
    EXPECT_TRUE(messages.texts.isEmpty());

    SelectRow(form, 0);
    form.Button3->click();
    form.Button4->click();
    const QString waiting = QStringLiteral("接続待ち状態です。\n（接続先はありません）");
    EXPECT_EQ(messages.texts, (QStringList{waiting, waiting}));
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(QtPath(folder_, "ping.bat.args")));
}

TEST_F(Form4ScriptTest, TheTerminalGetsTheScriptAndTheAddressAsSeparateWords) {
    WriteScript("ping.bat");
    script.SetTcpTable(SampleTable());
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    SelectRow(form, 1);
    form.Button3->click();
    EXPECT_EQ(TerminalArguments().toStdString(),
              ("-e\n" + QtPath(folder_, "ping.bat") + "\n93.184.216.34\n").toStdString());
    EXPECT_EQ(Arguments("ping.bat"), "1\n93.184.216.34\n");
}

TEST_F(Form4ScriptTest, ScriptWithoutInterpreterLineRunsThroughTheShell) {
    WriteExecutable(QtPath(folder_, "tracert.bat"), kRecordArguments);
    script.SetTcpTable(SampleTable());
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    SelectRow(form, 2);
    form.Button4->click();
    EXPECT_EQ(Arguments("tracert.bat"), "1\n10.0.0.7\n");
    EXPECT_EQ(TerminalArguments(),
              "-e\n/bin/sh\n" + QtPath(folder_, "tracert.bat") + "\n10.0.0.7\n");
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(Form4ScriptTest, MissingOrUnrunnableScriptIsReported) {
    QFile plain(QtPath(folder_, "tracert.bat"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("ping -c 4 \"$1\"\n");
    plain.close();
    plain.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    script.SetTcpTable(SampleTable());
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    SelectRow(form, 1);
    form.Button3->click();
    form.Button4->click();
    EXPECT_EQ(messages.texts,
              (QStringList{QStringLiteral("ping.bat が現在のフォルダにありません。"),
                           QStringLiteral("tracert.bat を実行できません。\n"
                                          "（実行が許可されたファイルではありません）")}));
    EXPECT_FALSE(QFile::exists(QtPath(bin_, "terminal.args")));
}

// Another user could have put a script of their own in a folder anyone may write.
TEST_F(Form4ScriptTest, ScriptInAFolderOthersMayWriteIsNotStarted) {
    WriteScript("ping.bat");
    ASSERT_EQ(::chmod(folder_.path().c_str(), 0777), 0);
    script.SetTcpTable(SampleTable());
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    SelectRow(form, 1);
    form.Button3->click();
    EXPECT_EQ(
        messages.texts,
        (QStringList{QStringLiteral("ping.bat を実行しません。\n"
                                    "（ほかのユーザーが書き換えられるファイルかフォルダです）")}));
    EXPECT_FALSE(QFile::exists(QtPath(bin_, "terminal.args")));
}

TEST_F(Form4ScriptTest, NoTerminalOrATerminalThatCannotStartIsReported) {
    WriteScript("ping.bat");
    script.SetTcpTable(SampleTable());
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    SelectRow(form, 1);

    const testsupport::TempDir empty;
    UsePath(QtPath(empty));
    form.Button3->click();
    WriteExecutable(QtPath(bin_, "x-terminal-emulator"), "#!/nonexistent/interpreter\n");
    UsePath(QtPath(bin_));
    form.Button3->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.texts.size() == 2; }, 10000));
    EXPECT_EQ(messages.texts,
              (QStringList{QStringLiteral("ping.bat を表示する端末が見つかりません。\n"
                                          "（x-terminal-emulator などの端末が必要です）"),
                           QStringLiteral("ping.bat を起動できませんでした。\n"
                                          "（端末 x-terminal-emulator はすぐに終了しました）")}));
    EXPECT_FALSE(QFile::exists(QtPath(folder_, "ping.bat.args")));
}

// The desktop's terminal cannot open a window here (a Wayland-only one in an X11 session ends at
// once with a failure): the next installed terminal runs the script, and nothing is said.
TEST_F(Form4ScriptTest, ATerminalThatEndsAtOnceGivesWayToTheNextInstalledOne) {
    WriteScript("ping.bat");
    WriteExecutable(QtPath(bin_, "x-terminal-emulator"),
                    "#!/bin/sh\necho 'no Wayland display' >&2\nexit 1\n");
    WriteExecutable(QtPath(bin_, "xterm"),
                    "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"${0%/*}/xterm.args.tmp\"\n"
                    "mv \"${0%/*}/xterm.args.tmp\" \"${0%/*}/xterm.args\"\n"
                    "[ \"$1\" = -e ] && shift\nexec \"$@\"\n");
    // Only the test's terminals: none of the machine's own.
    ASSERT_TRUE(QFile::link(QStringLiteral("/bin/mv"), QtPath(bin_, "mv")));
    UsePath(QtPath(bin_));
    script.SetTcpTable(SampleTable());
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    SelectRow(form, 1);
    form.Button3->click();
    EXPECT_EQ(WaitForFile(QtPath(bin_, "xterm.args")).toStdString(),
              ("-e\n" + QtPath(folder_, "ping.bat") + "\n93.184.216.34\n").toStdString());
    EXPECT_EQ(Arguments("ping.bat"), "1\n93.184.216.34\n");
    QTest::qWait(2000);  // past the time a failing terminal has to end: no message comes
    EXPECT_TRUE(messages.texts.isEmpty());
}

TEST_F(Form4ScriptTest, WhenEveryTerminalEndsAtOnceTheMessageNamesThem) {
    WriteScript("ping.bat");
    WriteExecutable(QtPath(bin_, "x-terminal-emulator"), "#!/bin/sh\nexit 1\n");
    WriteExecutable(QtPath(bin_, "xterm"), "#!/bin/sh\nexit 2\n");
    UsePath(QtPath(bin_));
    script.SetTcpTable(SampleTable());
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    SelectRow(form, 1);
    form.Button3->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.texts.isEmpty(); }, 10000));
    EXPECT_EQ(messages.texts,
              QStringList{QStringLiteral("ping.bat を起動できませんでした。\n"
                                         "（端末 x-terminal-emulator、xterm はすぐに終了しました）")});
    EXPECT_FALSE(QFile::exists(QtPath(folder_, "ping.bat.args")));
}

TEST_F(Form4Test, DesignAndAnchorsFollowTheWindowSize) {
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    EXPECT_EQ(form.windowTitle(), "接続状況");
    EXPECT_EQ(form.parentWidget(), nullptr);
    EXPECT_TRUE(form.RadioButton1->isChecked());
    EXPECT_FALSE(form.RadioButton2->isChecked());
    EXPECT_EQ(form.Button3->text(), "テスト(&P)");
    EXPECT_EQ(form.Button4->text(), "経路表示(&T)");
    EXPECT_EQ(form.Button1->text(), "最新情報に更新(&R)");
    EXPECT_EQ(form.Rows().headerData(0, Qt::Horizontal).toString(), "Remote IP");
    EXPECT_EQ(form.Rows().headerData(3, Qt::Horizontal).toString(), "Port");
    EXPECT_EQ(form.Rows().headerData(4, Qt::Horizontal).toString(), "Status");
    EXPECT_EQ(form.ListView1->horizontalHeader()->sectionSize(0), 120);
    // The port columns: 50 as designed, or as wide as a five-digit port needs in the face at hand.
    EXPECT_GE(form.ListView1->horizontalHeader()->sectionSize(1), 50);
    EXPECT_EQ(form.ListView1->horizontalHeader()->sectionSize(3),
              form.ListView1->horizontalHeader()->sectionSize(1));
    EXPECT_EQ(form.ListView1->horizontalHeader()->sectionSize(4), 120);
    EXPECT_EQ(form.ListView1->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(form.ListView1->selectionBehavior(), QAbstractItemView::SelectRows);

    form.show();
    EXPECT_EQ(form.ListView1->geometry(), QRect(0, 0, 482, 273));
    EXPECT_EQ(form.Button2->geometry(), QRect(392, 312, 75, 25));
    EXPECT_EQ(form.RadioButton2->geometry(), QRect(104, 324, 129, 17));
    form.resize(600, 400);
    QTest::qWait(10);
    EXPECT_EQ(form.ListView1->geometry(), QRect(0, 0, 600, 329));
    EXPECT_EQ(form.Button2->geometry(), QRect(510, 368, 75, 25));
    EXPECT_EQ(form.Button3->geometry(), QRect(420, 336, 75, 25));
    EXPECT_EQ(form.RadioButton1->geometry(), QRect(222, 363, 129, 17));
}

}  // namespace
}  // namespace dialogs

namespace dialogs {
namespace {

iphlp::IN6_ADDR Addr6(const char* text) {
    iphlp::IN6_ADDR a{};
    inet_pton(AF_INET6, text, a.Byte);
    return a;
}

iphlp::MIB_TCP6ROW Row6(iphlp::DWORD state, const char* local, unsigned local_port,
                        const char* remote, unsigned remote_port, iphlp::DWORD scope = 0) {
    iphlp::MIB_TCP6ROW row{};
    row.State = state;
    row.LocalAddr = Addr6(local);
    row.dwLocalScopeId = scope;
    row.dwLocalPort = Port(local_port);
    row.RemoteAddr = Addr6(remote);
    row.dwRemoteScopeId = scope;
    row.dwRemotePort = Port(remote_port);
    return row;
}

std::vector<iphlp::MIB_TCP6ROW> SampleTable6() {
    iphlp::MIB_TCP6ROW listening = Row6(iphlp::MIB_TCP_STATE_LISTEN, "::", 22, "::", 0);
    listening.dwRemotePort = Port(4660);
    return {listening, Row6(iphlp::MIB_TCP_STATE_ESTAB, "fd00::10", 51000, "2001:db8::80", 443),
            Row6(iphlp::MIB_TCP_STATE_TIME_WAIT, "fe80::1", 51001, "fe80::2", 22, 3)};
}

// IPv6 names with fixed answers, counting the questions.
struct NameTable6 {
    std::map<std::string, std::string> names;  // by the address's short form
    std::mutex lock;
    std::map<std::string, int> asked;

    ReverseResolver6 Resolver() {
        return [this](const iphlp::IN6_ADDR& address) -> std::optional<std::string> {
            char text[INET6_ADDRSTRLEN];
            inet_ntop(AF_INET6, address.Byte, text, sizeof text);
            std::lock_guard guard(lock);
            ++asked[text];
            const auto found = names.find(text);
            if (found == names.end()) return std::nullopt;
            return found->second;
        };
    }
};

TEST_F(Form4Test, Ipv6RowsFollowTheIpv4OnesWithTheSameColumns) {
    script.SetTcpTable(SampleTable());
    script.SetTcp6Table(SampleTable6());
    NameTable6 names6;
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver(), names6.Resolver());
    EXPECT_TRUE(messages.texts.isEmpty());
    ASSERT_EQ(form.Rows().rowCount(), 9);
    EXPECT_EQ(RowTexts(form, 5)[0], "93.184.216.34");  // the IPv4 rows first, as before
    EXPECT_EQ(RowTexts(form, 6), (QStringList{"::", "0", "::", "22", "LISTEN"}));
    EXPECT_EQ(RowTexts(form, 7),
              (QStringList{"2001:db8::80", "443", "fd00::10", "51000", "ESTABLISHED"}));
    EXPECT_EQ(RowTexts(form, 8),
              (QStringList{"fe80::2%3", "22", "fe80::1%3", "51001", "TIME_WAIT"}));
    EXPECT_TRUE(names6.asked.empty());
}

TEST_F(Form4Test, Ipv6AddressesGetTheirNamesEachLookedUpOnce) {
    script.SetTcpTable(SampleTable());
    script.SetTcp6Table(SampleTable6());
    names.names = {{kWeb, "example.org"}};
    NameTable6 names6;
    names6.names = {{"2001:db8::80", "v6.example.org"}, {"fd00::10", "\u202Eevil.lan"}};
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver(), names6.Resolver());
    form.RadioButton2->click();
    form.Button1->click();
    ASSERT_TRUE(WaitUntilFilled(form));
    EXPECT_EQ(form.Rows().CellText(1, 0), "example.org");
    EXPECT_EQ(form.Rows().CellText(7, 0), "v6.example.org");
    EXPECT_EQ(form.Rows().CellText(7, 2), "<U+202E>evil.lan");  // read as it is stored
    EXPECT_EQ(form.Rows().CellText(8, 0), "fe80::2%3");         // no name: numeric, with its scope
    const std::map<std::string, int> once = {
        {"::", 1}, {"2001:db8::80", 1}, {"fd00::10", 1}, {"fe80::1", 1}, {"fe80::2", 1}};
    EXPECT_EQ(names6.asked, once);
}

TEST_F(Form4Test, AFailedIpv6ReadingFailsTheRefreshAndNoIpv6TableIsNoError) {
    script.SetTcpTable(SampleTable());
    script.SetTcp6Table(SampleTable6());
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver());
    ASSERT_EQ(form.Rows().rowCount(), 9);
    script.SetTcp6TableResult(iphlp::ERROR_GEN_FAILURE);
    form.Button1->click();
    EXPECT_EQ(messages.texts, QStringList{"接続情報取得時にエラーが発生しました。"});
    EXPECT_EQ(form.Rows().rowCount(), 9);  // the list and its tables stay
    // A system without IPv6: the IPv4 rows alone, no message.
    script.SetTcp6TableResult(iphlp::ERROR_NOT_SUPPORTED);
    form.Button1->click();
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(form.Rows().rowCount(), 6);
}

TEST_F(Form4ScriptTest, ScriptsGetTheNumericIpv6RemoteAddress) {
    WriteScript("ping.bat");
    WriteScript("tracert.bat");
    script.SetTcpTable(SampleTable());
    script.SetTcp6Table(SampleTable6());
    NameTable6 names6;
    names6.names = {{"2001:db8::80", "v6.example.org"}};
    TForm4 form(ScriptedLoader(), messages.Fn(), names.Resolver(), names6.Resolver());
    form.RadioButton2->setChecked(true);
    form.Button1->click();
    ASSERT_TRUE(WaitUntilFilled(form));
    SelectRow(form, 7);
    form.Button3->click();
    EXPECT_EQ(Arguments("ping.bat"), "1\n2001:db8::80\n");
    SelectRow(form, 8);
    form.Button4->click();
    EXPECT_EQ(Arguments("tracert.bat"), "1\nfe80::2%3\n");
    SelectRow(form, 6);  // listening on [::]: no remote end
    form.Button3->click();
    EXPECT_EQ(messages.texts, QStringList{"接続待ち状態です。\n（接続先はありません）"});
}

}  // namespace
}  // namespace dialogs
