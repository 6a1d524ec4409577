// The usage history: what the window hands the store, when, and what it tells the user of it.
// Observations are taken here (a few kernel queries); the store is written on the recorder's
// own thread, so a slow disk or another instance's transaction never holds the window up.
#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <map>
#include <mutex>

#include "monitor/form1.h"
#include "sampling/format.h"
#include "sampling/texts.h"
#include "tray/desktop_notification.h"
#include "tray/tray_icon.h"
#include "usage/clock.h"
#include "usage/recorder.h"

namespace monitor {

namespace {

std::string AddressText(const sampling::AdapterEntry& a) {
    if (!sampling::HasAddress(a)) return std::string();
    return sampling::HardwareAddressText(a.address.data(), static_cast<unsigned>(a.address.size()));
}

constexpr int kWriteIntervalMs = 60 * 1000;
// The midnight write is taken this long before midnight, so its growth still lands on the day
// that ends.
constexpr int kBeforeMidnightMs = 500;

QString Bytes(std::uint64_t bytes) {
    return QString::fromStdString(sampling::FormatAmount(static_cast<double>(bytes))) +
           QStringLiteral("Byte");
}

}  // namespace

struct UsageState {
    // The recorder's thread reports through mutex and last_outcome: it ends before they go.
    ~UsageState() { recorder.reset(); }
    std::unique_ptr<usage::Recorder> recorder;
    std::string boot_id;
    QTimer minute;
    QTimer midnight;
    // The last good tick reading of each watched adapter, for the write that follows its loss: the
    // kernel forgets a removed adapter's counters. By name and address, which stay while the
    // window's list of adapters changes around it.
    struct TickSample {
        std::string name;
        std::string address_text;
        bool has_device = false;
        std::uint64_t in = 0, out = 0;
        std::uint32_t bits = 64;
        std::int64_t boot_ns = 0;
    };
    std::map<std::string, TickSample> last_tick;
    bool write_after_tick = false;
    bool fault_told = false;
    // The newest outcome, also read by the close that waits for it.
    std::mutex mutex;
    std::optional<usage::Recorder::Outcome> last_outcome;
};
void UsageStateDeleter::operator()(UsageState* state) const { delete state; }

void TForm1::StartUsage() {
    if (env_.usage_store.empty()) return;
    usage_.reset(new UsageState);
    if (IfApi.GetBootId != nullptr) {
        char id[256] = {};
        iphlp::ULONG size = sizeof id;
        if (IfApi.GetBootId(id, &size) == iphlp::NO_ERROR) usage_->boot_id = id;
    }
    UsageState* state = usage_.get();
    QPointer<TForm1> self(this);
    state->recorder = std::make_unique<usage::Recorder>(
        env_.usage_store, [state, self](const usage::Recorder::Outcome& outcome) {
            {
                std::lock_guard lock(state->mutex);
                state->last_outcome = outcome;
            }
            QMetaObject::invokeMethod(
                self, [self, outcome] { if (self) self->OnUsageOutcome(outcome); },
                Qt::QueuedConnection);
        });
    state->minute.setInterval(kWriteIntervalMs);
    connect(&state->minute, &QTimer::timeout, this, &TForm1::RecordUsage);
    state->minute.start();
    state->midnight.setSingleShot(true);
    connect(&state->midnight, &QTimer::timeout, this, [this] {
        RecordUsage();
        ArmMidnightWrite();
    });
    ArmMidnightWrite();
    // What the kernel counted while no instance ran counts now, not a minute later.
    RecordUsage();
}

qint64 TForm1::MidnightWriteDelayMs(const QDateTime& now) {
    qint64 wait = now.msecsTo(QDateTime(now.date().addDays(1), QTime(0, 0))) - kBeforeMidnightMs;
    // Woken just before midnight: the next one is a day on.
    if (wait < 2 * kBeforeMidnightMs)
        wait = now.msecsTo(QDateTime(now.date().addDays(2), QTime(0, 0))) - kBeforeMidnightMs;
    return wait;
}

void TForm1::ArmMidnightWrite() {
    // A timer that fires late (a suspend) writes then, and the minute's writes go on meanwhile.
    const qint64 wait = MidnightWriteDelayMs(QDateTime::currentDateTime());
    usage_->midnight.start(static_cast<int>(std::min<qint64>(wait, 25LL * 3600 * 1000)));
}

usage::Observation TForm1::UsageObservation() {
    const usage::Moment now = usage::Now();
    usage::Observation o;
    o.boot_id = usage_->boot_id;
    o.boot_ns = now.boot_ns;
    o.wall_time = now.wall_time;
    o.date = now.date;
    const sampling::AdapterListing listing = IfApi.GetAdaptersInfo != nullptr
                                                 ? sampling::ReadAdapterListing(IfApi.GetAdaptersInfo)
                                                 : sampling::AdapterListing{iphlp::ERROR_NOT_SUPPORTED, {}};
    std::vector<usage::ListedAdapter> listed;
    for (const sampling::AdapterEntry& a : listing.adapters)
        listed.push_back({AddressText(a), a.name, a.has_device});
    const std::vector<std::string> keys = usage::AdapterKeys(listed);
    for (std::size_t i = 0; i < listing.adapters.size() && IfApi.GetIfEntry != nullptr; ++i) {
        iphlp::MIB_IFROW row{};
        row.dwIndex = listing.adapters[i].index;
        if (IfApi.GetIfEntry(&row) != iphlp::NO_ERROR) continue;
        usage::AdapterSample s;
        s.key = keys[i];
        s.name = listing.adapters[i].name;
        s.has_device = listing.adapters[i].has_device;
        s.counter_bits = row.dwCounterBits == 32 ? 32 : 64;
        s.received = s.counter_bits == 32 ? row.dwInOctets : row.qwInOctets;
        s.sent = s.counter_bits == 32 ? row.dwOutOctets : row.qwOutOctets;
        s.speed_bps = row.dwCounterBits == 32 ? row.dwSpeed : row.qwSpeed;
        o.adapters.push_back(std::move(s));
    }
    // A watched adapter that could not be read (gone, or going): its last tick reading, so only
    // that tick's growth is lost.
    for (const auto& [who, tick] : usage_->last_tick) {
        const std::string key =
            usage::AdapterKeys({{tick.address_text, tick.name, tick.has_device}}).front();
        if (std::any_of(o.adapters.begin(), o.adapters.end(),
                        [&key](const usage::AdapterSample& s) { return s.key == key; }))
            continue;
        usage::AdapterSample s;
        s.key = key;
        s.name = tick.name;
        s.has_device = tick.has_device;
        s.received = tick.in;
        s.sent = tick.out;
        s.counter_bits = tick.bits;
        s.read_boot_ns = tick.boot_ns;
        o.adapters.push_back(std::move(s));
    }
    // Handed on with this observation, which the recorder keeps until it is written.
    usage_->last_tick.clear();
    return o;
}

void TForm1::RecordUsage() {
    if (!usage_ || !usage_->recorder) return;
    usage_->recorder->Submit(UsageObservation());
}

void TForm1::NoteUsageTick(const std::vector<std::size_t>& positions, const sampling::Reading& reading,
                           bool lost_or_found) {
    if (!usage_) return;
    const std::int64_t boot_ns = usage::BootNs();
    for (std::size_t k = 0; k < reading.adapters.size() && k < positions.size(); ++k) {
        const sampling::AdapterReading& a = reading.adapters[k];
        if (!a.ok || positions[k] >= Adapters.size()) continue;
        const sampling::AdapterEntry& entry = Adapters[positions[k]].adapter;
        std::string who = entry.name;
        who.push_back('\0');
        who.append(entry.address.begin(), entry.address.end());
        UsageState::TickSample& tick = usage_->last_tick[who];
        if (tick.name.empty()) {
            tick.name = entry.name;
            tick.address_text = AddressText(entry);
            tick.has_device = entry.has_device;
        }
        tick.in = a.in_octets;
        tick.out = a.out_octets;
        tick.bits = a.counter_bits;
        tick.boot_ns = boot_ns;
    }
    if (lost_or_found) usage_->write_after_tick = true;
}

void TForm1::WriteUsageIfAsked() {
    if (!usage_ || !usage_->write_after_tick) return;
    usage_->write_after_tick = false;
    RecordUsage();
}

void TForm1::StopUsage() {
    if (!usage_ || !usage_->recorder) return;
    usage_->minute.stop();
    usage_->midnight.stop();
    RecordUsage();
    usage_->recorder->Flush();
    std::optional<usage::Recorder::Outcome> last;
    {
        std::lock_guard lock(usage_->mutex);
        last = usage_->last_outcome;
    }
    // The loop that would show it has ended: a fault of the last write goes to standard error.
    if (last && last->error && env_.console_message) env_.console_message(UsageFaultText(last->error));
    usage_->recorder.reset();
}

QString TForm1::UsageFaultText(const usage::StoreError& error) const {
    const QString path = QString::fromStdString(env_.usage_store);
    if (error.fault == usage::StoreFault::kLaterVersion)
        return QStringLiteral("使用量の履歴 %1 は新しい版の Vesmo で作られたため、この版では記録しません。")
            .arg(path);
    return QStringLiteral("使用量の履歴 %1 に記録できませんでした (%2)。\n"
                          "記録できなかった分は、次に記録できたときに記録します。")
        .arg(path, QString::fromStdString(error.detail));
}

void TForm1::OnUsageOutcome(const usage::Recorder::Outcome& outcome) {
    if (!usage_ || closed_) return;
    if (!outcome.set_aside.empty())
        QueueMessage(QStringLiteral("使用量の履歴 %1 が壊れていたため %2 に移し、新しく記録を始めました。")
                         .arg(QString::fromStdString(env_.usage_store),
                              QString::fromStdString(outcome.set_aside)));
    // Once a run: a store that cannot be written fails every minute.
    if (outcome.error && !usage_->fault_told) {
        usage_->fault_told = true;
        QueueMessage(UsageFaultText(outcome.error));
    }
    for (const usage::Warning& w : outcome.warnings) {
        const QString subject =
            w.subject.empty() ? kAllAdapters : QString::fromStdString(w.subject_name);
        NotifyUser(QStringLiteral("Vesmo: 使用量が上限の %1% に達しました").arg(w.percent),
                   QStringLiteral("%1 の今期 (%2 から) の使用量 %3 は、上限 %4 の %5% を超えました。")
                       .arg(subject, QString::fromStdString(usage::DateText(w.period_start)),
                            Bytes(w.total), Bytes(w.allowance))
                       .arg(w.percent));
    }
}

void TForm1::NotifyUser(const QString& summary, const QString& body) {
    if (env_.notify) {
        env_.notify(summary, body);
        return;
    }
    QPointer<TForm1> self(this);
    tray::ShowDesktopNotification(summary, body, [self, summary, body] {
        if (self && self->tray_) self->TrayMessage(summary, body);
    });
}

}  // namespace monitor
