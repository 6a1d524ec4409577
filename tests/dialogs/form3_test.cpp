#include "dialogs/form3.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>

#include "base/design_fonts.h"
#include "dialogs/dropdown_width.h"
#include "platform/vcl/form_controls.h"
#include "support/dialog_fixture.h"
#include "support/scoped_variable.h"
#include "support/widget_texts.h"

namespace dialogs {
namespace {

using testsupport::Items;
using testsupport::Rows;
using testsupport::ScriptedLoader;

QColor ListColour(const QListWidget* list) { return list->palette().color(QPalette::Base); }
QColor WindowColour() { return QApplication::palette().color(QPalette::Base); }
QColor ButtonFace() { return QApplication::palette().color(QPalette::Button); }

class Form3Test : public testsupport::DialogTest {
  protected:
    // Lease times are shown in local time.
    testsupport::FixedTimeZone zone_;
};

TEST_F(Form3Test, ListsEveryAdapterAndShowsTheChosenOne) {
    script.AddAdapter(2, "eth0 virtio_net", "52-54-00-12-34-56", "192.168.1.10/24");
    script.AddAdapter(3, "eth1", "00-0C-29-4F-8E-35", "10.0.0.5/8");
    script.AddAdapter(7, "tun0", "", "172.16.0.1/16");
    TForm3 form(ScriptedLoader(), messages.Fn());

    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(Items(form.ComboBox1), (QStringList{"eth0 virtio_net", "eth1", "tun0"}));
    EXPECT_EQ(form.ComboBox1->currentIndex(), 0);
    EXPECT_EQ(form.StaticText3->text(), "52-54-00-12-34-56");
    EXPECT_EQ(form.ComboBox2->currentText(), "192.168.1.10");
    EXPECT_EQ(form.Edit1->text(), "255.255.255.0");

    form.ComboBox1->setCurrentIndex(2);
    EXPECT_EQ(form.StaticText3->text(), "00");  // no hardware address: the first byte alone
    EXPECT_EQ(Items(form.ComboBox2), QStringList{"172.16.0.1"});
    EXPECT_EQ(form.Edit1->text(), "255.255.0.0");
    form.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(form.StaticText3->text(), "00-0C-29-4F-8E-35");
    EXPECT_EQ(form.Edit1->text(), "255.0.0.0");
}

TEST_F(Form3Test, SeveralAddressesTheMaskFollowsTheChosenOne) {
    script.AddAdapter(2, "eth0", "52-54-00-12-34-56", "192.168.1.10/24");
    script.AddAdapterAddress(2, "10.1.2.3/8");
    script.AddAdapterAddress(2, "172.20.0.9/12");
    TForm3 form(ScriptedLoader(), messages.Fn());

    EXPECT_EQ(Items(form.ComboBox2), (QStringList{"192.168.1.10", "10.1.2.3", "172.20.0.9"}));
    EXPECT_EQ(form.ComboBox2->currentIndex(), 0);
    EXPECT_EQ(form.Edit1->text(), "255.255.255.0");
    form.ComboBox2->setCurrentIndex(2);
    EXPECT_EQ(form.Edit1->text(), "255.240.0.0");
    form.ComboBox2->setCurrentIndex(1);
    EXPECT_EQ(form.Edit1->text(), "255.0.0.0");
}

TEST_F(Form3Test, AddressListsShowAtLeastTheEntryInsideTheRecord) {
    script.AddAdapter(2, "eth0", "52-54-00-12-34-56", "192.168.1.10/24");
    script.AddAdapter(3, "eth1", "52-54-00-12-34-57", "192.168.2.10/24");
    script.AddAdapterServer(3, kScriptGateway, "192.168.2.1");
    script.AddAdapterServer(3, kScriptGateway, "192.168.2.254");
    TForm3 form(ScriptedLoader(), messages.Fn());

    EXPECT_EQ(Rows(form.ListBox1), QStringList{""});  // no gateway: one empty row
    form.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(Rows(form.ListBox1), (QStringList{"192.168.2.1", "192.168.2.254"}));
}

TEST_F(Form3Test, DhcpOffGreysTheDhcpFieldsAndOnRestoresThem) {
    script.AddAdapter(2, "static", "52-54-00-12-34-56", "192.168.1.10/24");
    script.AddAdapter(3, "dynamic", "52-54-00-12-34-57", "192.168.2.10/24");
    script.SetAdapterDhcp(3, 1, 1015304829, 1015391229);
    script.AddAdapterServer(3, kScriptDhcpServer, "192.168.2.1");
    TForm3 form(ScriptedLoader(), messages.Fn());

    EXPECT_EQ(form.StaticText41->text(), "無効");
    for (const QWidget* widget :
         {static_cast<QWidget*>(form.StaticText8), static_cast<QWidget*>(form.StaticText12),
          static_cast<QWidget*>(form.StaticText13), static_cast<QWidget*>(form.ListBox2)})
        EXPECT_FALSE(widget->isEnabled()) << widget->objectName().toStdString();
    EXPECT_EQ(form.ListBox2->count(), 0);
    EXPECT_EQ(ListColour(form.ListBox2), ButtonFace());
    EXPECT_EQ(form.StaticText14->text(), "");
    EXPECT_EQ(form.StaticText15->text(), "");

    form.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(form.StaticText41->text(), "有効");
    for (const QWidget* widget :
         {static_cast<QWidget*>(form.StaticText8), static_cast<QWidget*>(form.StaticText12),
          static_cast<QWidget*>(form.StaticText13), static_cast<QWidget*>(form.ListBox2)})
        EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    EXPECT_EQ(Rows(form.ListBox2), QStringList{"192.168.2.1"});
    EXPECT_EQ(ListColour(form.ListBox2), WindowColour());
    EXPECT_EQ(form.StaticText14->text(), "Tue Mar 05 14:07:09 2002");
    EXPECT_EQ(form.StaticText15->text(), "Wed Mar 06 14:07:09 2002");

    form.ComboBox1->setCurrentIndex(0);  // and back: greyed and emptied again
    EXPECT_EQ(form.ListBox2->count(), 0);
    EXPECT_FALSE(form.ListBox2->isEnabled());
    EXPECT_EQ(form.StaticText14->text(), "");
}

TEST_F(Form3Test, LeaseTimeThatCannotBeConvertedShowsEmpty) {
    script.AddAdapter(2, "dynamic", "52-54-00-12-34-57", "192.168.2.10/24");
    script.SetAdapterDhcp(2, 1, 1015304829, std::numeric_limits<std::int64_t>::max());
    TForm3 form(ScriptedLoader(), messages.Fn());
    EXPECT_EQ(form.StaticText14->text(), "Tue Mar 05 14:07:09 2002");
    EXPECT_EQ(form.StaticText15->text(), "");
}

TEST_F(Form3Test, WinsFillsBothListsAfterAnAdapterWithout) {
    script.AddAdapter(2, "no wins", "52-54-00-12-34-56", "192.168.1.10/24");
    script.AddAdapter(3, "wins", "52-54-00-12-34-57", "192.168.2.10/24");
    script.SetAdapterWins(3, 1);
    script.AddAdapterServer(3, kScriptPrimaryWins, "192.168.2.3");
    script.AddAdapterServer(3, kScriptPrimaryWins, "192.168.2.4");
    script.AddAdapterServer(3, kScriptSecondaryWins, "192.168.2.5");
    TForm3 form(ScriptedLoader(), messages.Fn());

    EXPECT_EQ(form.StaticText42->text(), "無効");
    EXPECT_FALSE(form.ListBox3->isEnabled());
    EXPECT_FALSE(form.ListBox4->isEnabled());
    EXPECT_FALSE(form.StaticText10->isEnabled());
    EXPECT_EQ(ListColour(form.ListBox3), ButtonFace());
    EXPECT_EQ(form.ListBox3->count(), 0);

    form.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(form.StaticText42->text(), "有効");
    EXPECT_TRUE(form.ListBox3->isEnabled());
    EXPECT_TRUE(form.ListBox4->isEnabled());
    EXPECT_TRUE(form.StaticText11->isEnabled());
    EXPECT_EQ(ListColour(form.ListBox3), WindowColour());
    EXPECT_EQ(ListColour(form.ListBox4), WindowColour());
    EXPECT_EQ(Rows(form.ListBox3), (QStringList{"192.168.2.3", "192.168.2.4"}));
    EXPECT_EQ(Rows(form.ListBox4), QStringList{"192.168.2.5"});
}

TEST_F(Form3Test, TrafficPageShowsTheInterfaceEntryWith64BitValues) {
    script.AddAdapter(2, "eth0", "52-54-00-12-34-56", "192.168.1.10/24");
    script.AddAdapter(3, "fast", "52-54-00-12-34-57", "192.168.2.10/24");
    script.SetIfDetails(2, iphlp::MIB_IF_TYPE_ETHERNET, 1500, 100000000, 2, 0);
    script.SetIfDetails(3, iphlp::MIB_IF_TYPE_PPP, 9000, 100000000000ull, 0, 5);
    script.SetCounters(2, 0, 12345);
    script.SetCounters(3, 5378639205ull, 4294967296ull);
    TForm3 form(ScriptedLoader(), messages.Fn());

    EXPECT_EQ(form.StaticText19->text(), "ethernet");
    EXPECT_EQ(form.Edit2->text(), "1500");
    EXPECT_EQ(form.StaticText20->text(), "100Mbps");
    EXPECT_EQ(form.StaticText43->text(), "有効");  // 2, down in the published numbering
    EXPECT_EQ(form.StaticText23->text(), " For WAN: No information.\n For LAN: Non operational.");
    EXPECT_EQ(form.CounterFields[0]->text(), "0 Bytes");
    EXPECT_EQ(form.CounterFields[6]->text(), "12345 Bytes");
    EXPECT_EQ(form.CounterFields[3]->text(), "0 破棄 packets");
    EXPECT_EQ(form.CounterFields[11]->text(), "0");  // the queue length alone

    form.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(form.StaticText19->text(), "ppp");
    EXPECT_EQ(form.Edit2->text(), "9000");
    EXPECT_EQ(form.StaticText20->text(), "100Gbps");
    EXPECT_EQ(form.StaticText43->text(), "無効");
    EXPECT_EQ(form.StaticText23->text(), " For WAN: No information.\n For LAN: Available.");
    EXPECT_EQ(form.CounterFields[0]->text(), "5378639205 Bytes");
    EXPECT_EQ(form.CounterFields[6]->text(), "4294967296 Bytes");
}

TEST_F(Form3Test, StatusBeyondTheTableKeepsTheFieldAndRefreshRereadsTheChosenAdapter) {
    script.AddAdapter(2, "eth0", "52-54-00-12-34-56", "192.168.1.10/24");
    script.AddAdapter(3, "eth1", "52-54-00-12-34-57", "192.168.2.10/24");
    script.SetIfDetails(3, iphlp::MIB_IF_TYPE_ETHERNET, 1500, 1000000000, 1, 2);
    TForm3 form(ScriptedLoader(), messages.Fn());
    form.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(form.StaticText23->text(),
              " For WAN: Cable disconnected.\n For LAN: No information.");

    script.SetIfDetails(3, iphlp::MIB_IF_TYPE_ETHERNET, 1500, 1000000000, 1, 6);
    script.SetCounters(3, 777, 888);
    const int calls = script.Calls("GetIfEntry");
    form.Button4->click();
    EXPECT_EQ(script.Calls("GetIfEntry"), calls + 1);
    EXPECT_EQ(form.StaticText23->text(),
              " For WAN: Cable disconnected.\n For LAN: No information.");
    EXPECT_EQ(form.CounterFields[0]->text(), "777 Bytes");  // eth1 again, not eth0
    EXPECT_EQ(form.StaticText20->text(), "1000Mbps");
}

TEST_F(Form3Test, FailingInterfaceEntryReportsAndKeepsThePreviousValues) {
    script.AddAdapter(2, "eth0", "52-54-00-12-34-56", "192.168.1.10/24");
    script.AddAdapter(3, "gone", "52-54-00-12-34-57", "192.168.2.10/24");
    script.SetIfDetails(2, iphlp::MIB_IF_TYPE_ETHERNET, 1500, 100000000, 1, 5);
    script.SetCounters(2, 1111, 2222);
    script.SetFailing(3, 1);
    TForm3 form(ScriptedLoader(), messages.Fn());
    EXPECT_TRUE(messages.texts.isEmpty());

    form.ComboBox1->setCurrentIndex(1);
    EXPECT_EQ(messages.texts, QStringList{"インターフェース情報の取得時にエラーが発生しました。"});
    EXPECT_EQ(form.StaticText3->text(), "52-54-00-12-34-57");  // the settings page did change
    EXPECT_EQ(form.CounterFields[0]->text(), "1111 Bytes");
    EXPECT_EQ(form.CounterFields[6]->text(), "2222 Bytes");
    EXPECT_EQ(form.StaticText20->text(), "100Mbps");
    EXPECT_EQ(form.Edit2->text(), "1500");
}

TEST_F(Form3Test, FailingInterfaceEntryFromTheStartKeepsTheInitialTexts) {
    script.AddAdapter(2, "gone", "52-54-00-12-34-56", "192.168.1.10/24");
    script.SetFailing(2, 1);
    TForm3 form(ScriptedLoader(), messages.Fn());
    EXPECT_EQ(messages.texts.size(), 1);
    EXPECT_EQ(form.StaticText43->text(), "有効");
    EXPECT_EQ(form.CounterFields[0]->text(), "インターフェースが使用できません。");
    EXPECT_EQ(form.StaticText23->text(), "インターフェースが使用できません。");
}

TEST_F(Form3Test, AdapterListFailuresReportAndLeaveEveryHandlerIdle) {
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {iphlp::ERROR_NOT_SUPPORTED, "このＯＳではアダプタ情報の取得はできません。"},
        {iphlp::ERROR_NO_DATA, "このＰＣにはアダプタ情報がありません。"},
        {iphlp::ERROR_GEN_FAILURE, "アダプタ情報の取得時にエラーが発生しました。"},
    };
    for (const auto& c : cases) {
        script.Reset();
        script.AddAdapter(2, "eth0", "52-54-00-12-34-56", "192.168.1.10/24");
        script.SetAdaptersInfoResult(c.code);
        messages.texts.clear();
        TForm3 form(ScriptedLoader(), messages.Fn());
        EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.text)}) << c.code;
        EXPECT_EQ(form.ComboBox1->count(), 0);
        EXPECT_EQ(form.StaticText3->text(), "00-00-00-00-00-00");
        EXPECT_EQ(form.ComboBox2->currentText(), "ComboBox2");
        EXPECT_EQ(form.Edit1->text(), "Edit1");
        form.Button4->click();
        EXPECT_EQ(script.Calls("GetIfEntry"), 0);
        EXPECT_EQ(messages.texts.size(), 1);
    }
}

TEST_F(Form3Test, OpensOnTheTrafficPageAndSwitchingPagesReadsNothing) {
    script.AddAdapter(2, "eth0", "52-54-00-12-34-56", "192.168.1.10/24");
    TForm3 form(ScriptedLoader(), messages.Fn());
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet2);
    const int calls = script.Calls("GetIfEntry");
    form.PageControl1->setCurrentWidget(form.TabSheet1);
    form.PageControl1->setCurrentWidget(form.TabSheet2);
    EXPECT_EQ(script.Calls("GetIfEntry"), calls);
}

TEST_F(Form3Test, DesignPositionsFontsAndWindow) {
    script.AddAdapter(2, "eth0", "52-54-00-12-34-56", "192.168.1.10/24");
    TForm3 form(ScriptedLoader(), messages.Fn());
    EXPECT_EQ(form.size(), QSize(381, 502));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.windowTitle(), "アダプタ情報");
    EXPECT_EQ(form.parentWidget(), nullptr);
    EXPECT_EQ(form.ComboBox1->geometry(), QRect(75, 6, 300, 24));
    EXPECT_FALSE(form.ComboBox1->isEditable());
    EXPECT_TRUE(form.ComboBox2->isEditable());
    EXPECT_EQ(form.PageControl1->geometry(), QRect(8, 32, 365, 433));
    EXPECT_EQ(form.PageControl1->tabText(0), "設定");
    EXPECT_EQ(form.PageControl1->tabText(1), "送受信量");
    EXPECT_EQ(form.Button5->geometry(), QRect(153, 472, 75, 25));
    EXPECT_EQ(form.StaticText3->geometry(), QRect(102, 8, 171, 21));
    EXPECT_EQ(form.StaticText3->font().family(), "ＭＳ ゴシック");
    EXPECT_EQ(form.StaticText3->font().pixelSize(), 17);
    EXPECT_EQ(form.ListBox4->geometry(), QRect(226, 378, 121, 24));
    EXPECT_EQ(form.StaticText11->pos(), QPoint(2, 378));
    // As designed, or as high as two lines of the face need, clear of the row below (79).
    const QRect status = form.StaticText23->geometry();
    EXPECT_EQ(status.topLeft(), QPoint(79, 34));
    EXPECT_EQ(status.width(), 274);
    EXPECT_GE(status.height(), 40);
    EXPECT_LE(status.bottom(), 78);
    EXPECT_GE(status.height(), std::min(78 - 34 + 1, 2 * form.StaticText23->fontMetrics().height() +
                                                         2 * form.StaticText23->frameWidth()));
    EXPECT_EQ(form.StaticText23->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(form.CounterFields[11]->geometry(), QRect(77, 351, 276, 21));
    EXPECT_EQ(form.CounterFields[11]->objectName(), "StaticText37");
    EXPECT_EQ(form.Button4->geometry(), QRect(118, 377, 121, 25));
    EXPECT_EQ(form.PaintBox1->font().pixelSize(), 16);
}

TEST_F(Form3Test, DropDownWidensToTheLongestOfTheFirstEightItems) {
    const std::string long_name = "Intel(R) Ethernet Controller X710 for 10GbE SFP+ #2";
    script.AddAdapter(2, "eth0", "52-54-00-12-34-56", "192.168.1.10/24");
    script.AddAdapter(3, long_name.c_str(), "52-54-00-12-34-57", "192.168.2.10/24");
    TForm3 form(ScriptedLoader(), messages.Fn());
    form.show();
    const int expected =
        QFontMetrics(form.PaintBox1->font()).horizontalAdvance(QString::fromStdString(long_name));
    ASSERT_GT(expected, form.ComboBox1->width());  // the case worth testing: wider than the box

    form.ComboBox1->showPopup();
    EXPECT_EQ(form.ComboBox1->view()->minimumWidth(), expected);
    EXPECT_GE(form.ComboBox1->view()->width(), expected);
    form.ComboBox1->hidePopup();

    form.ComboBox2->showPopup();  // short items: the list stays as wide as the box
    EXPECT_LT(form.ComboBox2->view()->minimumWidth(), form.ComboBox2->width());
    EXPECT_GE(form.ComboBox2->view()->width(), form.ComboBox2->width() - 2);
    form.ComboBox2->hidePopup();
}

TEST(DropDownWidth, CountsCp932BytesAndOnlyTheFirstEight) {
    // Three full-width characters are 6 bytes, longer than 5 ASCII letters.
    EXPECT_EQ(Cp932Length(QStringLiteral("全アダ")), 6);
    EXPECT_EQ(Cp932Length(QStringLiteral("abcde")), 5);
    EXPECT_EQ(LongestDropDownItem({"abcde", "全アダ", "xy"}, kDropDownCount), 1);
    // The first of equal lengths wins.
    EXPECT_EQ(LongestDropDownItem({"ab", "全", "cd"}, kDropDownCount), 0);
    // A ninth item does not count however long it is.
    QStringList items = {"a", "b", "c", "d", "e", "f", "g", "hh", "a very long ninth item"};
    EXPECT_EQ(LongestDropDownItem(items, kDropDownCount), 7);
    EXPECT_EQ(LongestDropDownItem({}, kDropDownCount), -1);
    const QFontMetrics metrics(vcl::DesignFont(base::kPGothic, 16));
    EXPECT_EQ(DropDownWidth(items, kDropDownCount, metrics), metrics.horizontalAdvance("hh"));
    EXPECT_EQ(DropDownWidth({}, kDropDownCount, metrics), 0);
}

}  // namespace
}  // namespace dialogs
