// The usage history's costs: one write of 10 adapters (as the recorder makes it: the store opened,
// the observation recorded) into a store holding ten years of days for 10 adapters; opening the
// dialog over that store; and the observation the window takes for a write (the adapter list and
// one row per adapter, 10 ifb links in a namespace), beside one tick's counter read of the same
// adapters, the window's own recurring cost.
#include <sqlite3.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <benchmark/benchmark.h>
#include <filesystem>

#include "bench_netns.h"
#include "dialogs/usage_chart.h"
#include "dialogs/usage_dialog.h"
#include "platform/iphlp/module.h"
#include "sampling/adapter_list.h"
#include "sampling/counters.h"
#include "usage/store.h"

namespace {

constexpr int kAdapters = 10;
constexpr int kYears = 10;

usage::Date Today() { return usage::Date{std::chrono::year{2027}, std::chrono::month{1}, std::chrono::day{3}}; }

usage::Observation TenAdapters(std::int64_t at_s, std::uint64_t counter) {
    usage::Observation o;
    o.boot_id = "bench";
    o.boot_ns = at_s * 1000000000;
    o.wall_time = 1800000000 + at_s;
    o.date = Today();
    for (int i = 0; i < kAdapters; ++i) {
        usage::AdapterSample a;
        a.key = "02-00-00-00-00-" + std::to_string(10 + i);
        a.name = "eth" + std::to_string(i);
        a.has_device = true;
        a.received = counter * 3;
        a.sent = counter;
        o.adapters.push_back(a);
    }
    return o;
}

// A store with a row for every day of ten years for each of 10 adapters.
class TenYearStore {
  public:
    TenYearStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vesmo-usage-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        path_ = folder_ + "/usage.sqlite3";
        usage::StoreError error;
        auto store = usage::Store::Open(path_, usage::Store::Mode::kWrite, &error);
        if (!store || store->Record({TenAdapters(1, 1)}).error) return;
        store.reset();
        sqlite3* raw = nullptr;
        sqlite3_open(path_.c_str(), &raw);
        usage::Database db(raw);
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        usage::Statement insert(raw, "INSERT OR REPLACE INTO day(adapter, date, received, sent) VALUES(?, ?, ?, ?)");
        const usage::Date first = usage::AddDays(Today(), -365 * kYears);
        for (int id = 1; id <= kAdapters; ++id) {
            for (int d = 0; d <= 365 * kYears; ++d) {
                insert.Rewind();
                insert.Bind(1, id).Bind(2, usage::DateText(usage::AddDays(first, d)))
                    .Bind(3, 3000000000LL + d).Bind(4, 400000000LL + d);
                insert.Step();
            }
        }
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_exec(raw, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        ok_ = true;
    }
    ~TenYearStore() {
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
    }
    bool ok() const { return ok_; }
    const std::string& path() const { return path_; }
    std::uintmax_t Bytes() const {
        std::error_code ignored;
        return std::filesystem::file_size(path_, ignored);
    }

  private:
    std::string folder_, path_;
    bool ok_ = false;
};

void WriteTenAdapters(benchmark::State& state, const TenYearStore* store) {
    if (!store->ok()) return state.SkipWithError("no store");
    std::int64_t at = 10;
    for (auto _ : state) {
        usage::StoreError error;
        auto s = usage::Store::Open(store->path(), usage::Store::Mode::kWrite, &error);
        if (!s || s->Record({TenAdapters(at, static_cast<std::uint64_t>(at) * 1000)}).error)
            return state.SkipWithError("write failed");
        at += 60;
    }
    state.counters["store_bytes"] = static_cast<double>(store->Bytes());
}

void ReadForTheDialog(benchmark::State& state, const TenYearStore* store) {
    for (auto _ : state) {
        usage::StoreError error;
        auto s = usage::Store::Open(store->path(), usage::Store::Mode::kRead, &error);
        auto h = s ? s->ReadHistory(usage::FirstDayNeeded(Today()), &error) : std::nullopt;
        if (!h) return state.SkipWithError("read failed");
        benchmark::DoNotOptimize(usage::Summarize(*h, usage::kSumSubject, Today(), 0.5));
        for (const auto& a : h->adapters) benchmark::DoNotOptimize(usage::Summarize(*h, a.key, Today(), 0.5));
    }
}

void OpenTheDialog(benchmark::State& state, const TenYearStore* store) {
    for (auto _ : state) {
        dialogs::UsageDialog::Options options;
        options.store_path = store->path();
        options.received = Qt::green;
        options.sent = Qt::red;
        options.sum_caption = QStringLiteral("全アダプタ合計");
        options.now = [] {
            usage::Moment m;
            m.date = Today();
            return m;
        };
        dialogs::UsageDialog dialog(options, [](const QString&) {});
        dialog.show();
        benchmark::DoNotOptimize(dialog.grab());  // both charts painted once
        if (dialog.SubjectBox->count() != kAdapters + 1) return state.SkipWithError("adapters missing");
    }
}

struct ModuleInNamespace {
    benchns::BenchNamespace ns{kAdapters};
    iphlp::Module module{iphlp::ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll")};
};

void TakeObservation(benchmark::State& state, ModuleInNamespace* m) {
    if (!m->ns.ok() || !m->module || !m->ns.Enter()) return state.SkipWithError("needs root");
    auto info = m->module.Proc<iphlp::GetAdaptersInfoFn>(iphlp::kGetAdaptersInfo);
    auto entry = m->module.Proc<iphlp::GetIfEntryFn>(iphlp::kGetIfEntry);
    for (auto _ : state) {
        const sampling::AdapterListing listing = sampling::ReadAdapterListing(info);
        for (const sampling::AdapterEntry& a : listing.adapters) {
            iphlp::MIB_IFROW row{};
            row.dwIndex = a.index;
            benchmark::DoNotOptimize(entry(&row));
        }
        if (listing.adapters.size() != kAdapters) return state.SkipWithError("adapters missing");
    }
}

void TickReading(benchmark::State& state, ModuleInNamespace* m) {
    if (!m->ns.ok() || !m->module || !m->ns.Enter()) return state.SkipWithError("needs root");
    sampling::CounterReader reader({m->module.Proc<iphlp::GetIfEntryFn>(iphlp::kGetIfEntry),
                                    m->module.Proc<iphlp::VesmoGetIfCounterTableFn>(iphlp::kVesmoGetIfCounterTable),
                                    m->module.Proc<iphlp::VesmoGetIfCountersFn>(iphlp::kVesmoGetIfCounters)});
    const sampling::AdapterListing listing =
        sampling::ReadAdapterListing(m->module.Proc<iphlp::GetAdaptersInfoFn>(iphlp::kGetAdaptersInfo));
    std::vector<std::uint32_t> indexes;
    for (const auto& a : listing.adapters) indexes.push_back(a.index);
    for (auto _ : state) benchmark::DoNotOptimize(reader.Read(indexes));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TenYearStore store;
    ModuleInNamespace module;
    benchmark::RegisterBenchmark("usage/write_10_adapters_ten_year_store", WriteTenAdapters, &store)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("usage/read_and_summarise_for_dialog", ReadForTheDialog, &store)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("usage/open_and_paint_dialog", OpenTheDialog, &store)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("usage/observation_10_adapters", TakeObservation, &module)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("reference/tick_counter_read_10_adapters", TickReading, &module)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
