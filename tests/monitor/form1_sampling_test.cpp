#include <QFile>

#include "monitor/form_fixture.h"

namespace {

using testsupport::FormTest;

class SamplingWindow : public FormTest {
  protected:
    void SetUp() override {
        script_.AddAdapter(2, "eth0", "00-A0-C9-12-34-56", "10.0.0.2/24");
        script_.AddAdapter(3, "eth1", "00-A0-C9-12-34-57", "10.0.1.2/24");
        script_.SetCounters(2, 1000, 500);
        script_.SetCounters(3, 0, 0);
    }
};

TEST_F(SamplingWindow, OneTickShowsRateTextAndTotals) {
    auto form = MakeForm();
    ASSERT_FALSE(form->Terminated());
    form->Timer1.SetInterval(1000);
    EXPECT_EQ(form->Label1->text(), "--.- bps / --.- bps ");
    script_.SetCounters(2, 1000 + 1250, 500);
    form->Timer1Timer();
    EXPECT_EQ(form->RateHistory.history_pos, 1);
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[1], 10000.0);
    EXPECT_EQ(form->Label1->text(), "0.00 bps / 10.0 kbps ");
    EXPECT_EQ(form->Hint, "全データ量\n受信： 2.25 kByte\n送信： 500 Byte");
    EXPECT_EQ(form->tray_tip, "全データ量／受信：2.25 kByte／送信：500 Byte");
    // The automatic scale follows the largest sample.
    EXPECT_EQ(form->menu_rcvdauto->Tag, 50000);
    EXPECT_EQ(form->menu_sentauto->Tag, 100);
}

TEST_F(SamplingWindow, TwentiethTickWritesSlotZero) {
    auto form = MakeForm();
    for (int i = 0; i < 20; ++i) form->Timer1Timer();
    EXPECT_EQ(form->RateHistory.history_pos, 0);
}

TEST_F(SamplingWindow, FailingAdapterReportsOnceAndNeverGoesNegative) {
    auto form = MakeForm();
    form->Timer1.SetInterval(1000);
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
    EXPECT_DOUBLE_EQ(form->RateHistory.rcvd[3], 0.0);
    EXPECT_DOUBLE_EQ(form->RateHistory.sent[3], 0.0);
    for (double v : form->RateHistory.rcvd) EXPECT_GE(v, 0.0);
}

TEST_F(SamplingWindow, ArgumentSelectsAdapterInCapitals) {
    auto form = MakeForm({"00-a0-c9-12-34-57"});
    EXPECT_TRUE(form->menu_if->Items(2)->Checked());
    EXPECT_FALSE(form->menu_adapall->Checked());
    EXPECT_EQ(form->menu_if->Tag, 1);
    EXPECT_TRUE(OpenMessages().isEmpty());
    EXPECT_EQ(form->menu_if->Items(2)->Hint, "00-A0-C9-12-34-57");
    EXPECT_EQ(form->menu_if->Items(1)->Caption(), "eth0");
}

TEST_F(SamplingWindow, TwoArgumentsAreIgnored) {
    auto form = MakeForm({"00-a0-c9-12-34-57", "x"});
    EXPECT_TRUE(form->menu_adapall->Checked());
    EXPECT_TRUE(OpenMessages().isEmpty());
}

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
    env.module_folders = {dir_.path().toStdString()};
    monitor::TForm1 form(std::move(env));
    EXPECT_TRUE(form.Terminated());
    EXPECT_EQ(fatal_messages_, std::vector<QString>{"DLL Load Error."});
    EXPECT_EQ(form.menu_if->Count(), 1);
    EXPECT_FALSE(form.Timer1.Enabled());
    EXPECT_EQ(script_.Calls("GetAdaptersInfo"), 0);
}

TEST_F(SamplingWindow, TruncatedModuleTakesTheLoadErrorPath) {
    QFile whole(QStringLiteral(VESMO_SCRIPTED_DIR "/vesmo-iphlp.so"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile cut(dir_.filePath(QStringLiteral("vesmo-iphlp.so")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(3000));
    cut.close();
    monitor::FormEnvironment env = Environment();
    env.module_folders = {dir_.path().toStdString()};
    monitor::TForm1 form(std::move(env));
    EXPECT_TRUE(form.Terminated());
    EXPECT_EQ(fatal_messages_, std::vector<QString>{"DLL Load Error."});
    EXPECT_EQ(script_.Calls("GetAdaptersInfo"), 0);
}

TEST_F(SamplingWindow, AdapterListFailureMessages) {
    struct Case {
        std::uint32_t code;
        const char* text;
    };
    for (const Case c : {Case{50, "このＯＳではアダプタ情報の取得はできません。"},
                         Case{232, "このＰＣにはアダプタ情報がありません。"},
                         Case{31, "アダプタ情報の取得時にエラーが発生しました。"}}) {
        script_.SetAdaptersInfoResult(c.code);
        auto form = MakeForm();
        EXPECT_EQ(form->menu_if->Count(), 1);
        ASSERT_FALSE(OpenMessages().isEmpty());
        EXPECT_EQ(OpenMessages().front(), QString::fromUtf8(c.text));
        CloseMessages();
    }
}

TEST_F(SamplingWindow, SwitchingInterfaceClearsHistoryAndRebases) {
    auto form = MakeForm();
    form->Timer1.SetInterval(1000);
    script_.SetCounters(2, 5000, 500);
    form->Timer1Timer();
    ASSERT_GT(form->RateHistory.rcvd[1], 0.0);
    form->menu_if->Items(1)->Click();
    EXPECT_TRUE(form->menu_if->Items(1)->Checked());
    for (double v : form->RateHistory.rcvd) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(form->Label1->text(), "--.- bps / --.- bps ");
    EXPECT_EQ(form->RateHistory.history_pos, 1);
    script_.SetCounters(2, 5125, 500);
    form->Timer1Timer();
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
    EXPECT_EQ(form->menu_sent->Tag, 9);
    EXPECT_EQ(form->menu_rcvd->Tag, 9);
    EXPECT_TRUE(form->menu_adapall->Checked());
    EXPECT_TRUE(form->Timer1.Enabled());
}

}  // namespace
