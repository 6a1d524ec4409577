// The window's settings: its key table against the program's key list, a start without a file,
// stored values applied, the file written at close, and instance files.
#include <QDir>
#include <QFile>
#include <memory>
#include <utility>

#include "settings/key_list.h"
#include "settings/key_table.h"
#include "settings/profile_file.h"
#include "settings/settings_path.h"
#include "support/form_fixture.h"

namespace {

using testsupport::FormTest;

// Texts outside ASCII need an entry here. toLatin1 cannot hold Japanese characters, so another
// such text would come out wrong without any error.
QByteArray Cp932(const char* utf8) {
    // The few non-ASCII texts these tests store, as code page 932.
    const QString text = QString::fromUtf8(utf8);
    if (text == QStringLiteral("全アダプタ合計"))
        return QByteArray("\x91\x53\x83\x41\x83\x5F\x83\x76\x83\x5E\x8D\x87\x8C\x76");
    if (text == QStringLiteral("ＭＳ Ｐゴシック"))
        return QByteArray("\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e");
    return text.toLatin1();
}

// One adapter is enough here. A test stores its file before making the window, because the
// settings are read while the window is built.
class WindowSettings : public FormTest {
  protected:
    void SetUp() override {
        script_.AddAdapter(2, "eth0", "00-A0-C9-12-34-56", "10.0.0.2/24");
        script_.SetCounters(2, 1000, 500);
    }
    // The number is that of the running instance: the first window uses 0, a second one alive
    // beside it uses 1.
    QString File(int n) const { return FolderFile(QStringLiteral("vesmo%1.ini").arg(n)); }
    // A failed ASSERT leaves only this function, not the test that called it. Opening for writing
    // empties an existing file, so each call replaces the whole content.
    void Store(int n, const QByteArray& bytes) const {
        QFile f(File(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A missing file reads as empty, so a test that expects some text fails instead of stopping.
    QByteArray Stored(int n) const {
        QFile f(File(n));
        if (!f.open(QIODevice::ReadOnly)) return {};
        return f.readAll();
    }
};

TEST_F(WindowSettings, EveryListedKeyIsBoundOnceWithItsType) {
    // Needs no window, as the table is static. Comparing with an empty list makes a failure print
    // the problems themselves.
    EXPECT_EQ(monitor::TForm1::SettingsKeys().Problems(), std::vector<std::string>{});
}

// Keys whose default is the window's state: the window's design is what the list says.
TEST_F(WindowSettings, DesignStateIsTheListedDefault) {
    auto form = MakeForm();
    const auto table = monitor::TForm1::SettingsKeys();
    // Only keys that take their default from the window's state are compared, and of these only
    // the ones for which the list names a value; a monostate means that it names none.
    for (std::size_t i = 0; i < table.keys().size(); ++i) {
        const settings::KeySpec& key = table.keys()[i];
        if (key.source != settings::DefaultSource::kCurrentState) continue;
        if (std::holds_alternative<std::monostate>(key.listed_default)) continue;
        EXPECT_EQ(table.DefaultFor(i, *form), settings::ConstantDefault(key))
            << settings::ToString(key.name);
    }
}

// What a first start looks like: both scales automatic, a tick every 5 seconds, the graph font in
// italics, and the sum as the wanted adapter, held as its menu text.
TEST_F(WindowSettings, WithoutAFileTheDefaultsStand) {
    auto form = MakeForm();
    EXPECT_EQ(form->OuterBounds(), QRect(0, 0, 200, 100));
    EXPECT_TRUE(form->menu_rcvdauto->Checked());
    EXPECT_TRUE(form->menu_sentauto->Checked());
    EXPECT_EQ(form->Timer1.Interval(), 5000u);
    EXPECT_EQ(form->GraphMode, 2);
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form->PaintBox1->font().italic());
    EXPECT_EQ(form->wanted_adapter, QStringLiteral("全アダプタ合計"));
}

// rate0 and rate1 are the chosen indexes for received and sent, and rate3 is the manual rate for
// sent, in use here because rate1=10 picks the manual item. The colour is given in hexadecimal,
// although the close writes decimals.
TEST_F(WindowSettings, StoredValuesAreApplied) {
    Store(0,
          "[vesmo]\r\nrate0=1\r\nrate3=5000\r\nrate1=10\r\ninterval=0\r\ncolor0=0x0000FF\r\n"
          "graph_mode=5\r\nadapter=00-A0-C9-12-34-56\r\n"
          "[form]\r\nTop=30\r\nLeft=40\r\nHeight=150\r\nWidth=260\r\nalways_on_top=0\r\norder=0\r\n"
          "[font]\r\nSize=12\r\nbold=1\r\n[font2]\r\nitalic=0\r\n");
    auto form = MakeForm();
    EXPECT_TRUE(form->menu_rcvd->Items(1)->Checked());
    EXPECT_EQ(form->menu_rcvd->Tag, 1);
    EXPECT_EQ(form->menu_sent->Tag, 10);
    EXPECT_EQ(form->menu_sentmanu->Tag, 5000);
    EXPECT_EQ(form->Timer1.Interval(), 1000u);
    EXPECT_EQ(form->color0, 0x0000FFu);
    EXPECT_EQ(form->GraphMode, 5);
    EXPECT_TRUE(form->menu_drop->Checked());
    // The file names the top first, but QRect takes the left first: Left=40 and Top=30 become (40,
    // 30).
    EXPECT_EQ(form->OuterBounds(), QRect(40, 30, 260, 150));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(form->menu_order1->Checked());
    EXPECT_EQ(form->Label1->font().pixelSize(), 16);
    EXPECT_TRUE(form->Label1->font().bold());
    EXPECT_FALSE(form->PaintBox1->font().italic());
    EXPECT_TRUE(form->menu_if->Items(1)->Checked());
}

// Qt's warnings while a form reads its file, such as "Pixel size <= 0".
class QtWarnings {
  public:
    // While this object lives, messages go to Record and not to the handler that was there before,
    // which the destructor puts back.
    QtWarnings() { previous_ = qInstallMessageHandler(&QtWarnings::Record); }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    // Static, because Qt takes a plain function as handler and so Record has no object to write
    // to. The list outlives the object and has to be cleared by whoever uses it.
    static QStringList& Recorded() {
        static QStringList recorded;
        return recorded;
    }

  private:
    static void Record(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtWarningMsg) Recorded() << text;
    }
    QtMessageHandler previous_ = nullptr;
};

TEST_F(WindowSettings, HugeFontSizesAreClampedAndWrittenBackClamped) {
    // 2147483647 points overflowed on the way to pixels: Qt refused the size with a warning.
    Store(0, "[font]\r\nSize=2147483647\r\n[font2]\r\nSize=600\r\n");
    // The list is shared by the whole process; entries from an earlier use would distort the
    // check.
    QtWarnings::Recorded().clear();
    std::unique_ptr<monitor::TForm1> form;
    {
        // The scope limits the recording to the start of the window and restores the old handler
        // before anything is checked.
        QtWarnings warnings;
        form = MakeForm();
    }
    EXPECT_FALSE(QtWarnings::Recorded().join('\n').contains(QStringLiteral("Pixel size")))
        << QtWarnings::Recorded().join('\n').toStdString();
    // 512 points at 96 pixels per inch.
    EXPECT_EQ(form->Label1->font().pixelSize(), 683);
    EXPECT_EQ(form->PaintBox1->font().pixelSize(), 683);
    form->close();
    const QByteArray after = Stored(0);
    EXPECT_TRUE(after.contains("[font]\r\nSize=512\r\n")) << after.toStdString();
    EXPECT_TRUE(after.contains("[font2]\r\nSize=512\r\n")) << after.toStdString();
}

// In the rate menus 9 is automatic and 10 manual, so 99 and -1 name no item; in the interval menu
// the manual item is 5, so 6 is one too many. Each bad value is replaced by its own default and
// the window still starts.
TEST_F(WindowSettings, IndexesThatNameNoItemAndNonPositiveValuesFallBack) {
    Store(0,
          "[vesmo]\r\nrate0=99\r\nrate1=-1\r\ninterval=6\r\ninterval2=0\r\ngraph_mode=7\r\nrate2=-"
          "5\r\n");
    auto form = MakeForm();
    ASSERT_FALSE(form->Terminated());
    EXPECT_EQ(form->menu_rcvd->Tag, 9);
    EXPECT_EQ(form->menu_sent->Tag, 9);
    EXPECT_EQ(form->menu_interval->Tag, 1);
    EXPECT_EQ(form->menu_intmanu->Tag, 60000);
    EXPECT_EQ(form->GraphMode, 2);
    EXPECT_EQ(form->menu_rcvdmanu->Tag, 10000000);
}

// Keys of a section already in the file join it: "scale" follows "adapter", "minimized" "order".
TEST_F(WindowSettings, CloseWritesEveryKeyInTheOrderOfTheWrites) {
    auto form = MakeForm();
    // The choice shows in two places below: as index 1 in rate0 and as 64000 in rate2. The sent
    // side keeps 9 and 10000000.
    form->menu_rcvd->Items(1)->Click();  // 64kbps
    form->close();
    // The complete file, byte for byte, so a key that is added, moved or renamed has to be changed
    // here too. Colours are decimal: 8421376 is 0x808000.
    const QByteArray expected =
        QByteArray(
            "[vesmo]\r\ndisp_graph=1\r\ndisp_digit=1\r\ngraph_mode=2\r\nrate0=1\r\nrate1=9\r\n"
            "rate2=64000\r\nrate3=10000000\r\ninterval=1\r\ninterval2=60000\r\n"
            "color0=8421376\r\ncolor1=0\r\ncolor2=65535\r\ncolor3=8421376\r\ncolor4=0\r\n"
            "color5=65535\r\nline=1\r\ngrad=0\r\nadapter=") +
        Cp932("全アダプタ合計") +
        "\r\nscale=0\r\n[form]\r\nTop=0\r\nLeft=0\r\nHeight=100\r\nWidth=200\r\nauto_width=1\r\n"
        "always_on_top=1\r\ntitle=1\r\n2line=0\r\norder=1\r\nminimized=0\r\nmono=0\r\n"
        "[font]\r\nCharset=128\r\nColor=-2147483640\r\nName=" +
        Cp932("ＭＳ Ｐゴシック") +
        "\r\nSize=9\r\nbold=0\r\nitalic=0\r\n"
        "[font2]\r\nCharset=128\r\nName=" +
        Cp932("ＭＳ Ｐゴシック") + "\r\nSize=9\r\nbold=0\r\nitalic=1\r\n";
    EXPECT_EQ(Stored(0).toStdString(), expected.toStdString());
}

// Section and key names are matched without regard to case, and lines ending in LF alone are
// accepted. A comment, an unknown key and an unknown section all survive the close.
TEST_F(WindowSettings, CloseKeepsWhatElseTheFileHolds) {
    Store(0, "; mine\n[VESMO]\nDISP_GRAPH=0\nfavourite=blue\n[other]\nx=1\n");
    auto form = MakeForm();
    EXPECT_FALSE(form->menu_disp_graph->Checked());
    form->close();
    const QByteArray after = Stored(0);
    // The value the close writes is the one read, so its line stays as it was.
    EXPECT_TRUE(after.startsWith("; mine\n[VESMO]\nDISP_GRAPH=0\nfavourite=blue\n"));
    // Searched for anywhere, because missing keys of the first section may be added ahead of it.
    EXPECT_TRUE(after.contains("\n[other]\nx=1\n"));
}

TEST_F(WindowSettings, EachInstanceWritesBackItsOwnFile) {
    Store(0, "[form]\r\nTop=10\r\n");
    Store(1, "[form]\r\nTop=20\r\n");
    // The order of creation decides the number, so this window gets file 0 and the next one file
    // 1.
    auto first = MakeForm();
    auto second = MakeForm();
    EXPECT_EQ(first->OuterBounds().y(), 10);
    EXPECT_EQ(second->OuterBounds().y(), 20);
    first->SetOuterPosition(0, 11);
    second->SetOuterPosition(0, 21);
    // The number is held from the start. If it were worked out at the close, the second window
    // could end up writing to file 0.
    first->close();  // the first started closes first
    second->close();
    EXPECT_TRUE(Stored(0).contains("Top=11\r\n"));
    EXPECT_TRUE(Stored(1).contains("Top=21\r\n"));
}

TEST_F(WindowSettings, APositionTheWindowSystemNeverReportsIsWrittenBackAsRead) {
    // Wayland tells no window where it is: what the window holds is only what it asked for.
    for (const bool reported : {true, false}) {
        // Stored again in each round, since the close of the previous one rewrote the file.
        Store(0, "[form]\r\nTop=30\r\nLeft=40\r\nHeight=150\r\nWidth=260\r\n");
        monitor::FormEnvironment env = Environment();
        // Tells the form whether the positions it holds can be believed. If not, the stored Top
        // and Left are written back in place of the ones set here.
        env.window_position_reported = reported;
        auto form = std::make_unique<monitor::TForm1>(std::move(env));
        // The arguments are left and top, so a change of position ends up as Left=300 and Top=200.
        form->SetOuterPosition(300, 200);
        form->SetOuterSize(280, 160);
        form->close();
        const QByteArray stored = Stored(0);
        EXPECT_TRUE(stored.contains(reported ? "Top=200\r\n" : "Top=30\r\n")) << reported;
        EXPECT_TRUE(stored.contains(reported ? "Left=300\r\n" : "Left=40\r\n")) << reported;
        // The size is the window's own, on Wayland too.
        EXPECT_TRUE(stored.contains("Width=280\r\n")) << stored.toStdString();
    }
}

TEST_F(WindowSettings, AdapterOnTheCommandLineWinsOverTheStoredOne) {
    // The stored address belongs to no adapter here, so using it by mistake would show. The
    // argument is kept in capitals.
    Store(0, "[vesmo]\r\nadapter=00-A0-C9-12-34-99\r\n");
    auto form = MakeForm({"00-a0-c9-12-34-56"});
    EXPECT_EQ(form->wanted_adapter, QStringLiteral("00-A0-C9-12-34-56"));
}

TEST_F(WindowSettings, FileThatCannotBeWrittenIsReportedWithItsPath) {
    auto form = MakeForm();
    // A folder where the file should be cannot be replaced.
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("vesmo0.ini")));
    // The start went well without a file; only the save meets the folder, and an ordinary close
    // reports that as a fatal message.
    form->close();
    ASSERT_EQ(fatal_messages_.size(), 1u);
    EXPECT_TRUE(fatal_messages_[0].contains(File(0))) << fatal_messages_[0].toStdString();
}

// Ending with no one at the screen: a failed save goes to standard error, never to a box.
TEST_F(WindowSettings, UnattendedEndsReportAFailedSaveWithoutABox) {
    // The two ways of ending without a user. Lambdas without captures convert to plain function
    // pointers, so both fit into one table.
    const std::vector<std::pair<const char*, void (*)(monitor::TForm1&)>> ends = {
        {"session end", [](monitor::TForm1& f) { f.CommitForSessionEnd(); }},
        {"lost display", [](monitor::TForm1& f) { f.WriteSettingsAtExit(); }},
    };
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("vesmo0.ini")));
    for (const auto& [name, end] : ends) {
        // Adds the name of the ending to every failure in this round.
        SCOPED_TRACE(name);
        // Both lists belong to the fixture and would carry the first round's message into the
        // second.
        fatal_messages_.clear();
        console_messages_.clear();
        auto form = MakeForm();
        end(*form);
        EXPECT_TRUE(fatal_messages_.empty());
        ASSERT_EQ(console_messages_.size(), 1u);
        EXPECT_EQ(console_messages_[0], QStringLiteral("設定ファイルを保存できませんでした。\n") +
                                            File(0) + QStringLiteral(": Is a directory"));
        // An attended close would report in a box, but the settings count as written after the
        // first try, even a failed one. The sum of both lists therefore stays at one.
        form->close();  // the settings were written once already
        EXPECT_EQ(console_messages_.size() + fatal_messages_.size(), 1u);
    }
}

TEST_F(WindowSettings, WriteAtExitSavesTheStateTheWindowHolds) {
    auto form = MakeForm();
    // Left is 30 and top is 20. The file has them the other way round, with Top first.
    form->SetOuterPosition(30, 20);
    form->menu_rcvd->Items(1)->Click();  // 64kbps
    form->WriteSettingsAtExit();
    const QByteArray after = Stored(0);
    // The line ends on both sides make this match the whole line, so rate0=10 would not pass.
    EXPECT_TRUE(after.contains("\r\nrate0=1\r\n")) << after.toStdString();
    EXPECT_TRUE(after.contains("\r\nTop=20\r\nLeft=30\r\n")) << after.toStdString();
    EXPECT_TRUE(console_messages_.empty());
}

TEST_F(WindowSettings, FileBeyondTheLimitIsNotReadAndNotOverwritten) {
    // The padding alone has the size of the limit, so the lines before it push the file over.
    // Top=40 is there to show that not even the beginning is used.
    const QByteArray huge = QByteArray("[form]\r\nTop=40\r\n") +
                            QByteArray(static_cast<qsizetype>(settings::kLargestProfileBytes), ';');
    Store(0, huge);
    auto form = MakeForm();
    EXPECT_EQ(form->OuterBounds().y(), 0);  // the defaults
    const QStringList messages = OpenMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("設定ファイルを読み込めませんでした。")));
    EXPECT_TRUE(messages[0].contains(File(0) + QStringLiteral(": ファイルが大きすぎます")))
        << messages[0].toStdString();
    CloseMessages();
    form->close();
    // Saving now would replace the user's content with defaults, because the file was never read.
    // So the close leaves it alone and reports why.
    EXPECT_EQ(Stored(0), huge);
    ASSERT_EQ(fatal_messages_.size(), 1u);
    EXPECT_TRUE(fatal_messages_[0].contains(QStringLiteral("大きすぎます")));
}

TEST_F(WindowSettings, ReadOnlyFileIsReadButNotReplacedAndTheCloseSaysWhy) {
    Store(0, "[form]\r\nTop=40\r\n");
    // On POSIX systems a file's own mode does not stop its replacement in a writable folder, so
    // the save has to respect the mode itself.
    QFile::setPermissions(File(0), QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    auto form = MakeForm();
    EXPECT_EQ(form->OuterBounds().y(), 40);
    // Gives the close a changed value, so an unchanged file means that the save was held back and
    // not that there was nothing to write.
    form->SetOuterPosition(0, 41);
    form->close();
    EXPECT_EQ(Stored(0), QByteArray("[form]\r\nTop=40\r\n"));
    ASSERT_EQ(fatal_messages_.size(), 1u);
    EXPECT_EQ(fatal_messages_[0], QStringLiteral("設定ファイルを保存できませんでした。\n") +
                                      File(0) + QStringLiteral(": 読み取り専用のファイルです"));
}

TEST_F(WindowSettings, WithoutAnInstanceNumberItSaysSoAndWritesNothing) {
    // The counter's folder is a link: no number can be held there.
    ASSERT_TRUE(QDir(Folder()).mkdir(QStringLiteral("real-run")));
    // The link leads to a real folder, so it is refused for being a link and not for pointing
    // nowhere.
    ASSERT_TRUE(
        QFile::link(FolderFile(QStringLiteral("real-run")), FolderFile(QStringLiteral("run"))));
    Store(0, "[form]\r\nTop=40\r\n");
    auto form = MakeForm();
    EXPECT_EQ(form->OuterBounds().y(), 40);  // the file is still read
    const QStringList messages = OpenMessages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral(
        "実行中のインスタンスの番号を管理できないため、終了時に設定を保存しません。")))
        << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(FolderFile(QStringLiteral("run"))));
    CloseMessages();
    form->SetOuterPosition(0, 41);
    form->close();
    EXPECT_EQ(Stored(0), QByteArray("[form]\r\nTop=40\r\n"));
    // The user was told at the start that nothing would be saved, so the close does not report it
    // a second time.
    EXPECT_TRUE(fatal_messages_.empty());
}

}  // namespace
