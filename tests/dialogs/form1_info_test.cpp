// The main window's information items open each dialog modally, on the right page, and
// destroy it once it closes.
#include <QPointer>
#include <QTabWidget>

#include "dialogs/form2.h"
#include "dialogs/form3.h"
#include "dialogs/form4.h"
#include "dialogs/programs_dialog.h"
#include "support/form_fixture.h"
#include "support/modal_answer.h"

namespace {

using testsupport::FormTest;
using testsupport::ModalAnswer;

struct Seen {
    QPointer<QWidget> dialog;
    QString class_name;
    QString page;
    bool modal = false;
};

// Notes what the modal window is, then closes it.
void NoteAndClose(QWidget* modal, Seen& seen) {
    seen.dialog = modal;
    seen.class_name = QString::fromLatin1(modal->metaObject()->className());
    seen.modal = modal->isModal() && modal->isVisible();
    if (auto* form3 = qobject_cast<dialogs::TForm3*>(modal))
        seen.page = form3->PageControl1->currentWidget()->objectName();
    modal->close();
}

class InformationItems : public FormTest {
  protected:
    void SetUp() override { script_.AddAdapter(2, "eth0", "00-A0-C9-12-34-56", "10.0.0.2/24"); }
};

TEST_F(InformationItems, EachItemOpensItsDialogModallyAndDestroysIt) {
    const struct {
        const char* item;
        const char* class_name;
        const char* page;
    } cases[] = {
        {"menu_netinfo", "dialogs::TForm2", ""},
        {"menu_adap", "dialogs::TForm3", "TabSheet1"},
        {"menu_flow", "dialogs::TForm3", "TabSheet2"},
        {"menu_report", "dialogs::TForm4", ""},
        {"menu_usage", "dialogs::UsageDialog", ""},
        {"menu_programs", "dialogs::ProgramsDialog", ""},
    };
    auto form = MakeForm();
    ASSERT_FALSE(form->Terminated());
    for (const auto& c : cases) {
        Seen seen;
        const ModalAnswer answer([&seen](QWidget* modal) { NoteAndClose(modal, seen); });
        vcl::TMenuItem* item = form->PopupMenu1->Find(QString::fromLatin1(c.item));
        ASSERT_NE(item, nullptr) << c.item;
        item->Click();  // returns when the dialog has closed
        EXPECT_TRUE(answer.Answered()) << c.item << ": no modal window";
        EXPECT_EQ(seen.class_name, c.class_name) << c.item;
        EXPECT_EQ(seen.page, c.page) << c.item;
        EXPECT_TRUE(seen.modal) << c.item;
        EXPECT_TRUE(seen.dialog.isNull()) << c.item << ": not destroyed after closing";
    }
}

TEST_F(InformationItems, TheUsageHistoryComesAfterTheDesignsItemsAndBeforeThePrograms) {
    auto form = MakeForm();
    vcl::TMenuItem* item = form->menu_info->Items(form->menu_info->Count() - 2);
    EXPECT_EQ(item, form->menu_usage);
    EXPECT_EQ(item->Caption(), QStringLiteral("使用量の履歴"));
}

TEST_F(InformationItems, AdapterDialogShowsTheSettingsPageWhateverWasShownLastTime) {
    auto form = MakeForm();
    Seen first;
    {
        const ModalAnswer answer([&first](QWidget* modal) { NoteAndClose(modal, first); });
        form->menu_flow->Click();
    }
    Seen second;
    {
        const ModalAnswer answer([&second](QWidget* modal) { NoteAndClose(modal, second); });
        form->menu_adap->Click();
    }
    EXPECT_EQ(first.page, "TabSheet2");
    EXPECT_EQ(second.page, "TabSheet1");
}

TEST_F(InformationItems, TheProgramsItemIsTheLastOfTheSubmenuAndSamplesAtTheWindowsPace) {
    auto form = MakeForm();
    EXPECT_EQ(form->menu_info->Items(form->menu_info->Count() - 1), form->menu_programs);
    EXPECT_EQ(form->menu_programs->Caption(), QStringLiteral("通信中のプログラム"));
    int interval = 0;
    const ModalAnswer answer([&interval](QWidget* modal) {
        if (auto* dialog = qobject_cast<dialogs::ProgramsDialog*>(modal))
            interval = dialog->SamplingInterval();
        modal->close();
    });
    form->menu_programs->Click();
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(interval, static_cast<int>(form->Timer1.Interval()));
}

}  // namespace
