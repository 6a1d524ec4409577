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

sampling::Reading TForm1::ReadChosenAdapters(std::vector<std::size_t>& positions) {
    positions.clear();
    if (menu_adapall->Checked()) {
        if (sum_members_.empty()) {
            // The sum's rule over the adapters there now.
            std::vector<std::size_t> present;
            std::vector<sampling::AdapterEntry> entries;
            for (std::size_t i = 0; i < Adapters.size(); ++i) {
                if (!Adapters[i].present) continue;
                present.push_back(i);
                entries.push_back(Adapters[i].adapter);
            }
            for (std::size_t member : sampling::SumMembers(entries))
                sum_members_.push_back(present[member]);
        }
        positions = sum_members_;
    } else {
        for (int i = 1; i < menu_if->Count() && static_cast<std::size_t>(i) <= Adapters.size(); ++i)
            if (menu_if->Items(i)->Checked()) positions.push_back(static_cast<std::size_t>(i - 1));
    }
    std::vector<std::uint32_t> indexes;
    indexes.reserve(positions.size());
    for (std::size_t p : positions) indexes.push_back(Adapters[p].adapter.index);
    return Reader.Read(indexes);
}

sampling::Reading TForm1::ReadCounters(int* newly_lost) {
    // Positions in Adapters of the adapters read, beside their indexes.
    std::vector<std::size_t> positions;
    bool links_changed = false;
    if (const auto changes = LinkChanges(); changes && changes != links_seen_) {
        links_changed = true;
        // A link came or went (a VPN, a tether, a container): the list is read only then, so
        // each new adapter has its baseline from this reading on.
        links_seen_ = changes;
        FollowAdapterList(sampling::ReadAdapterListing(IfApi.GetAdaptersInfo));
    }
    sampling::Reading reading = ReadChosenAdapters(positions);
    sampling::CounterReader& reader = Reader;
    int lost_now = 0;
    bool found_now = links_changed;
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
                    found_now = true;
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
    NoteUsageTick(positions, reading, lost_now > 0 || found_now);
    return reading;
}

std::optional<std::uint64_t> TForm1::LinkChanges() const {
    iphlp::ULONG64 changes = 0;
    if (IfApi.GetLinkChanges == nullptr || IfApi.GetLinkChanges(&changes) != iphlp::NO_ERROR)
        return std::nullopt;
    return changes;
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
    WriteUsageIfAsked();
    // After the state is complete; a loss is told once, and at most one box is open.
    if (newly_lost > 0) Messages.Show(kReadError);
}

void TForm1::BuildInterfaceMenu() {
    if (IfApi.GetAdaptersInfo == nullptr) return;
    // Counted from before the list is read, so a link that comes meanwhile is followed too.
    links_seen_ = LinkChanges();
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
    FollowAdapterList(std::move(listing));
}

void TForm1::AddAdapterItem(sampling::AdapterEntry adapter) {
    auto item = std::make_unique<TMenuItem>(QStringLiteral("menu_if%1").arg(++adapter_items_made_),
                                            QString::fromLocal8Bit(adapter.description.c_str()));
    item->Tag = adapter.index;
    // The text shows the first byte even of an adapter without an address.
    unsigned char address[iphlp::MAX_ADAPTER_ADDRESS_LENGTH] = {};
    std::copy(adapter.address.begin(), adapter.address.end(), address);
    item->Hint = QString::fromStdString(
        sampling::HardwareAddressText(address, static_cast<unsigned>(adapter.address.size())));
    item->SetRadioItem(true);
    item->SetGroupIndex(0);
    item->OnClick = [this](TMenuItem* sender) { onifclick(sender); };
    menu_if->Add(std::move(item));
    Adapters.push_back({std::move(adapter), true, false});
}

void TForm1::FollowAdapterList(sampling::AdapterListing listing) {
    // No adapter left is a list too; one that cannot be read now leaves the menu as it is.
    if (listing.result == iphlp::ERROR_NO_DATA)
        listing.adapters.clear();
    else if (listing.result != iphlp::NO_ERROR)
        return;
    std::vector<sampling::AdapterEntry> known;
    known.reserve(Adapters.size());
    for (const WatchedAdapter& watched : Adapters) known.push_back(watched.adapter);
    const sampling::AdapterMatch match = sampling::MatchAdapters(known, listing.adapters);
    for (std::size_t i = 0; i < Adapters.size(); ++i) {
        WatchedAdapter& watched = Adapters[i];
        TMenuItem* item = menu_if->Items(static_cast<int>(i) + 1);
        if (!match.known_at[i]) {
            // Its index may soon name another link: no baseline of it is kept.
            if (watched.present) Baseline.Forget(watched.adapter.index);
            watched.present = false;
            continue;
        }
        sampling::AdapterEntry& now = listing.adapters[*match.known_at[i]];
        if (now.index != watched.adapter.index) Baseline.Forget(watched.adapter.index);
        item->Tag = now.index;
        const QString caption = QString::fromLocal8Bit(now.description.c_str());
        if (item->Caption() != caption) item->SetCaption(caption);
        watched.adapter = std::move(now);
        watched.present = true;
    }
    for (std::size_t position : match.added) AddAdapterItem(std::move(listing.adapters[position]));
    // The oldest items of gone adapters go for good beyond the few kept; never the checked one.
    std::size_t gone = 0;
    for (const WatchedAdapter& watched : Adapters) gone += watched.present ? 0 : 1;
    for (std::size_t i = 0; i < Adapters.size() && gone > kGoneItemsKept;) {
        if (!Adapters[i].present && !menu_if->Items(static_cast<int>(i) + 1)->Checked()) {
            menu_if->Delete(static_cast<int>(i) + 1);
            Adapters.erase(Adapters.begin() + static_cast<std::ptrdiff_t>(i));
            --gone;
        } else {
            ++i;
        }
    }
    sum_members_.clear();
    ShowPresentAdapterItems();
}

void TForm1::ShowPresentAdapterItems() {
    // The checked item stays in view while its adapter is gone: it is the user's choice, read
    // again when the adapter comes back, and stored at close.
    for (std::size_t i = 0; i < Adapters.size(); ++i) {
        TMenuItem* item = menu_if->Items(static_cast<int>(i) + 1);
        const bool visible = Adapters[i].present || item->Checked();
        if (item->Visible() != visible) item->SetVisible(visible);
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
    ShowPresentAdapterItems();  // a gone adapter's item leaves the menu once not chosen
    ReadBaseline();
    Timer1.SetEnabled(true);
}

}  // namespace monitor
