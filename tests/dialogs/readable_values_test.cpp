// The dialogs with the program's own Japanese faces: the longest value of a field shows whole,
// and no caption runs into its field.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>

#include "dialogs/form2.h"
#include "dialogs/form3.h"
#include "dialogs/form4.h"
#include "monitor/startup.h"
#include "support/address_bytes.h"
#include "support/dialog_fixture.h"
#include "support/scoped_variable.h"

namespace dialogs {
namespace {

using testsupport::Bytes;
using testsupport::Port;
using testsupport::ScriptedLoader;

class ReadableValues : public testsupport::DialogTest {
  protected:
    // The faces the program draws its design fonts with.
    void SetUp() override { monitor::SubstituteDesignFonts(); }
};

// A static text shows its text whole when its own measure of what it needs fits its size.
void ExpectWhole(QLabel* field, const QString& text) {
    field->setText(text);
    EXPECT_LE(field->sizeHint().width(), field->width())
        << field->objectName().toStdString() << " cuts " << text.toStdString();
}

template <typename Field>
void ExpectClear(const QWidget* caption, const Field* field) {
    EXPECT_LT(caption->geometry().right(), field->geometry().left())
        << caption->objectName().toStdString() << " runs into "
        << field->objectName().toStdString();
}

TEST_F(ReadableValues, NetworkDialogShowsEveryStateAndKeepsCaptionsOffTheirFields) {
    TForm2 form(ScriptedLoader(), messages.Fn());
    for (QLabel* state : {form.StaticText9, form.StaticText10})
        for (const char* text : {"有効", "無効"}) ExpectWhole(state, QString::fromUtf8(text));
    for (const char* text : {"使用", "不使用"})
        ExpectWhole(form.StaticText11, QString::fromUtf8(text));
    ExpectClear(form.StaticText1, form.Edit1);
    ExpectClear(form.StaticText2, form.Edit2);
    ExpectClear(form.StaticText3, form.ListBox1);
    ExpectClear(form.StaticText5, form.ComboBox1);
    ExpectClear(form.StaticText4, form.Edit3);
    ExpectClear(form.StaticText6, form.StaticText9);
    ExpectClear(form.StaticText7, form.StaticText10);
    ExpectClear(form.StaticText8, form.StaticText11);
    // What moved keeps its row and stays inside the dialog, the fields their right edge.
    EXPECT_EQ(form.Edit3->geometry().right(), 280);
    EXPECT_EQ(form.Edit3->y(), 163);
    EXPECT_EQ(form.StaticText11->y(), 273);
    EXPECT_LE(form.StaticText11->geometry().right(), form.width());
}

TEST_F(ReadableValues, AdapterDialogShowsWholeLeaseTimes) {
    const testsupport::FixedTimeZone zone;
    script.AddAdapter(3, "dynamic", "52-54-00-12-34-57", "192.168.2.10/24");
    script.SetAdapterDhcp(3, 1, 1015304829, 1015391229);
    TForm3 form(ScriptedLoader(), messages.Fn());
    // Among the widest: the longest names of day and month.
    for (const char* text :
         {"Wed Sep 30 22:22:22 2026", "Sun Dec 20 11:07:09 2026", "Thu May 28 00:00:00 2026"}) {
        ExpectWhole(form.StaticText14, QString::fromUtf8(text));
        ExpectWhole(form.StaticText15, QString::fromUtf8(text));
    }
    EXPECT_EQ(form.StaticText14->pos(), QPoint(106, 276));
    EXPECT_LE(form.StaticText14->geometry().right(), form.TabSheet1->width());
}

TEST_F(ReadableValues, ConnectionListShowsFiveDigitPorts) {
    iphlp::MIB_TCPROW row{};
    row.dwState = 5;  // established
    row.dwLocalAddr = Bytes(192, 168, 1, 10);
    row.dwLocalPort = Port(65535);
    row.dwRemoteAddr = Bytes(203, 0, 113, 200);
    row.dwRemotePort = Port(63388);
    script.SetTcpTable({row});
    TForm4 form(ScriptedLoader(), messages.Fn());
    ASSERT_EQ(form.Rows().rowCount(), 1);
    QTableView* view = form.ListView1;
    for (int column : {ConnectionListModel::kRemotePort, ConnectionListModel::kLocalPort}) {
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        const QSize needed = view->itemDelegate()->sizeHint(option, form.Rows().index(0, column));
        EXPECT_LE(needed.width(), view->horizontalHeader()->sectionSize(column)) << column;
    }
    // The address columns stay as designed.
    EXPECT_EQ(view->horizontalHeader()->sectionSize(ConnectionListModel::kRemoteAddress), 120);
}

}  // namespace
}  // namespace dialogs
