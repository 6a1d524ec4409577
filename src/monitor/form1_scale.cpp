// Full-scale and interval commands.
#include "monitor/form1.h"
#include "platform/vcl/str_to_int.h"

namespace monitor {

// Cancelling, unreadable text and a number outside 1 to largest all give nullopt, so callers have
// a single refusal to handle.
std::optional<std::int32_t> TForm1::AskPositiveNumber(const QString& prompt, std::int64_t current,
                                                      std::int32_t largest) {
    QString text = QString::number(current);
    // A stay-on-top window would hide the box.
    SetStayOnTop(false);
    const bool confirmed = vcl::InputQuery(QStringLiteral("Vesmo"), prompt, text);
    // Runs before the cancel check, so a cancelled box also gets the window back on top.
    if (always_on_top->Checked()) SetStayOnTop(true);
    if (!confirmed) return std::nullopt;
    // Text that is no integer becomes -1, which the range check refuses.
    const std::int32_t value = vcl::StrToIntDef(text, -1);
    if (value <= 0 || value > largest) return std::nullopt;
    return value;
}

void TForm1::memu_rcvd56kClick(TMenuItem* sender) {
    TMenuItem* group = sender->Parent();
    const int i = sender->MenuIndex();
    const int n = group->Count();
    // The last item takes a typed rate; a refusal returns before the check mark or the group's Tag
    // changes.
    if (i == n - 1) {
        const auto bps = AskPositiveNumber(
            QStringLiteral("最大レートを入力してください（単位：bps）"), sender->Tag, INT32_MAX);
        if (!bps) return;
        sender->Tag = *bps;
    }
    sender->SetChecked(true);
    // The tick compares this index with Count() - 2 to detect automatic scaling.
    group->Tag = i;
    Redraw();
}

void TForm1::menu_1sClick(TMenuItem* sender) {
    const int i = sender->MenuIndex();
    const int n = menu_interval->Count();
    if (i == n - 1) {
        // Seconds whose milliseconds do not fit the timer's 32-bit interval are refused.
        constexpr std::int32_t kLargestSeconds = INT32_MAX / 1000;
        const auto seconds =
            AskPositiveNumber(QStringLiteral("表示間隔を入力してください（単位：秒）"),
                              sender->Tag / 1000, kLargestSeconds);
        if (!seconds) return;
        // Tags hold milliseconds: 5 typed is stored as 5000 and offered as 5 next time.
        sender->Tag = std::int64_t{*seconds} * 1000;
    }
    // Must precede ApplyChosenInterval, which finds the item through this Tag.
    menu_interval->Tag = i;
    ApplyChosenInterval();
}

}  // namespace monitor
