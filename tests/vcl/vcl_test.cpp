#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "platform/vcl/form_controls.h"
#include "platform/vcl/menu_item.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/str_to_int.h"
#include "platform/vcl/termination.h"
#include "platform/vcl/timer.h"
#include "support/message_boxes.h"

namespace vcl {
namespace {

// The first signal is left to the event loop. Signals that come with it (a session's end sends
// several at once) join its close; only one that comes when the close has run for a while ends
// the process at once, so an end that hangs cannot hold up a logout.
TEST(TerminationSignals, SignalsThatComeWithTheFirstJoinItsClose) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            int closes = 0;
            const TerminationSignals handlers([&closes] { ++closes; });
            std::raise(SIGTERM);
            std::raise(SIGHUP);
            std::raise(SIGINT);
            QCoreApplication::processEvents();
            std::raise(SIGTERM);  // while the close is under way
            std::fprintf(stderr, "all were caught, %d close\n", closes);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "all were caught, 1 close\n$");
}

TEST(TerminationSignals, SignalAfterALongCloseEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A close that hangs well beyond the time it is given.
            const TerminationSignals handlers([] {
                std::fputs("the close hangs\n", stderr);
                std::this_thread::sleep_for(std::chrono::milliseconds(2500));
                std::raise(SIGHUP);
                std::fputs("the late signal was caught\n", stderr);
            });
            std::raise(SIGTERM);
            QCoreApplication::processEvents();
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGHUP), "the close hangs\n$");
}

TEST(TMenuItem, RadioGroupKeepsOneCheckPerGroup) {
    TMenuItem root("root");
    TMenuItem* a = root.Add("a", "A");
    TMenuItem* b = root.Add("b", "B");
    TMenuItem* other = root.Add("c", "C");
    for (TMenuItem* item : {a, b}) item->SetRadioItem(true);
    other->SetRadioItem(true);
    other->SetGroupIndex(1);
    a->SetChecked(true);
    other->SetChecked(true);
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(other->Checked());  // another group is left alone
    EXPECT_EQ(b->MenuIndex(), 1);
    EXPECT_EQ(b->Parent(), &root);
    EXPECT_EQ(root.Count(), 3);
    EXPECT_EQ(root.Find("c"), other);
}

TEST(TMenuItem, DashCaptionIsAPlainSeparator) {
    TMenuItem root("root");
    TMenuItem* line = root.Add("dum1", "-");
    EXPECT_TRUE(line->Action()->isSeparator());
    EXPECT_TRUE(line->Action()->text().isEmpty());
    EXPECT_EQ(line->Caption(), "-");
}

TEST(TMenuItem, TriggeringRunsHandlerAndHandlerStateWins) {
    TMenuItem root("root");
    int clicks = 0;
    TMenuItem* item = root.Add("x", "X", [&](TMenuItem*) { ++clicks; });
    item->SetChecked(true);
    // Qt would toggle the checkable action off; the handler did not change the state.
    item->Action()->trigger();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(item->Checked());
    EXPECT_TRUE(item->Action()->isChecked());
    item->SetVisible(false);
    EXPECT_FALSE(item->Action()->isVisible());
}

TEST(StrToIntDef, WholeNumbersOnly) {
    struct Case {
        const char* text;
        int value;
    };
    for (const Case c :
         {Case{"100000", 100000}, Case{"-5", -5}, Case{"0", 0}, Case{"abc", -1}, Case{"1.5", -1},
          Case{"", -1}, Case{"2147483647", 2147483647}, Case{"2147483648", -1}, Case{"0x10", 16},
          Case{"$ff", 255}, Case{" 12 ", 12}}) {
        EXPECT_EQ(StrToIntDef(QString::fromUtf8(c.text), -1), c.value) << c.text;
    }
}

TEST(TTimer, SameIntervalLeavesRunningTimerAlone) {
    TTimer timer;
    timer.SetInterval(5000);
    timer.SetEnabled(true);
    ASSERT_TRUE(timer.Qt().isActive());
    const int before = timer.Qt().remainingTime();
    timer.SetInterval(5000);
    EXPECT_LE(timer.Qt().remainingTime(), before);
    timer.SetInterval(2000);
    EXPECT_EQ(timer.Qt().interval(), 2000);
    EXPECT_LE(timer.Qt().remainingTime(), 2000);
    timer.SetEnabled(false);
    EXPECT_FALSE(timer.Qt().isActive());
    timer.SetInterval(3000);
    EXPECT_FALSE(timer.Qt().isActive());  // a disabled timer stays off
}

// The box asks for its place itself: one left to the window manager opens over the program's
// window group (openbox puts it on the main window, even one hidden in the tray), which this
// platform without a window manager would not show.
TEST(MessageGate, TheBoxOpensInTheMiddleOfTheScreen) {
    MessageGate gate;
    ASSERT_TRUE(gate.Show("接続待ち状態です。\n（接続先はありません）"));
    QMessageBox* box = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* shown = qobject_cast<QMessageBox*>(w); shown && shown->isVisible()) box = shown;
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->testAttribute(Qt::WA_Moved));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QPoint offset = box->geometry().center() - area.center();
    EXPECT_LE(offset.manhattanLength(), 6) << offset.x() << "," << offset.y();
    EXPECT_EQ(testsupport::CloseMessages(), 1);
}

// A two-line field of the design's 40 px cuts the second line's descenders in a taller face.
TEST(HeightenToShow, GrowsAFieldToItsLinesButNotIntoWhatLiesBelow) {
    QFont face(QStringLiteral("DejaVu Sans"));
    face.setPixelSize(17);
    const QString two_lines = QStringLiteral("Wjgpqy\nWjgpqy");
    QWidget page;
    QLabel* field = MakeStaticText(&page, "field", two_lines, {79, 34, 274, 40}, face,
                                   Qt::AlignLeft | Qt::AlignTop);
    const int needed = field->fontMetrics()
                           .boundingRect(QRect(0, 0, 274, 1000), Qt::AlignLeft, two_lines)
                           .height() +
                       2 * field->frameWidth();
    ASSERT_GT(needed, 40) << "the face fits the design: nothing to show";
    HeightenToShow(field, two_lines, 200);
    EXPECT_EQ(field->geometry(), QRect(79, 34, 274, needed));
    // Never down into the next row.
    field->setGeometry(79, 34, 274, 40);
    HeightenToShow(field, two_lines, 75);
    EXPECT_EQ(field->geometry(), QRect(79, 34, 274, 41));
    // A field that already shows its lines keeps its design.
    field->setGeometry(79, 34, 274, needed + 5);
    HeightenToShow(field, two_lines, 200);
    EXPECT_EQ(field->height(), needed + 5);
}

// The list drops as wide as its dropped width and shows the visible-item count with a scroll bar,
// however long the items past that count are.
TEST(DropDownComboBox, TheListHasTheDroppedWidthAndItsRowCount) {
    DropDownComboBox box;
    for (int i = 0; i < 10; ++i)
        box.addItem(i == 9
                        ? QStringLiteral("an adapter whose description is far longer than the rest")
                        : QStringLiteral("adapter %1").arg(i));
    box.setMaxVisibleItems(8);
    box.setDroppedWidth(260);
    box.resize(180, 24);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    box.showPopup();
    QWidget* list = box.view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }));
    EXPECT_LT(list->width(), 300);
    EXPECT_GE(box.view()->width(), 260);
    EXPECT_TRUE(box.view()->verticalScrollBar()->isVisible());
    const int row = box.view()->sizeHintForRow(0);
    EXPECT_LE(box.view()->height(), 8 * row + 2 * box.view()->frameWidth() + 2);
    box.hidePopup();
}

TEST(MessageGate, OneBoxAtATimeDropsOrQueues) {
    MessageGate gate;
    EXPECT_TRUE(gate.Show("first"));
    EXPECT_FALSE(gate.Show("dropped"));
    gate.Queue("queued");
    EXPECT_EQ(testsupport::OpenMessages(), QStringList{"first"});
    EXPECT_EQ(testsupport::CloseMessages(), 1);
    EXPECT_EQ(testsupport::OpenMessages(), QStringList{"queued"});
    EXPECT_EQ(testsupport::CloseMessages(), 1);
    EXPECT_TRUE(testsupport::OpenMessages().isEmpty());
}

}  // namespace
}  // namespace vcl
