// The appearance, scale and interval commands of the main window, with their modal boxes
// answered as a user would.
#include <QColorDialog>
#include <QInputDialog>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "monitor/colors.h"
#include "monitor/form_fixture.h"
#include "monitor/translations.h"

namespace {

using testsupport::FormTest;

// Answers the next modal box once it is open; gives up after a few seconds so that a command
// that opens no box cannot hang the test.
class ModalAnswer {
  public:
    explicit ModalAnswer(std::function<void(QWidget*)> answer) : answer_(std::move(answer)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                timer_.stop();
                answered_ = true;
                answer_(box);
            } else if (++polls_ > 500) {
                timer_.stop();
            }
        });
        timer_.start();
    }
    bool Answered() const { return answered_; }

  private:
    std::function<void(QWidget*)> answer_;
    QTimer timer_;
    int polls_ = 0;
    bool answered_ = false;
};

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
    EXPECT_EQ(preset, monitor::ColorFromRef(0x123456));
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
