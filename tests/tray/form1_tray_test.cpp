// The main window and its tray icon, on the offscreen platform (the tray host is stood in for
// by the window's tray_host_available and by emitting the icon's activated signal).
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMenu>
#include <QTest>

#include "monitor/colors.h"
#include "monitor/startup.h"
#include "support/form_fixture.h"
#include "tray/tray_icon.h"
#include "tray/tray_image.h"

namespace {

using testsupport::FormTest;

class TrayWindow : public FormTest {
  protected:
    void SetUp() override {
        script_.AddAdapter(2, "eth0", "00-A0-C9-12-34-56", "10.0.0.2/24");
        script_.SetCounters(2, 1000, 500);
    }

    std::unique_ptr<monitor::TForm1> MakeTrayForm(bool tray_host = true) {
        auto form = MakeForm();
        form->tray_host_available = [tray_host] { return tray_host; };
        form->Timer1.SetEnabled(false);  // ticks only when the test calls them
        form->Timer1.SetInterval(1000);
        return form;
    }

    static tray::TrayIcon* Icon(monitor::TForm1& form) { return form.findChild<tray::TrayIcon*>(); }
    static QImage Shown(monitor::TForm1& form) {
        return Icon(form)
            ->Native()
            .icon()
            .pixmap(QSize(16, 16), 1.0)
            .toImage()
            .convertToFormat(QImage::Format_ARGB32);
    }
    // The live picture the window's state gives now.
    static QImage LivePicture(monitor::TForm1& form) {
        tray::TrayPictureInput in;
        in.history = form.RateHistory;
        in.sent_full_scale = form.FullScale(form.menu_sent);
        in.rcvd_full_scale = form.FullScale(form.menu_rcvd);
        in.color0 = form.color0;
        in.color1 = form.color1;
        in.color2 = form.color2;
        in.sent_first = form.menu_order0->Checked();
        in.graph_mode = form.GraphMode;
        in.disp_graph = form.menu_disp_graph->Checked();
        in.mono = form.menu_mono->Checked();
        in.two_lines = form.menu_2line->Checked();
        in.rate_text = form.Label1->Caption().toStdString();
        in.font_color = form.font_color;
        in.button_face = graph::FromQColor(form.palette().color(QPalette::Button));
        return tray::TrayPictureImage(tray::BuildTrayPicture(in))
            .convertToFormat(QImage::Format_ARGB32);
    }
    static QImage ProgramPicture() { return tray::ImageList1(); }

    static void MinimiseByUser(monitor::TForm1& form) {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.showMinimized();
    }
    static void Notify(monitor::TForm1& form, QSystemTrayIcon::ActivationReason reason) {
        emit Icon(form)->Native().activated(reason);
    }
};

TEST_F(TrayWindow, StartUpAddsTheIconWithTheProgramPictureAndNoTip) {
    auto form = MakeTrayForm();
    ASSERT_NE(Icon(*form), nullptr);
    EXPECT_TRUE(Icon(*form)->IsAdded());
    EXPECT_EQ(Shown(*form), ProgramPicture());
    EXPECT_TRUE(Icon(*form)->Native().toolTip().isEmpty());
    EXPECT_EQ(form->Tag, 0);
}

TEST_F(TrayWindow, EveryTickWritesTheTip) {
    auto form = MakeTrayForm();
    script_.SetCounters(2, 123456789, 4567890);
    form->Timer1Timer();
    EXPECT_EQ(Icon(*form)->Native().toolTip(), "全データ量／受信：123 MByte／送信：4.56 MByte");
    script_.SetCounters(2, 123456789, 5567890);
    form->Timer1Timer();
    EXPECT_EQ(Icon(*form)->Native().toolTip(), "全データ量／受信：123 MByte／送信：5.56 MByte");
}

TEST_F(TrayWindow, MinimisingHidesTheWindowSetsTagAndDrawsTheLivePicture) {
    auto form = MakeTrayForm();
    script_.SetCounters(2, 1000 + 5000, 500);  // 40 kbps received: a bar in the icon
    form->Timer1Timer();
    EXPECT_EQ(Shown(*form), ProgramPicture());  // the window is shown: no live picture yet
    MinimiseByUser(*form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Tag == 1; }, 2000));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Shown(*form), LivePicture(*form));
    // 40 kbps on the automatic scale of 50 kbps: the newest received bar, column 15, rows 3..15,
    // in color2 over color0.
    const QImage shown = Shown(*form);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(shown.pixel(15, y), y >= 3 ? qRgb(255, 255, 0) : qRgb(0, 128, 128)) << y;
        EXPECT_EQ(shown.pixel(13, y), qRgb(0, 128, 128)) << y;
    }
}

// The menu's command goes where minimising goes, with or without a tray to take the window.
TEST_F(TrayWindow, TheTrayCommandDoesWhatMinimisingDoes) {
    for (const bool host : {true, false}) {
        SCOPED_TRACE(host ? "with a tray" : "without a tray");
        auto form = MakeTrayForm(host);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        script_.SetCounters(2, 1000 + 5000, 500);
        form->Timer1Timer();
        form->menu_totray->Click();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        if (host) {
            EXPECT_EQ(form->Tag, 1);
            EXPECT_FALSE(form->isVisible());
            EXPECT_EQ(Shown(*form), LivePicture(*form));
            // In the tray the command changes nothing; the icon brings the window back.
            form->menu_totray->Click();
            EXPECT_EQ(form->Tag, 1);
            Notify(*form, QSystemTrayIcon::DoubleClick);
            EXPECT_EQ(form->Tag, 0);
            EXPECT_TRUE(form->isVisible());
        } else {
            EXPECT_EQ(form->Tag, 0);
            EXPECT_TRUE(form->isVisible());
            EXPECT_TRUE(form->isMinimized());
        }
    }
}

TEST_F(TrayWindow, TicksInTheTrayRedrawTheIcon) {
    auto form = MakeTrayForm();
    MinimiseByUser(*form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Tag == 1; }, 2000));
    const QImage before = Shown(*form);
    script_.SetCounters(2, 1000 + 7000, 500 + 3000);
    form->Timer1Timer();
    EXPECT_NE(Shown(*form), before);
    EXPECT_EQ(Shown(*form), LivePicture(*form));
}

TEST_F(TrayWindow, ClickOrDoubleClickRestoresTheWindowAndTheProgramPicture) {
    for (auto reason : {QSystemTrayIcon::Trigger, QSystemTrayIcon::DoubleClick}) {
        auto form = MakeTrayForm();
        MinimiseByUser(*form);
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->Tag == 1; }, 2000));
        form->Timer1Timer();
        const QString tip = Icon(*form)->Native().toolTip();
        Notify(*form, reason);
        EXPECT_EQ(form->Tag, 0) << reason;
        EXPECT_TRUE(form->isVisible()) << reason;
        EXPECT_FALSE(form->isMinimized()) << reason;
        EXPECT_EQ(Shown(*form), ProgramPicture()) << reason;
        EXPECT_EQ(Icon(*form)->Native().toolTip(), tip) << reason;  // the tip stays
    }
}

TEST_F(TrayWindow, OtherButtonsDoNothing) {
    auto form = MakeTrayForm();
    MinimiseByUser(*form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Tag == 1; }, 2000));
    const QImage live = Shown(*form);
    for (auto reason : {QSystemTrayIcon::MiddleClick, QSystemTrayIcon::Unknown}) {
        Notify(*form, reason);
        QApplication::processEvents();
        EXPECT_EQ(form->Tag, 1);
        EXPECT_FALSE(form->isVisible());
        EXPECT_FALSE(form->PopupMenu1->Menu()->isVisible());
        EXPECT_EQ(Shown(*form), live);
    }
}

TEST_F(TrayWindow, DoubleClickWhileShownChangesNothing) {
    auto form = MakeTrayForm();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    const QRect where = form->geometry();
    Notify(*form, QSystemTrayIcon::DoubleClick);
    EXPECT_EQ(form->Tag, 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->geometry(), where);
    EXPECT_EQ(Shown(*form), ProgramPicture());
}

TEST_F(TrayWindow, RightPressOpensTheWholeMenuAtTheCursor) {
    auto form = MakeTrayForm();
    MinimiseByUser(*form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Tag == 1; }, 2000));
    QCursor::setPos(QPoint(321, 234));
    Notify(*form, QSystemTrayIcon::Context);
    QMenu* menu = form->PopupMenu1->Menu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    EXPECT_EQ(menu->pos(), QCursor::pos());
    EXPECT_EQ(menu->actions().size(), form->PopupMenu1->Count());
    menu->close();
    EXPECT_EQ(form->Tag, 1);
}

TEST_F(TrayWindow, MonoInTheTraySwitchesTheIconAtOnce) {
    auto form = MakeTrayForm();
    MinimiseByUser(*form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Tag == 1; }, 2000));
    const QImage colour = Shown(*form);
    form->menu_mono->Click();
    EXPECT_TRUE(form->menu_mono->Checked());
    const QImage mono = Shown(*form);
    EXPECT_NE(mono, colour);
    EXPECT_EQ(mono, LivePicture(*form));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const QRgb p = mono.pixel(x, y);
            EXPECT_TRUE(p == qRgb(0, 0, 0) || p == qRgb(255, 255, 255)) << x << "," << y;
        }
    form->menu_mono->Click();
    EXPECT_EQ(Shown(*form), colour);
}

TEST_F(TrayWindow, MonoWithTheWindowShownOnlyMovesTheCheckMark) {
    auto form = MakeTrayForm();
    form->show();
    form->menu_mono->Click();
    EXPECT_TRUE(form->menu_mono->Checked());
    EXPECT_EQ(Shown(*form), ProgramPicture());
    // It takes effect at the next minimise.
    form->showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Tag == 1; }, 2000));
    EXPECT_EQ(Shown(*form), LivePicture(*form));
    EXPECT_TRUE(form->menu_mono->Checked());
}

TEST_F(TrayWindow, CommandsInTheTrayRedrawTheIconInstead) {
    auto form = MakeTrayForm();
    script_.SetCounters(2, 1000 + 5000, 500);
    form->Timer1Timer();
    MinimiseByUser(*form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Tag == 1; }, 2000));
    const QImage bars = Shown(*form);
    form->menu_sig->Click();  // signal style
    EXPECT_EQ(form->GraphMode, 4);
    EXPECT_NE(Shown(*form), bars);
    EXPECT_EQ(Shown(*form), LivePicture(*form));
}

TEST_F(TrayWindow, StartingMinimisedGoesStraightToTheTray) {
    auto form = MakeTrayForm();
    form->Tag = 1;  // "minimized" as the settings file holds it
    monitor::ShowMainWindow(*form);
    QApplication::processEvents();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->Tag, 1);
    EXPECT_EQ(Shown(*form), LivePicture(*form));
    const QImage first = Shown(*form);
    script_.SetCounters(2, 1000 + 9000, 500);
    form->Timer1Timer();
    EXPECT_NE(Shown(*form), first);
    EXPECT_FALSE(form->isVisible());
    // Restoring shows the window for the first time.
    Notify(*form, QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Tag, 0);
}

TEST_F(TrayWindow, WithoutATrayMinimisingLeavesTheWindowMinimised) {
    auto form = MakeTrayForm(false);
    MinimiseByUser(*form);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(form->Tag, 0);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isMinimized());
    EXPECT_EQ(Shown(*form), ProgramPicture());
    form->showNormal();
    EXPECT_FALSE(form->isMinimized());
    EXPECT_EQ(form->Tag, 0);
}

// Where minimising cannot reach the tray (native Wayland), the icon still brings the window back.
TEST_F(TrayWindow, TheIconBringsBackAWindowMinimisedOutsideTheTray) {
    auto form = MakeTrayForm(false);
    MinimiseByUser(*form);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    ASSERT_TRUE(form->isMinimized());
    ASSERT_EQ(form->Tag, 0);
    Notify(*form, QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(form->isMinimized());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->Tag, 0);
    EXPECT_EQ(Shown(*form), ProgramPicture());
}

TEST_F(TrayWindow, StartingMinimisedWithoutATrayShowsTheWindowMinimised) {
    auto form = MakeTrayForm(false);
    form->Tag = 1;
    monitor::ShowMainWindow(*form);
    QApplication::processEvents();
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->isMinimized());
    // The window is what the user has: redraws and layout go to it, not to a missing icon.
    EXPECT_EQ(form->Tag, 0);
}

TEST_F(TrayWindow, ClosingRemovesTheIcon) {
    auto form = MakeTrayForm();
    form->show();
    form->close();
    EXPECT_FALSE(Icon(*form)->IsAdded());
}

}  // namespace
