// The sampling tick, the counter reading and the interface menu.
#include <vector>

#include "monitor/form1.h"
#include "sampling/texts.h"
#include "sampling/tick.h"

namespace monitor {
namespace {

const QString kReadError = QStringLiteral("ネットワークの送受信量取得時にエラーが起きました。");

}  // namespace

sampling::Reading TForm1::ReadCounters() {
    std::vector<std::uint32_t> indexes;
    if (menu_adapall->Checked()) {
        for (int i = 1; i < menu_if->Count(); ++i)
            indexes.push_back(static_cast<std::uint32_t>(menu_if->Items(i)->Tag));
    } else {
        for (int i = 1; i < menu_if->Count(); ++i)
            if (menu_if->Items(i)->Checked())
                indexes.push_back(static_cast<std::uint32_t>(menu_if->Items(i)->Tag));
    }
    sampling::CounterReader reader({IfApi.GetIfEntry, IfApi.GetIfCounterTable});
    return reader.Read(indexes);
}

void TForm1::QueueMessage(const QString& text) {
    // During start-up a message holds start-up up, as a modal box does: the window and the first
    // tick come after the user has read it.
    if (starting_ && env_.startup_message)
        env_.startup_message(text);
    else
        Messages.Queue(text);
}

void TForm1::ReadBaseline() {
    const sampling::Reading reading = ReadCounters();
    Baseline.Rebase(reading);
    if (reading.failures > 0) QueueMessage(kReadError);
}

void TForm1::Timer1Timer() {
    // A message box's own event loop can deliver a tick while one runs; never nest them.
    if (in_tick_) return;
    in_tick_ = true;
    const sampling::Reading reading = ReadCounters();

    sampling::TickOptions options;
    options.interval_ms = Timer1.Interval();
    options.sent_first = menu_order0->Checked();
    options.two_lines = menu_2line->Checked();
    options.sent_auto = menu_sent->Tag == menu_sent->Count() - 2;
    options.rcvd_auto = menu_rcvd->Tag == menu_rcvd->Count() - 2;
    const sampling::TickResult tick =
        sampling::SampleTick(reading, options, {Baseline, RateHistory, ScatterHistory, Random});

    Hint = QString::fromStdString(tick.hint);
    setToolTip(Hint);
    SetTrayTip(QString::fromStdString(tick.tip));
    Label1->SetCaption(QString::fromStdString(tick.rate_text));
    if (tick.sent_auto_scale) menu_sentauto->Tag = static_cast<std::int64_t>(*tick.sent_auto_scale);
    if (tick.rcvd_auto_scale) menu_rcvdauto->Tag = static_cast<std::int64_t>(*tick.rcvd_auto_scale);

    // The label's size follows its text: keep it in the bottom right corner.
    if (Tag == 0 && menu_disp_digit->Checked())
        Label1->move(width() - Label1->width(), height() - Label1->height());
    Redraw();
    in_tick_ = false;
    // After the state is complete; at most one box is open, later ones are dropped.
    if (reading.failures > 0) Messages.Show(kReadError);
}

void TForm1::BuildInterfaceMenu() {
    if (IfApi.GetAdaptersInfo == nullptr) return;
    iphlp::ULONG size = 0;
    IfApi.GetAdaptersInfo(nullptr, &size);
    std::vector<unsigned char> buffer(size);
    auto* info = reinterpret_cast<iphlp::IP_ADAPTER_INFO*>(buffer.data());
    const iphlp::DWORD result = IfApi.GetAdaptersInfo(buffer.empty() ? nullptr : info, &size);
    if (result != iphlp::NO_ERROR) {
        if (result == iphlp::ERROR_NOT_SUPPORTED)
            QueueMessage(QStringLiteral("このＯＳではアダプタ情報の取得はできません。"));
        else if (result == iphlp::ERROR_NO_DATA)
            QueueMessage(QStringLiteral("このＰＣにはアダプタ情報がありません。"));
        else
            QueueMessage(QStringLiteral("アダプタ情報の取得時にエラーが発生しました。"));
        return;
    }
    int n = 0;
    for (const iphlp::IP_ADAPTER_INFO* a = info; a != nullptr; a = a->Next) {
        auto item = std::make_unique<TMenuItem>(QStringLiteral("menu_if%1").arg(++n),
                                                QString::fromLocal8Bit(a->Description));
        item->Tag = a->Index;
        item->Hint =
            QString::fromStdString(sampling::HardwareAddressText(a->Address, a->AddressLength));
        item->SetRadioItem(true);
        item->SetGroupIndex(0);
        item->OnClick = [this](TMenuItem* sender) { onifclick(sender); };
        menu_if->Add(std::move(item));
    }
}

void TForm1::SelectWantedAdapter() {
    for (int i = 0; i < menu_if->Count(); ++i) {
        if (menu_if->Items(i)->Hint == wanted_adapter) {
            menu_if->Items(i)->SetChecked(true);
            menu_if->Tag = 1;
        }
    }
    const QString advice = QStringLiteral(
        "\nウィンドウ上を右クリックして現れるメニューからインターフェースを選択してください。");
    if (menu_if->Tag == 0)
        QueueMessage(QStringLiteral("前回使用したインターフェースが見つかりません。") + advice);
    else if (menu_if->Tag == 2)
        QueueMessage(QStringLiteral("ご指定のインターフェースが見つかりません。") + advice);
}

void TForm1::onifclick(TMenuItem* sender) {
    if (sender->Checked()) return;
    Timer1.SetEnabled(false);
    RateHistory.Clear();
    Label1->SetCaption(
        QString::fromStdString(sampling::PlaceholderRateText(menu_2line->Checked(), false)));
    Redraw();
    sender->SetChecked(true);
    ReadBaseline();
    Timer1.SetEnabled(true);
}

}  // namespace monitor
