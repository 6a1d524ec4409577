/*
 * Feeds scripted network counters to the window and calls its timer handler by hand, so that no
 * test waits for a real tick. Adapters and counters are scripted before the window is made,
 * because building it reads the adapter list and takes the first readings as a baseline. Each tick
 * then turns the growth of the byte counters into bits per second, stores it in the rate history
 * and refreshes the label, the hint and the tray tip. Messages stay open and are collected until a
 * test closes them. Other tests cover failed starts, adapters that come, go or change index, and
 * the choice of interface.
 */
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QTest>
#include <QToolTip>
#include <algorithm>

#include "support/form_fixture.h"

namespace {

using testsupport::FormTest;

// Two adapters are in place before each test makes its window. eth1 starts at zero and stays idle
// unless a test says otherwise, so the sum normally moves with eth0 alone.
class SamplingWindow : public FormTest {
  protected:
    void SetUp() override {
        script_.AddAdapter(2, "eth0", "00-A0-C9-12-34-56", "10.0.0.2/24");
        script_.AddAdapter(3, "eth1", "00-A0-C9-12-34-57", "10.0.1.2/24");
        // The arguments after the index are the received and then the sent bytes, as running
        // totals.
        script_.SetCounters(2, 1000, 500);
        script_.SetCounters(3, 0, 0);
    }
};

TEST_F(SamplingWindow, OneTickShowsRateTextAndTotals) {
    auto form = MakeForm();
    ASSERT_FALSE(form->Terminated());
    // With an interval of one second a rate is simply the byte growth times eight. The tests that
    // do not move the clock get the interval as the time passed.
    form->Timer1.SetInterval(1000);
    // Rates need two readings, so a placeholder stands until the first tick.
    EXPECT_EQ(form->Label1->Caption(), "--.- bps / --.- bps ");
    script_.SetCounters(2, 1000 + 1250, 500);
    form->Timer1Timer();
    // The first sample goes into slot 1, not slot 0.
    EXPECT_EQ(form->RateHistory.history_pos, 1);
    // 1250 more bytes in one second are 1250 * 8 = 10000 bits per second.
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[1], 10000.0);
    // The label puts the sent rate first, while the hint and the tray tip begin with the received
    // total.
    EXPECT_EQ(form->Label1->Caption(), "0.00 bps / 10.0 kbps ");
    // Totals are the counters themselves, including the 1000 bytes from before the start: 1000 +
    // 1250 gives 2.25 kByte, with 1000 bytes to the kByte.
    EXPECT_EQ(form->Hint, "全データ量\n受信： 2.25 kByte\n送信： 500 Byte");
    EXPECT_EQ(form->tray_tip, "全データ量／受信：2.25 kByte／送信：500 Byte");
    // The automatic scale follows the largest sample.
    EXPECT_EQ(form->menu_rcvdauto->Tag, 50000);
    EXPECT_EQ(form->menu_sentauto->Tag, 100);
}

// Counts the events of one type that reach an object.
class EventCount : public QObject {
  public:
    // Qt drops an event filter when the filter object is destroyed, so a counter may go before the
    // object it watches.
    EventCount(QObject* watched, QEvent::Type type) : type_(type) {
        watched->installEventFilter(this);
    }
    // Public so that a test can set it back to zero between two phases.
    int count = 0;

  protected:
    // Counts before the watched object handles the event. Returning false lets the event go on;
    // true would swallow it, and the label or graph would no longer paint.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        return false;
    }

  private:
    QEvent::Type type_;
};

// The hint is shown from the form's Hint when Qt asks for it (over the graph too), never handed
// over per tick; a hint that is shown follows the totals, and the tray tip is given once per
// change.
TEST_F(SamplingWindow, TheHintIsShownWhenAskedAndFollowsTheTotals) {
    auto form = MakeForm();
    form->show();
    form->Timer1.SetInterval(1000);
    // Qt sends ToolTipChange to a widget whenever setToolTip is called on it, so a count of zero
    // proves that no text was handed over.
    EventCount handed_over(form.get(), QEvent::ToolTipChange);
    script_.SetCounters(2, 2250, 500);
    form->Timer1Timer();
    const QString first = "全データ量\n受信： 2.25 kByte\n送信： 500 Byte";
    EXPECT_EQ(form->Hint, first);
    EXPECT_TRUE(form->toolTip().isEmpty());

    const QPoint at(5, 5);
    // This is the event Qt sends when the pointer rests on a widget. It goes to the graph, yet the
    // text that appears is the form's Hint.
    QHelpEvent ask(QEvent::ToolTip, at, form->PaintBox1->mapToGlobal(at));
    QApplication::sendEvent(form->PaintBox1, &ask);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), first);

    form->Timer1Timer();  // no traffic: the totals and so both tips stay as they were
    EXPECT_EQ(QToolTip::text(), first);
    EXPECT_EQ(form->tray_tip, "全データ量／受信：2.25 kByte／送信：500 Byte");
    script_.SetCounters(2, 4250, 500);
    // No second question is asked here: the tick itself has to replace the text of the tip that is
    // already on the screen.
    form->Timer1Timer();
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), "全データ量\n受信： 4.25 kByte\n送信： 500 Byte");
    EXPECT_EQ(form->tray_tip, "全データ量／受信：4.25 kByte／送信：500 Byte");
    EXPECT_EQ(handed_over.count, 0);
    // The tooltip belongs to the application, not to this form, and would otherwise still be
    // showing in the next test.
    QToolTip::hideText();
}

// Each tick shows the graph of its samples; a rate text that stays does not repaint the label.
TEST_F(SamplingWindow, ABusyTickShowsTheGraphAndAnUnchangedTextLeavesTheLabel) {
    auto form = MakeForm();
    form->Timer1.SetInterval(1000);
    form->show();
    // Nothing is painted before the window system has exposed the window, so paint counts mean
    // nothing until then.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    EventCount box_paints(form->PaintBox1, QEvent::Paint);
    EventCount label_paints(form->Label1, QEvent::Paint);
    ASSERT_TRUE(QTest::qWaitFor([&] { return box_paints.count > 0; }));
    // An update only posts a paint request. Sending the posted events after the tick makes the
    // repaints happen before the counts are read.
    const auto tick = [&form] {
        form->Timer1Timer();
        QCoreApplication::sendPostedEvents();  // an asked-for repaint is made here
    };
    script_.SetCounters(2, 1000 + 1250, 500);
    tick();
    // The history has 20 slots, so 25 idle ticks are enough to overwrite the busy sample.
    for (int i = 0; i < 25; ++i) tick();  // the busy sample leaves the history
    // Taken as the reference for an empty graph. Grabbing renders the widget and so raises paint
    // events, which is why the counts are cleared only afterwards.
    const QImage idle_picture = form->PaintBox1->grab().toImage();
    box_paints.count = 0;
    label_paints.count = 0;
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(label_paints.count, 0);
    EXPECT_EQ(form->PaintBox1->grab().toImage(), idle_picture);

    // The grab in the comparison above painted the box again, so the count has to restart before
    // the busy tick.
    box_paints.count = 0;
    script_.SetCounters(2, 1000 + 2500, 500);
    tick();
    EXPECT_TRUE(QTest::qWaitFor([&] { return box_paints.count > 0; }));
    EXPECT_NE(form->PaintBox1->grab().toImage(), idle_picture);
}

// The position starts at 0 and moves on before each write: nineteen ticks fill slots 1 to 19 and
// the twentieth wraps round to 0.
TEST_F(SamplingWindow, TwentiethTickWritesSlotZero) {
    auto form = MakeForm();
    for (int i = 0; i < 20; ++i) form->Timer1Timer();
    EXPECT_EQ(form->RateHistory.history_pos, 0);
}

TEST_F(SamplingWindow, FailingAdapterReportsOnceAndNeverGoesNegative) {
    auto form = MakeForm();
    form->Timer1.SetInterval(1000);
    // The idle adapter fails while eth0 goes on, so a sum that was dropped altogether would show.
    script_.SetFailing(3, true);
    script_.SetCounters(2, 2000, 500);
    form->Timer1Timer();
    EXPECT_EQ(OpenMessages(), QStringList{"ネットワークの送受信量取得時にエラーが起きました。"});
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[1], 8000.0);  // the other adapter still counts
    form->Timer1Timer();
    EXPECT_EQ(OpenMessages().size(), 1);  // no second box while one is open
    // Back with a large counter: a new baseline, no spike.
    script_.SetFailing(3, false);
    script_.SetCounters(3, 900000000, 900000000);
    form->Timer1Timer();
    // Measured against the old reading of 0, the jump to 900000000 bytes would appear as 7.2
    // Gbit/s. The first reading after a failure only sets the baseline.
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[3], 0.0);
    EXPECT_DOUBLE_EQ(form->RateHistory.sent[3], 0.0);
    for (double v : form->RateHistory.rcvd) EXPECT_GE(v, 0.0);
}

// The argument is in small letters and the adapter's address in capitals; the match must not
// depend on case.
TEST_F(SamplingWindow, ArgumentSelectsAdapterInCapitals) {
    auto form = MakeForm({"00-a0-c9-12-34-57"});
    EXPECT_TRUE(form->menu_if->Items(2)->Checked());
    EXPECT_FALSE(form->menu_adapall->Checked());
    // The menu's own Tag counts adapters from 0, while Items(0) is the entry for the sum. The
    // second adapter is therefore Items(2) with Tag 1.
    EXPECT_EQ(form->menu_if->Tag, 1);
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_EQ(form->menu_if->Items(2)->Hint, "00-A0-C9-12-34-57");
    EXPECT_EQ(form->menu_if->Items(1)->Caption(), "eth0");
}

// Only a single argument is taken as an address. With two, even a valid first one is passed over,
// without a message.
TEST_F(SamplingWindow, TwoArgumentsAreIgnored) {
    auto form = MakeForm({"00-a0-c9-12-34-57", "x"});
    EXPECT_TRUE(form->menu_adapall->Checked());
    EXPECT_TRUE(OpenMessages().isEmpty());
}

// An address that no adapter has leaves the sum chosen and tells the user how to choose from the
// menu.
TEST_F(SamplingWindow, UnknownArgumentGivesMessageAndSamplesSum) {
    auto form = MakeForm({"11-22-33-44-55-66"});
    EXPECT_TRUE(form->menu_adapall->Checked());
    EXPECT_EQ(
        OpenMessages(),
        QStringList{"ご指定のインターフェースが見つかりません。\nウィンドウ上を右クリックして現れる"
                    "メニューからインターフェースを選択してください。"});
}

TEST_F(SamplingWindow, MissingModuleEndsWithoutReadingAnything) {
    monitor::FormEnvironment env = Environment();
    // The test's own folder holds no module, so loading has to fail.
    env.module_folders = {dir_.path()};
    monitor::TForm1 form(std::move(env));
    EXPECT_TRUE(form.Terminated());
    EXPECT_EQ(fatal_messages_, std::vector<QString>{"DLL Load Error."});
    // The one item left is the sum; no adapter was ever listed.
    EXPECT_EQ(form.menu_if->Count(), 1);
    // The timer must stay off, because a tick would call functions that were never loaded.
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_EQ(script_.Calls("GetAdaptersInfo"), 0);
}

// The file has the right name but holds just the first 3000 bytes of the module, so it is found
// and then refused by the loader. The result has to be the same as for a missing file.
TEST_F(SamplingWindow, TruncatedModuleTakesTheLoadErrorPath) {
    QFile whole(QStringLiteral(VESMO_SCRIPTED_DIR "/vesmo-iphlp.so"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(FolderFile(QStringLiteral("vesmo-iphlp.so")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(3000));
    // Closing flushes the bytes, so that the loader sees the cut file and not an empty one.
    cut.close();
    monitor::FormEnvironment env = Environment();
    env.module_folders = {dir_.path()};
    monitor::TForm1 form(std::move(env));
    EXPECT_TRUE(form.Terminated());
    EXPECT_EQ(fatal_messages_, std::vector<QString>{"DLL Load Error."});
    EXPECT_EQ(script_.Calls("GetAdaptersInfo"), 0);
}

// A file being present is not enough: a library that is something else must end the start just as
// a missing module does.
TEST_F(SamplingWindow, ALibraryThatIsNotTheModuleTakesTheLoadErrorPath) {
    monitor::FormEnvironment env = Environment();
    env.module_folders = {VESMO_UNRELATED_DIR};
    monitor::TForm1 form(std::move(env));
    EXPECT_TRUE(form.Terminated());
    EXPECT_EQ(fatal_messages_, std::vector<QString>{"DLL Load Error."});
    EXPECT_FALSE(form.Timer1.Enabled());
}

// Codes 50 and 232 have texts of their own; 31 shows the general error text. After each of them
// the menu holds the entry for the sum alone.
TEST_F(SamplingWindow, AdapterListFailureMessages) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    for (const Case c : {Case{50, "このＯＳではアダプタ情報の取得はできません。"},
                         Case{232, "このＰＣにはアダプタ情報がありません。"},
                         Case{31, "アダプタ情報の取得時にエラーが発生しました。"}}) {
        script_.SetAdaptersInfoResult(c.code);
        // Made anew for every code, since the failure is met while the window is being built.
        auto form = MakeForm();
        EXPECT_EQ(form->menu_if->Count(), 1);
        ASSERT_FALSE(OpenMessages().isEmpty());
        // Only the first message is compared; others may follow it.
        EXPECT_EQ(OpenMessages().front(), QString::fromUtf8(c.text));
        // Closed here so that front() in the next round is that round's own message.
        CloseMessages();
    }
}

TEST_F(SamplingWindow, StartUpMessagesWaitInOrderBeforeSamplingAndTheTray) {
    // Two causes are set up together, a failing adapter list and an argument that matches nothing,
    // so that the order of their messages can be seen.
    script_.SetAdaptersInfoResult(232);
    monitor::FormEnvironment env = Environment({"11-22-33-44-55-66"});
    struct Shown {
        QString text;
        bool window_shown;
    };
    std::vector<Shown> shown;
    // With this callback set, start-up messages go to it instead of staying open as boxes. It runs
    // inside the constructor, so the vector it fills has to exist before the form.
    env.startup_message = [&](const QString& text) {
        // Looks at the whole application, so any window already visible at the time of a message
        // would be caught.
        const QWidgetList windows = QApplication::topLevelWidgets();
        shown.push_back({text, std::any_of(windows.begin(), windows.end(),
                                           [](const QWidget* w) { return w->isVisible(); })});
    };
    monitor::TForm1 form(std::move(env));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "このＰＣにはアダプタ情報がありません。");
    EXPECT_TRUE(shown[1].text.startsWith("ご指定のインターフェースが見つかりません。"));
    for (const Shown& s : shown) EXPECT_FALSE(s.window_shown);
    // Nothing is left open to answer later, and sampling starts after them.
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_TRUE(form.Timer1.Enabled());
}

TEST_F(SamplingWindow, SwitchingInterfaceClearsHistoryAndRebases) {
    auto form = MakeForm();
    form->Timer1.SetInterval(1000);
    script_.SetCounters(2, 5000, 500);
    form->Timer1Timer();
    // Makes sure that there is a sample to clear; otherwise the zeros checked below would prove
    // nothing.
    ASSERT_GT(form->RateHistory.rcvd[1], 0.0);
    form->menu_if->Items(1)->Click();
    EXPECT_TRUE(form->menu_if->Items(1)->Checked());
    for (double v : form->RateHistory.rcvd) EXPECT_EQ(v, 0.0);
    // The old rate belongs to another choice of adapters, so the placeholder returns until the
    // next tick.
    EXPECT_EQ(form->Label1->Caption(), "--.- bps / --.- bps ");
    // The samples are cleared but the position is kept, so the next one goes into slot 2.
    EXPECT_EQ(form->RateHistory.history_pos, 1);
    script_.SetCounters(2, 5125, 500);
    form->Timer1Timer();
    // The click took 5000 as the new baseline, so 125 more bytes give 1000 bits per second.
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[2], 1000.0);
    // Clicking the checked item again changes nothing.
    form->menu_if->Items(1)->Click();
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[2], 1000.0);
}

TEST_F(SamplingWindow, NoSettingsFileGivesDesignDefaults) {
    auto form = MakeForm();
    EXPECT_EQ(form->OuterBounds().topLeft(), QPoint(0, 0));
    EXPECT_EQ(form->OuterBounds().size(), QSize(200, 100));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(form->GraphMode, 2);
    EXPECT_EQ(form->Timer1.Interval(), 5000u);
    // Index 9 is the automatic scale in both rate menus.
    EXPECT_EQ(form->menu_sent->Tag, 9);
    EXPECT_EQ(form->menu_rcvd->Tag, 9);
    EXPECT_TRUE(form->menu_adapall->Checked());
    EXPECT_TRUE(form->Timer1.Enabled());
}

// Traffic grows with the clock, so the true rate never changes. Dividing by the nominal 1000 ms
// would give 15000 for the late tick of 1500 ms and 5000 for the early one of 500 ms.
TEST_F(SamplingWindow, RatesDivideByTheTimeThatReallyPassed) {
    auto form = MakeForm({"00-a0-c9-12-34-56"});
    form->Timer1.SetInterval(1000);
    // 10 kbit/s steady; the ticks come on time, late (a stalled thread) and early.
    std::uint64_t in = 1000;
    for (const int ms : {1000, 1500, 500, 1000}) {
        // The clock has to move before the tick, which works out the time passed since the last
        // one. After 500 ms the counter is up by 625 bytes, and 625 * 8 / 0.5 is again 10000.
        AdvanceClock(std::chrono::milliseconds(ms));
        in += 1250ull * static_cast<std::uint64_t>(ms) / 1000;
        script_.SetCounters(2, in, 500);
        form->Timer1Timer();
        // After a tick, history_pos names the slot just written.
        EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[form->RateHistory.history_pos], 10000.0) << ms;
    }
    EXPECT_EQ(form->Label1->Caption(), "0.00 bps / 10.0 kbps ");
}

TEST_F(SamplingWindow, ReplugUnderANewIndexGoesOnWithoutSpikeOrBox) {
    auto form = MakeForm({"00-a0-c9-12-34-57"});
    form->Timer1.SetInterval(1000);
    script_.SetCounters(3, 5000, 0);
    form->Timer1Timer();
    // The adapter comes back as index 13 with counters that started again.
    script_.SetAdapterIndex(3, 13);
    script_.SetCounters(13, 300, 40);
    form->Timer1Timer();
    EXPECT_TRUE(OpenMessages().isEmpty());
    // An adapter item's Tag is the system's index for it. The adapter is recognised by its
    // address, and its item gets the new index.
    EXPECT_EQ(form->menu_if->Items(2)->Tag, 13);
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[2], 0.0);  // a new baseline, no spike
    EXPECT_DOUBLE_EQ(form->RateHistory.sent[2], 0.0);
    // Totals follow the restarted counters down to 300 and 40 bytes; the earlier 5000 is not
    // added.
    EXPECT_EQ(form->Hint, "全データ量\n受信： 300 Byte\n送信： 40.0 Byte");
    script_.SetCounters(13, 300 + 1250, 40);
    form->Timer1Timer();
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[3], 10000.0);
    EXPECT_TRUE(OpenMessages().isEmpty());
    // Healthy ticks never read the adapter list.
    const int lists = script_.Calls("GetAdaptersInfo");
    form->Timer1Timer();
    EXPECT_EQ(script_.Calls("GetAdaptersInfo"), lists);
}

// Items of the interface menu shown now, by caption.
QStringList ShownAdapterItems(const monitor::TForm1& form) {
    QStringList shown;
    // Starts at 1 because Items(0) is the sum, which is no adapter. Items of adapters that are
    // gone stay in the menu but invisible, so they have to be filtered out.
    for (int i = 1; i < form.menu_if->Count(); ++i)
        if (form.menu_if->Items(i)->Visible()) shown << form.menu_if->Items(i)->Caption();
    return shown;
}

TEST_F(SamplingWindow, TheMenuAndTheSumFollowAdaptersThatComeAndGo) {
    auto form = MakeForm();
    form->Timer1.SetInterval(1000);
    ASSERT_TRUE(form->menu_adapall->Checked());
    form->Timer1Timer();

    // A VPN comes up: it is offered, and the sum counts it from the next tick on.
    script_.AddAdapter(7, "vpn0", "00-A0-C9-00-00-07");
    script_.SetCounters(7, 900000, 0);
    form->Timer1Timer();
    EXPECT_EQ(ShownAdapterItems(*form), (QStringList{"eth0", "eth1", "vpn0"}));
    // The 900000 bytes counted before the adapter was first seen are only its baseline.
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[form->RateHistory.history_pos], 0.0);  // no spike
    script_.SetCounters(7, 900000 + 1250, 0);
    form->Timer1Timer();
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[form->RateHistory.history_pos], 10000.0);
    // Kept to check later that the returning adapter gets this very item back and not a new one.
    vcl::TMenuItem* vpn = form->menu_if->Items(3);
    EXPECT_EQ(vpn->Hint, "00-A0-C9-00-00-07");

    // It goes: its item leaves the menu; it comes back: the same item shows again.
    script_.RemoveAdapter(7);
    form->Timer1Timer();
    EXPECT_EQ(ShownAdapterItems(*form), (QStringList{"eth0", "eth1"}));
    script_.AddAdapter(7, "vpn0", "00-A0-C9-00-00-07");
    form->Timer1Timer();
    EXPECT_EQ(ShownAdapterItems(*form), (QStringList{"eth0", "eth1", "vpn0"}));
    // The sum and three adapters: the return added no fourth adapter item.
    EXPECT_EQ(form->menu_if->Count(), 4);
    EXPECT_EQ(form->menu_if->Items(3), vpn);

    // Chosen and gone: it stays, checked, and the loss is told once; chosen again when it
    // comes back under a new index, and no longer shown once another item is chosen.
    vpn->Click();
    ASSERT_TRUE(vpn->Checked());
    script_.RemoveAdapter(7);
    // Two ticks without the chosen adapter, to show that the second adds no further message.
    form->Timer1Timer();
    form->Timer1Timer();
    EXPECT_EQ(OpenMessages(), QStringList{"ネットワークの送受信量取得時にエラーが起きました。"});
    CloseMessages();
    EXPECT_TRUE(vpn->Checked());
    EXPECT_EQ(ShownAdapterItems(*form), (QStringList{"eth0", "eth1", "vpn0"}));
    script_.AddAdapter(7, "vpn0", "00-A0-C9-00-00-07");
    // The adapter returns with its old address but another index, so the choice must be restored
    // by address.
    script_.SetAdapterIndex(7, 17);
    script_.SetCounters(17, 5000, 0);
    // This tick finds the adapter again and takes 5000 as its baseline; the next one measures 2500
    // bytes, which is 20000 bits per second.
    form->Timer1Timer();
    script_.SetCounters(17, 5000 + 2500, 0);
    form->Timer1Timer();
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[form->RateHistory.history_pos], 20000.0);
    EXPECT_EQ(vpn->Tag, 17);
    EXPECT_TRUE(OpenMessages().isEmpty());
    script_.RemoveAdapter(17);
    form->Timer1Timer();
    CloseMessages();
    // The gone adapter's item was visible only because it was chosen. Choosing the sum lets it
    // disappear.
    form->menu_adapall->Click();
    EXPECT_EQ(ShownAdapterItems(*form), (QStringList{"eth0", "eth1"}));

    // The last adapters go too: the list is empty, not unreadable.
    script_.RemoveAdapter(2);
    script_.RemoveAdapter(3);
    form->Timer1Timer();
    EXPECT_TRUE(ShownAdapterItems(*form).isEmpty());
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(SamplingWindow, OnlyAFewItemsOfGoneAdaptersAreKept) {
    auto form = MakeForm();
    // Containers that each get a veth of a new name and address, started and stopped.
    for (std::uint32_t i = 0; i < 40; ++i) {
        // The last part runs from 00 to 27 in hexadecimal, so each of the 40 adapters has an
        // address not seen before and none can take over an earlier item, though all share one
        // caption.
        const QByteArray mac =
            QStringLiteral("02-00-00-00-01-%1").arg(i, 2, 16, QChar('0')).toLatin1();
        script_.AddAdapter(100 + i, "veth", mac.constData());
        // A tick while the adapter exists creates its item; the tick after the removal marks it as
        // gone. Without both, nothing would pile up.
        form->Timer1Timer();
        script_.RemoveAdapter(100 + i);
        form->Timer1Timer();
    }
    EXPECT_EQ(ShownAdapterItems(*form), (QStringList{"eth0", "eth1"}));
    // The sum, the two present adapters and the limited number of gone ones. The Adapters list
    // below has no entry for the sum and is therefore one shorter.
    EXPECT_EQ(form->menu_if->Count(), 1 + 2 + static_cast<int>(monitor::TForm1::kGoneItemsKept));
    EXPECT_EQ(form->Adapters.size(), 2 + monitor::TForm1::kGoneItemsKept);
    EXPECT_EQ(form->menu_if->Items(1)->Caption(), "eth0");  // present ones are never dropped
}

TEST_F(SamplingWindow, ALossIsToldOnceUntilTheAdapterIsBack) {
    auto form = MakeForm({"00-a0-c9-12-34-56"});
    const QStringList one_box{"ネットワークの送受信量取得時にエラーが起きました。"};
    script_.SetFailing(2, true);
    form->Timer1Timer();
    EXPECT_EQ(OpenMessages(), one_box);
    CloseMessages();
    for (int i = 0; i < 3; ++i) form->Timer1Timer();
    EXPECT_TRUE(OpenMessages().isEmpty());  // closed, and no new box each tick
    script_.SetFailing(2, false);
    // One good reading is what makes the next loss worth a message again.
    form->Timer1Timer();
    script_.SetFailing(2, true);
    form->Timer1Timer();
    EXPECT_EQ(OpenMessages(), one_box);  // a new loss is told again
    for (double v : form->RateHistory.rcvd) EXPECT_GE(v, 0.0);
}

TEST_F(SamplingWindow, AnAdapterWithoutAddressIsFoundByName) {
    script_.AddAdapter(4, "tun0", "", "");
    script_.SetCounters(4, 100, 100);
    auto form = MakeForm();
    form->menu_if->Items(3)->Click();
    ASSERT_TRUE(form->menu_if->Items(3)->Checked());
    // With an empty address, the name is all that links the old index 4 to the new 21.
    script_.SetAdapterIndex(4, 21);
    form->Timer1Timer();
    EXPECT_EQ(form->menu_if->Items(3)->Tag, 21);
    script_.SetCounters(21, 100 + 6250, 100);
    form->Timer1Timer();
    // 6250 bytes are 50000 bits, and over 5 seconds that makes 10000 per second.
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[2], 10000.0);  // the default interval of 5 s
    EXPECT_TRUE(OpenMessages().isEmpty());
}

// If at least one adapter has a device behind it, only such adapters are summed, so traffic that
// crosses both is counted once: 1000 bytes give 8000. With none, both are added up to 16000.
TEST_F(SamplingWindow, TheSumCountsHardwareAdaptersWhenThereIsOne) {
    // eth0 a card, eth1 a veth whose traffic also crossed the card.
    struct Case {
        bool card;
        double rcvd;
    };
    for (const Case c : {Case{true, 8000.0}, Case{false, 16000.0}}) {
        script_.SetHasDevice(2, c.card);
        // Back to zero before the window is made; the second round would otherwise start from the
        // 1000 of the first and measure no growth.
        script_.SetCounters(2, 0, 0);
        script_.SetCounters(3, 0, 0);
        auto form = MakeForm();
        form->Timer1.SetInterval(1000);
        script_.SetCounters(2, 1000, 0);
        script_.SetCounters(3, 1000, 0);
        form->Timer1Timer();
        EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[1], c.rcvd) << c.card;
        // Each adapter stays choosable on its own.
        EXPECT_EQ(form->menu_if->Count(), 3);
    }
}

}  // namespace
