/*
 * Drives the main window through its menu items, key events and a window-state change, then checks
 * what a user would notice: frame flags, outer bounds, opened files and the settings file. Each
 * test makes its own form after the fixture has scripted one adapter, so the form starts with that
 * adapter present. Clicks and sent key events take effect directly, while frame and geometry
 * changes need the event loop to run before they are compared. Files the window opens are
 * collected in opened_ instead of being judged on screen.
 */
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>

#include "support/form_fixture.h"

namespace {

using testsupport::FormTest;

class WindowCommands : public FormTest {
  protected:
    void SetUp() override { script_.AddAdapter(2, "eth0", "00-A0-C9-12-34-56", "10.0.0.2/24"); }
};

// One rectangle, taken with the title bar on, is compared after both switches, so a drift in
// either direction fails. Visibility is checked because Qt hides a widget when its window flags
// change, and the form has to be shown again.
TEST_F(WindowCommands, TitleSwitchKeepsOuterBoundsAndNeverAMaximiseButton) {
    auto form = MakeForm();
    // Equal width would round the new client width down: this is about the frame alone.
    form->auto_width->Click();
    form->show();
    QApplication::processEvents();
    // Read only after the events are processed, since the frame's size may not be known straight
    // after show().
    const QRect before = form->OuterBounds();
    form->menu_title->Click();
    QApplication::processEvents();
    EXPECT_FALSE(form->menu_title->Checked());
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form->OuterBounds(), before);
    EXPECT_TRUE(form->isVisible());
    form->menu_title->Click();
    QApplication::processEvents();
    EXPECT_TRUE(form->menu_title->Checked());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(form->OuterBounds(), before);
    // Stay-on-top survives the frame change.
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// Tag 1 stands for the tray state here. The click must leave the check mark on as well as the
// flags, or the menu and the frame would disagree.
TEST_F(WindowCommands, TitleSwitchInTheTrayChangesNothing) {
    auto form = MakeForm();
    form->Tag = 1;
    const Qt::WindowFlags flags = form->windowFlags();
    form->menu_title->Click();
    EXPECT_TRUE(form->menu_title->Checked());
    EXPECT_EQ(form->windowFlags(), flags);
}

TEST_F(WindowCommands, AMaximiseIsUndoneBackToTheBoundsItHad) {
    auto form = MakeForm();
    form->show();
    QApplication::processEvents();
    const QRect before = form->OuterBounds();
    // As a window manager's maximise reaches the window.
    form->setWindowState(Qt::WindowMaximized);
    // The undo may arrive through later events, so the loop waits for both the state and the size,
    // two seconds at most. If time runs out the loop just ends and the expectations below report
    // the failure.
    QDeadlineTimer deadline(2000);
    while ((form->isMaximized() || form->geometry().size() != before.size()) &&
           !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->geometry().size(), before.size());
    EXPECT_EQ(form->OuterBounds(), before);
}

TEST_F(WindowCommands, StayOnTopSwitch) {
    auto form = MakeForm();
    form->always_on_top->Click();
    EXPECT_FALSE(form->always_on_top->Checked());
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    form->always_on_top->Click();
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST_F(WindowCommands, F1WithAnyShiftStateOpensHelpLikeTheMenu) {
    QFile help(FolderFile("help.htm"));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.write("<html></html>");
    help.close();
    auto form = MakeForm();
    // The menu gives the first entry; the three key presses below bring the count to four.
    form->menu_help->Click();
    ASSERT_EQ(opened_.size(), 1u);
    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ShiftModifier),
          Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F1, mods);
        QApplication::sendEvent(form.get(), &press);
    }
    ASSERT_EQ(opened_.size(), 4u);
    // canonicalFilePath() is empty for a file that does not exist, so help.htm has to stay in
    // place until here.
    for (const QString& path : opened_) EXPECT_EQ(path, QFileInfo(help).canonicalFilePath());
    // Other keys do nothing.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &other);
    EXPECT_EQ(opened_.size(), 4u);
}

TEST_F(WindowCommands, MissingHelpReportsNothing) {
    auto form = MakeForm();
    form->menu_help->Click();
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(OpenMessages().isEmpty());
}

TEST_F(WindowCommands, ExitClosesAndWritesTheSettings) {
    auto form = MakeForm();
    form->show();
    // The spy counts from its construction on, so it must exist before the click.
    QSignalSpy closed(form.get(), &monitor::TForm1::Closed);
    form->menu_exit->Click();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(QFileInfo::exists(FolderFile("vesmo0.ini")));
}

TEST_F(WindowCommands, MenuHasEveryBranchInOrder) {
    auto form = MakeForm();
    QStringList captions;
    for (int i = 0; i < form->PopupMenu1->Count(); ++i)
        captions << form->PopupMenu1->Items(i)->Caption();
    EXPECT_EQ(captions, (QStringList{"Vesmo ver 2.6", "-", "インターフェース", "グラフモード", "色",
                                     "最大レート", "表示間隔", "表示順番", "表示", "フォント",
                                     "情報", "ヘルプ", "トレイに格納", "終了"}));
    EXPECT_FALSE(form->menu_flow->Visible());
    EXPECT_FALSE(form->menu_smooth->Visible());
    EXPECT_FALSE(form->menu_star->Visible());
    EXPECT_EQ(form->menu_sent->Count(), 11);
    EXPECT_EQ(form->menu_interval->Count(), 6);
    // Depends on SetUp adding a single adapter; another one there raises this count.
    EXPECT_EQ(form->menu_if->Count(), 2);  // the sum and the one adapter
}

}  // namespace
