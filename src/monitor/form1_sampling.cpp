// The sampling tick, the counter reading and the interface menu.
#include <QToolTip>
#include <algorithm>
#include <vector>

#include "monitor/form1.h"
#include "sampling/texts.h"
#include "sampling/tick.h"

namespace monitor {
namespace {

const QString kReadError = QStringLiteral("ネットワークの送受信量取得時にエラーが起きました。");

}  // namespace

sampling::Reading TForm1::ReadCounters(int* newly_lost) {
    // Positions in Adapters of the adapters read, beside their indexes.
    std::vector<std::size_t> positions;
    if (menu_adapall->Checked()) {
        if (sum_members_.empty()) {
            std::vector<sampling::AdapterEntry> entries;
            for (const auto& watched : Adapters) entries.push_back(watched.adapter);
            sum_members_ = sampling::SumMembers(entries);
        }
        positions = sum_members_;
    } else {
        for (int i = 1; i < menu_if->Count() && static_cast<std::size_t>(i) <= Adapters.size(); ++i)
            if (menu_if->Items(i)->Checked()) positions.push_back(static_cast<std::size_t>(i - 1));
    }
    std::vector<std::uint32_t> indexes;
    indexes.reserve(positions.size());
    for (std::size_t p : positions) indexes.push_back(Adapters[p].adapter.index);
    sampling::CounterReader& reader = Reader;
    sampling::Reading reading = reader.Read(indexes);
    int lost_now = 0;
    if (reading.failures > 0) {
        // The list is read only when something failed: a healthy tick never pays for it.
        const sampling::AdapterListing listing =
            sampling::ReadAdapterListing(IfApi.GetAdaptersInfo);
        for (std::size_t k = 0; k < reading.adapters.size(); ++k) {
            sampling::AdapterReading& a = reading.adapters[k];
            if (a.ok) continue;
            WatchedAdapter& watched = Adapters[positions[k]];
            std::optional<sampling::AdapterEntry> found;
            if (listing.result == iphlp::NO_ERROR)
                found = sampling::FindAgain(listing.adapters, watched.adapter);
            if (found && found->index != a.index) {
                sampling::Reading again = reader.Read({found->index});
                if (again.failures == 0) {
                    // Under its new index the adapter has no baseline yet: this reading
                    // becomes one, so the tick shows no spike.
                    Baseline.Forget(a.index);
                    watched.adapter = *found;
                    sum_members_.clear();  // its device may have changed too
                    menu_if->Items(static_cast<int>(positions[k]) + 1)->Tag = found->index;
                    a = again.adapters.front();
                    --reading.failures;
                    reading.in_total += a.in_octets;
                    reading.out_total += a.out_octets;
                    continue;
                }
            }
            if (!watched.lost) ++lost_now;
            watched.lost = true;
        }
    }
    // One reading per index, in order: a good one ends a loss, so a later loss is told again.
    for (std::size_t k = 0; k < reading.adapters.size(); ++k)
        if (reading.adapters[k].ok) Adapters[positions[k]].lost = false;
    if (newly_lost != nullptr) *newly_lost = lost_now;
    return reading;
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
    int newly_lost = 0;
    const sampling::Reading reading = ReadCounters(&newly_lost);
    baseline_time_ = env_.monotonic_now();
    Baseline.Rebase(reading);
    if (newly_lost > 0) QueueMessage(kReadError);
}

void TForm1::Timer1Timer() {
    // A message box's own event loop can deliver a tick while one runs; never nest them.
    if (in_tick_) return;
    in_tick_ = true;
    int newly_lost = 0;
    const sampling::Reading reading = ReadCounters(&newly_lost);
    const auto now = env_.monotonic_now();

    sampling::TickOptions options;
    options.elapsed_ms = sampling::ElapsedMs(baseline_time_, now, Timer1.Interval());
    baseline_time_ = now;
    options.sent_first = menu_order0->Checked();
    options.two_lines = menu_2line->Checked();
    options.sent_auto = menu_sent->Tag == menu_sent->Count() - 2;
    options.rcvd_auto = menu_rcvd->Tag == menu_rcvd->Count() - 2;
    const sampling::TickResult tick =
        sampling::SampleTick(reading, options, {Baseline, RateHistory, ScatterHistory, Random});

    // Texts equal to the last tick's are not handed over again: each hand-over sends events
    // and may lay the label out afresh, which the user cannot see.
    const QString hint = QString::fromStdString(tick.hint);
    if (hint != Hint) {
        const bool hint_shown = QToolTip::isVisible() && QToolTip::text() == Hint;
        Hint = hint;
        if (hint_shown) QToolTip::showText(hint_at_, Hint, this);  // a shown hint follows
    }
    SetTrayTip(QString::fromStdString(tick.tip));
    Label1->SetCaption(QString::fromStdString(tick.rate_text));
    if (tick.sent_auto_scale) menu_sentauto->Tag = static_cast<std::int64_t>(*tick.sent_auto_scale);
    if (tick.rcvd_auto_scale) menu_rcvdauto->Tag = static_cast<std::int64_t>(*tick.rcvd_auto_scale);

    // The label's size follows its text: keep it in the bottom right corner.
    if (Tag == 0 && menu_disp_digit->Checked())
        Label1->move(width() - Label1->width(), height() - Label1->height());
    Redraw();
    in_tick_ = false;
    // After the state is complete; a loss is told once, and at most one box is open.
    if (newly_lost > 0) Messages.Show(kReadError);
}

void TForm1::BuildInterfaceMenu() {
    if (IfApi.GetAdaptersInfo == nullptr) return;
    sampling::AdapterListing listing = sampling::ReadAdapterListing(IfApi.GetAdaptersInfo);
    if (listing.result != iphlp::NO_ERROR) {
        if (listing.result == iphlp::ERROR_NOT_SUPPORTED)
            QueueMessage(QStringLiteral("このＯＳではアダプタ情報の取得はできません。"));
        else if (listing.result == iphlp::ERROR_NO_DATA)
            QueueMessage(QStringLiteral("このＰＣにはアダプタ情報がありません。"));
        else
            QueueMessage(QStringLiteral("アダプタ情報の取得時にエラーが発生しました。"));
        return;
    }
    int n = 0;
    for (sampling::AdapterEntry& a : listing.adapters) {
        auto item = std::make_unique<TMenuItem>(QStringLiteral("menu_if%1").arg(++n),
                                                QString::fromLocal8Bit(a.description.c_str()));
        item->Tag = a.index;
        // The text shows the first byte even of an adapter without an address.
        unsigned char address[iphlp::MAX_ADAPTER_ADDRESS_LENGTH] = {};
        std::copy(a.address.begin(), a.address.end(), address);
        item->Hint = QString::fromStdString(
            sampling::HardwareAddressText(address, static_cast<unsigned>(a.address.size())));
        item->SetRadioItem(true);
        item->SetGroupIndex(0);
        item->OnClick = [this](TMenuItem* sender) { onifclick(sender); };
        menu_if->Add(std::move(item));
        Adapters.push_back({std::move(a), false});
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
