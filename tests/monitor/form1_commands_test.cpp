// The appearance, scale and interval commands of the main window, with their modal boxes
// answered as a user would.
#include <QColorDialog>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "monitor/colors.h"
#include "monitor/translations.h"
#include "support/form_fixture.h"
#include "support/modal_answer.h"

namespace {

using testsupport::FormTest;

using testsupport::ModalAnswer;

void Cancel(QWidget* box) { qobject_cast<QDialog*>(box)->reject(); }

class CommandWindow : public FormTest {
  protected:
    void SetUp() override {
        form_ = MakeForm();
        ASSERT_FALSE(form_->Terminated());
    }
    bool StaysOnTop() const { return form_->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

    std::unique_ptr<monitor::TForm1> form_;
};

TEST_F(CommandWindow, CancelledColourBoxStillRederivesGradientColours) {
    ASSERT_FALSE(form_->menu_grad->Checked());
    form_->color1 = 0x123456;
    form_->color4 = 0xABCDEF;
    form_->color3 = 0x010101;
    QColor preset;
    ModalAnswer answer([&](QWidget* box) {
        preset = qobject_cast<QColorDialog*>(box)->currentColor();
        Cancel(box);
    });
    form_->menu_sent_color->Click();
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(preset, graph::ToQColor(0x123456));
    EXPECT_EQ(form_->color1, 0x123456u);
    EXPECT_EQ(form_->color4, 0x123456u);
    EXPECT_EQ(form_->color3, form_->color0);
    EXPECT_EQ(form_->color5, form_->color2);
}

TEST_F(CommandWindow, ChosenColourGoesToTheItemsTarget) {
    struct Target {
        vcl::TMenuItem* item;
        std::uint32_t* setting;
    };
    form_->menu_grad->Click();  // gradients on: the gradient colours keep what is chosen
    for (const Target& t : {Target{form_->menu_rcvd_color, &form_->color2},
                            Target{form_->menu_bg_gclr, &form_->color3},
                            Target{form_->menu_sent_gclr, &form_->color4}}) {
        ModalAnswer answer([](QWidget* box) {
            auto* dialog = qobject_cast<QColorDialog*>(box);
            dialog->setCurrentColor(QColor(1, 2, 3));
            dialog->accept();
        });
        t.item->Click();
        EXPECT_TRUE(answer.Answered());
        EXPECT_EQ(*t.setting, 0x030201u) << t.item->Name().toStdString();
    }
    EXPECT_EQ(form_->color5, 0x00FFFFu);
}

TEST_F(CommandWindow, GradientsOffInTheSignalStyleDarkenTheSeriesGradients) {
    form_->menu_sig->Click();
    ASSERT_EQ(form_->GraphMode, 4);
    form_->menu_grad->Click();  // on
    EXPECT_TRUE(form_->menu_sent_gclr->Visible());
    form_->color4 = 0x111111;
    form_->color5 = 0x222222;
    form_->color3 = 0x333333;
    form_->menu_grad->Click();  // off
    EXPECT_FALSE(form_->menu_sent_gclr->Visible());
    EXPECT_EQ(form_->color4, 0x666600u);  // 80 percent of the default background 0x808000
    EXPECT_EQ(form_->color5, 0x666600u);
    EXPECT_EQ(form_->color3, 0x808000u);
    // Another style alone does not re-derive them.
    form_->menu_bar->Click();
    EXPECT_EQ(form_->color4, 0x666600u);
}

TEST_F(CommandWindow, TwoLineSwitchRewritesTheSeparator) {
    using monitor::TForm1;
    EXPECT_EQ(TForm1::RateTextWithLineBreak("--.- bps / --.- bps ", true), "--.- bps \n --.- bps ");
    EXPECT_EQ(TForm1::RateTextWithLineBreak("1.23 kbps \n0.00 bps ", false),
              "1.23 kbps / 0.00 bps ");
    EXPECT_EQ(TForm1::RateTextWithLineBreak("no rate", true), "no rate");
    form_->menu_2line->Click();
    EXPECT_EQ(form_->Label1->Caption(), "--.- bps \n --.- bps ");
}

struct RefusedInput {
    const char* text;  // nullptr: Cancel
};

class RefusedInputTest : public CommandWindow, public testing::WithParamInterface<RefusedInput> {
  protected:
    // Types the text into the box the item opens; tells whether stay-on-top was off meanwhile.
    bool Answer(vcl::TMenuItem* item) {
        bool on_top_while_open = true;
        ModalAnswer answer([&](QWidget* box) {
            on_top_while_open = StaysOnTop();
            auto* input = qobject_cast<QInputDialog*>(box);
            if (GetParam().text == nullptr) {
                input->reject();
            } else {
                input->setTextValue(QString::fromUtf8(GetParam().text));
                input->accept();
            }
        });
        item->Click();
        EXPECT_TRUE(answer.Answered());
        return on_top_while_open;
    }
};

class RefusedRateTest : public RefusedInputTest {};
class RefusedIntervalTest : public RefusedInputTest {};

TEST_P(RefusedRateTest, RateBoxChangesNothingAndPutsStayOnTopBack) {
    ASSERT_TRUE(StaysOnTop());
    const auto tag = form_->menu_sentmanu->Tag;
    EXPECT_FALSE(Answer(form_->menu_sentmanu));
    EXPECT_EQ(form_->menu_sentmanu->Tag, tag);
    EXPECT_FALSE(form_->menu_sentmanu->Checked());
    EXPECT_TRUE(form_->menu_sentauto->Checked());
    EXPECT_EQ(form_->menu_sent->Tag, 9);
    EXPECT_TRUE(StaysOnTop());
}

TEST_P(RefusedIntervalTest, IntervalBoxChangesNothingAndPutsStayOnTopBack) {
    const auto interval = form_->Timer1.Interval();
    EXPECT_FALSE(Answer(form_->menu_intmanu));
    EXPECT_EQ(form_->menu_intmanu->Tag, 60000);
    EXPECT_EQ(form_->Timer1.Interval(), interval);
    EXPECT_EQ(form_->menu_interval->Tag, 1);
    EXPECT_FALSE(form_->menu_intmanu->Checked());
    EXPECT_TRUE(StaysOnTop());
}

// Cancel, and texts that are not a whole number of at least 1 in 32 bits.
std::vector<RefusedInput> RefusedEverywhere() {
    return {{nullptr}, {"0"}, {"-5"}, {"abc"}, {"1.5"}, {""}, {"2147483648"}};
}
std::vector<RefusedInput> RefusedIntervals() {
    std::vector<RefusedInput> inputs = RefusedEverywhere();
    inputs.push_back({"2147484"});  // seconds whose milliseconds would not fit 32 bits
    return inputs;
}
INSTANTIATE_TEST_SUITE_P(Table, RefusedRateTest, testing::ValuesIn(RefusedEverywhere()));
INSTANTIATE_TEST_SUITE_P(Table, RefusedIntervalTest, testing::ValuesIn(RefusedIntervals()));

TEST_F(CommandWindow, BoxLeavesANormalWindowNormal) {
    form_->always_on_top->Click();
    ASSERT_FALSE(StaysOnTop());
    ModalAnswer answer(Cancel);
    form_->menu_rcvdmanu->Click();
    EXPECT_TRUE(answer.Answered());
    EXPECT_FALSE(StaysOnTop());
}

TEST_F(CommandWindow, TypedMaximumRateIsCheckedAndChosen) {
    QString shown;
    ModalAnswer answer([&](QWidget* box) {
        auto* input = qobject_cast<QInputDialog*>(box);
        shown = input->textValue();
        input->setTextValue(QStringLiteral("100000"));
        input->accept();
    });
    form_->menu_sentmanu->Click();
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(shown, "10000000");
    EXPECT_EQ(form_->menu_sentmanu->Tag, 100000);
    EXPECT_TRUE(form_->menu_sentmanu->Checked());
    EXPECT_FALSE(form_->menu_sentauto->Checked());
    EXPECT_EQ(form_->menu_sent->Tag, 10);
    EXPECT_DOUBLE_EQ(form_->FullScale(form_->menu_sent), 100000.0);
    EXPECT_EQ(form_->menu_rcvd->Tag, 9);  // the other group keeps its choice
}

TEST_F(CommandWindow, IntervalBoxFirstShowsSixtySeconds) {
    QString shown;
    ModalAnswer answer([&](QWidget* box) {
        auto* input = qobject_cast<QInputDialog*>(box);
        shown = input->textValue();
        input->setTextValue(QStringLiteral("2"));
        input->accept();
    });
    form_->menu_intmanu->Click();
    EXPECT_TRUE(answer.Answered());
    EXPECT_EQ(shown, "60");
    EXPECT_EQ(form_->Timer1.Interval(), 2000u);
    EXPECT_EQ(form_->menu_intmanu->Tag, 2000);
    EXPECT_EQ(form_->menu_interval->Tag, 5);
    EXPECT_TRUE(form_->menu_intmanu->Checked());
}

TEST_F(CommandWindow, FixedItemsNeedNoBox) {
    form_->menu_sent->Items(0)->Click();  // 56kbps
    EXPECT_EQ(form_->menu_sent->Tag, 0);
    EXPECT_DOUBLE_EQ(form_->FullScale(form_->menu_sent), 56000.0);
    form_->menu_interval->Items(0)->Click();  // 1 second
    EXPECT_EQ(form_->Timer1.Interval(), 1000u);
    EXPECT_EQ(form_->menu_interval->Tag, 0);
}

TEST_F(CommandWindow, BoxesSpeakJapanese) {
    ASSERT_TRUE(monitor::LoadJapaneseTranslations(*QCoreApplication::instance()));
    QStringList buttons;
    ModalAnswer answer([&](QWidget* box) {
        for (const QPushButton* button : box->findChildren<QPushButton*>())
            buttons << button->text();
        Cancel(box);
    });
    form_->menu_intmanu->Click();
    EXPECT_TRUE(answer.Answered());
    EXPECT_TRUE(buttons.contains(QStringLiteral("キャンセル"))) << buttons.join('|').toStdString();
}

}  // namespace

namespace {

void Accept(QWidget* box) { qobject_cast<QDialog*>(box)->accept(); }

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The stored font as written by the close: the lines of one section, name in code page 932.
QByteArray FontSection(const QByteArray& file, const char* section) {
    const QByteArray head = QByteArray("[") + section + "]\r\n";
    const qsizetype from = file.indexOf(head);
    if (from < 0) return {};
    const qsizetype to = file.indexOf("\r\n[", from + head.size());
    return file.mid(from + head.size(), to < 0 ? -1 : to + 2 - from - head.size());
}

// "ＭＳ Ｐゴシック" in code page 932.
const QByteArray kPGothicCp932("\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e");

TEST_F(CommandWindow, FontBoxConfirmedUnchangedChangesNeitherFontNorFile) {
    const QFont label = form_->Label1->font();
    const QFont scale = form_->PaintBox1->font();
    for (vcl::TMenuItem* item : {form_->menu_fontdigit, form_->N1}) {
        ModalAnswer answer(Accept);
        item->Click();
        EXPECT_TRUE(answer.Answered());
    }
    EXPECT_EQ(form_->Label1->font(), label);
    EXPECT_EQ(form_->PaintBox1->font(), scale);
    form_->close();
    const QByteArray file = ReadFile(FolderFile(QStringLiteral("vesmo0.ini")));
    EXPECT_EQ(FontSection(file, "font"),
              "Charset=128\r\nColor=-2147483640\r\nName=" + kPGothicCp932 +
                  "\r\nSize=9\r\nbold=0\r\nitalic=0\r\n");
    EXPECT_EQ(FontSection(file, "font2"),
              "Charset=128\r\nName=" + kPGothicCp932 + "\r\nSize=9\r\nbold=0\r\nitalic=1\r\n");
}

// The round trip of a chosen font, and a name stored with a foundry by an earlier version.
TEST_F(CommandWindow, ChosenFontComesBackAtTheNextStartWithoutAFoundry) {
    ModalAnswer answer([](QWidget* box) {
        box->findChild<QListWidget*>(QStringLiteral("style_list"))->setCurrentRow(3);
        box->findChild<QLineEdit*>(QStringLiteral("size_edit"))->setText(QStringLiteral("12"));
        Accept(box);
    });
    form_->menu_fontdigit->Click();
    ASSERT_TRUE(answer.Answered());
    form_->close();
    form_.reset();
    const QString path = FolderFile(QStringLiteral("vesmo0.ini"));
    QByteArray file = ReadFile(path);
    EXPECT_EQ(FontSection(file, "font"),
              "Charset=128\r\nColor=-2147483640\r\nName=" + kPGothicCp932 +
                  "\r\nSize=12\r\nbold=1\r\nitalic=1\r\n");
    file.replace("[font2]\r\nCharset=128\r\nName=" + kPGothicCp932,
                 "[font2]\r\nCharset=128\r\nName=C059 [UKWN]");
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
    }
    form_ = MakeForm();
    EXPECT_EQ(form_->Label1->font().pixelSize(), 16);
    EXPECT_TRUE(form_->Label1->font().bold());
    EXPECT_TRUE(form_->Label1->font().italic());
    form_->close();
    EXPECT_TRUE(ReadFile(path).contains("[font2]\r\nCharset=128\r\nName=C059\r\nSize=9\r\n"));
}

}  // namespace
