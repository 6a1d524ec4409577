#include "dialogs/form2.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>

#include "support/dialog_fixture.h"
#include "support/widget_texts.h"

namespace dialogs {
namespace {

using testsupport::Rows;
using testsupport::ScriptedLoader;

using Form2Test = testsupport::DialogTest;

TEST_F(Form2Test, ShowsTheParametersWithTheServerInUseMarked) {
    script.SetNetworkParams("vesmo-host", "example.jp", 8, "scope-a", 0, 1, 0);
    script.AddDnsServer("192.168.0.1");
    script.AddDnsServer("192.168.0.2");
    script.SetCurrentDnsServer(1);
    TForm2 form(ScriptedLoader(), messages.Fn());

    EXPECT_TRUE(messages.texts.isEmpty());
    EXPECT_EQ(form.Edit1->text(), "vesmo-host");
    EXPECT_EQ(form.Edit2->text(), "example.jp");
    EXPECT_EQ(form.Edit3->text(), "scope-a");
    EXPECT_EQ(form.ComboBox1->currentText(), "hノード");
    EXPECT_EQ(form.ComboBox1->count(), 4);  // the items stay as designed
    EXPECT_EQ(form.StaticText9->text(), "無効");
    EXPECT_EQ(form.StaticText10->text(), "有効");
    EXPECT_EQ(form.StaticText11->text(), "不使用");
    EXPECT_EQ(Rows(form.ListBox1), (QStringList{" 192.168.0.1", "*192.168.0.2"}));
    EXPECT_EQ(script.Calls("GetNetworkParams"), 2);  // size query, then the reading
}

TEST_F(Form2Test, DnsRowsWithoutAServerInUseOrWithoutAnyServer) {
    script.AddDnsServer("10.0.0.1");
    script.AddDnsServer("10.0.0.2");
    script.SetCurrentDnsServer(-1);
    {
        TForm2 form(ScriptedLoader(), messages.Fn());
        EXPECT_EQ(Rows(form.ListBox1), (QStringList{" 10.0.0.1", " 10.0.0.2"}));
    }
    script.Reset();
    TForm2 form(ScriptedLoader(), messages.Fn());
    EXPECT_EQ(Rows(form.ListBox1), QStringList{" "});
}

TEST_F(Form2Test, NodeTypesOutsideThePublishedOnesReadUnknown) {
    for (const std::uint32_t type : {0u, 3u}) {
        script.SetNetworkParams("h", "", type, "", 1, 0, 1);
        TForm2 form(ScriptedLoader(), messages.Fn());
        EXPECT_EQ(form.ComboBox1->currentText(), "不明") << type;
        EXPECT_EQ(form.StaticText9->text(), "有効");
        EXPECT_EQ(form.StaticText11->text(), "使用");
    }
}

TEST_F(Form2Test, AFailedReadingReportsOnceAndLeavesTheDesign) {
    const struct {
        std::uint32_t code;
        const char* text;
    } cases[] = {
        {iphlp::ERROR_NO_DATA, "ネットワークアダプタが見つかりませんでした。"},
        {iphlp::ERROR_NOT_SUPPORTED,
         "ネットワーク情報取得はこのシステムではサポートされていません。"},
        {iphlp::ERROR_GEN_FAILURE, "ネットワーク情報取得時にエラーが発生しました。"},
    };
    for (const auto& c : cases) {
        script.SetNetworkParams("h", "d", 8, "s", 0, 0, 0);
        script.SetNetworkParamsResult(c.code);
        messages.texts.clear();
        TForm2 form(ScriptedLoader(), messages.Fn());
        EXPECT_EQ(messages.texts, QStringList{QString::fromUtf8(c.text)}) << c.code;
        EXPECT_EQ(form.Edit1->text(), "");
        EXPECT_EQ(form.ListBox1->count(), 0);
        EXPECT_EQ(form.StaticText9->text(), "有効");
        EXPECT_EQ(form.StaticText10->text(), "有効");
        EXPECT_EQ(form.StaticText11->text(), "有効");
        EXPECT_FALSE(form.isClosed());
    }
}

TEST_F(Form2Test, DesignPositionsFontsAndWindow) {
    TForm2 form(ScriptedLoader(), messages.Fn());
    EXPECT_EQ(form.size(), QSize(302, 353));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());  // not resizable
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(form.windowTitle(), "ネットワーク情報");
    EXPECT_EQ(form.parentWidget(), nullptr);  // a window of its own, not the opener's child
    EXPECT_EQ(form.font().family(), "ＭＳ Ｐゴシック");
    EXPECT_EQ(form.font().pixelSize(), 12);
    // Fields sit at their design places unless their caption, in the face at hand, would run
    // into them: then they start just clear of it and keep their right edge.
    const auto expect_field = [](const QWidget* caption, const QWidget* field, QRect design) {
        const int left = std::max(design.left(), caption->geometry().right() + 3);
        EXPECT_EQ(field->geometry(), QRect(QPoint(left, design.top()), design.bottomRight()))
            << field->objectName().toStdString();
    };
    expect_field(form.StaticText1, form.Edit1, QRect(86, 14, 195, 24));
    expect_field(form.StaticText3, form.ListBox1, QRect(98, 72, 183, 35));
    expect_field(form.StaticText5, form.ComboBox1, QRect(107, 134, 174, 24));
    expect_field(form.StaticText4, form.Edit3, QRect(164, 163, 117, 24));
    EXPECT_EQ(form.StaticText11->y(), 273);
    EXPECT_EQ(form.StaticText11->height(), 21);
    EXPECT_EQ(form.Button2->geometry(), QRect(112, 313, 75, 25));
    EXPECT_EQ(form.Button2->text(), "閉じる(&X)");
    EXPECT_EQ(form.Button2->font().pixelSize(), 13);
    EXPECT_EQ(form.StaticText4->pos(), QPoint(18, 165));
    EXPECT_EQ(form.StaticText4->text(), "NetBIOSスコープID");
    EXPECT_EQ(form.StaticText4->font().pixelSize(), 17);
    EXPECT_EQ(form.StaticText4->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(form.Edit1->font().pixelSize(), 16);
}

TEST_F(Form2Test, EnterInAFieldLeavesTheDialogOpen) {
    TForm2 form(ScriptedLoader(), messages.Fn());
    form.show();
    for (QLineEdit* field : {form.Edit1, form.Edit2, form.Edit3}) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Enter);
        EXPECT_TRUE(form.isVisible()) << field->objectName().toStdString();
    }
    EXPECT_FALSE(form.isClosed());
}

TEST_F(Form2Test, CloseButtonClosesAndReleasesTheModule) {
    TForm2 form(ScriptedLoader(), messages.Fn());
    form.show();
    form.Button2->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.isClosed());
}

}  // namespace
}  // namespace dialogs
