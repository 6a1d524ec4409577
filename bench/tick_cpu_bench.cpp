// Whole-process CPU of one sampling tick of the real window (offscreen, the Linux module, a
// namespace of 1 or 1000 ifb links made here; needs root), watching one adapter and summing all,
// with the repaint it asks for, beside the counter reading alone: the bare kernel query for the
// same adapters (one RTM_GETSTATS for one link, one RTM_GETSTATS dump for all) on an open socket,
// and the full GetIfEntry row a tick used to read. CPU is the process's user and system time, so
// the kernel's share of every query counts. The AfterSleep forms sleep 200 ms (untimed) before
// each tick, as the program does between its 1 s ticks: caches and the kernel's paths go cold,
// which makes some system calls many times dearer than back to back.
#include <benchmark/benchmark.h>
#include <linux/netlink.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "bench_netns.h"
#include "monitor/form1.h"
#include "platform/iphlp/module.h"
#include "platform/linux/netlink_socket.h"
#include "platform/linux/rtnl_queries.h"
#include "sampling/adapter_list.h"
#include "sampling/counters.h"

namespace {

struct Setup {
    std::unique_ptr<benchns::BenchNamespace> ns;
    QTemporaryDir dir;
    std::unique_ptr<monitor::TForm1> form;
    iphlp::Module module;
    sampling::CounterSource source;
    std::vector<std::uint32_t> all;
};

std::map<int, std::unique_ptr<Setup>>& Setups() {
    static std::map<int, std::unique_ptr<Setup>> setups;
    return setups;
}

// One namespace at a time: the window's thread is in it.
Setup& SetupFor(int links) {
    auto& slot = Setups()[links];
    if (slot) {
        if (slot->ns->ok()) slot->ns->Enter();  // back into it: another size may have run since
        return *slot;
    }
    slot = std::make_unique<Setup>();
    Setup& s = *slot;
    s.ns = std::make_unique<benchns::BenchNamespace>(links);
    if (!s.ns->ok() || !s.ns->Enter()) return s;
    monitor::FormEnvironment env;
    env.module_folders = {VESMO_BIN_DIR};
    env.current_dir = s.dir.path().toStdString();
    env.runtime_dir = (s.dir.path() + "/run").toStdString();
    env.exe_folder = s.dir.path().toStdString();
    env.fatal_message = [](const QString&) {};
    env.open_document = [](const QString&, const QString&) {};
    s.form = std::make_unique<monitor::TForm1>(std::move(env));
    s.form->Timer1.SetEnabled(false);
    s.form->show();
    s.module = iphlp::Module(iphlp::ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll"));
    s.source = {s.module.Proc<iphlp::GetIfEntryFn>(iphlp::kGetIfEntry),
                s.module.Proc<iphlp::VesmoGetIfCounterTableFn>(iphlp::kVesmoGetIfCounterTable)};
    for (const auto& a : sampling::ReadAdapterListing(
                             s.module.Proc<iphlp::GetAdaptersInfoFn>(iphlp::kGetAdaptersInfo))
                             .adapters)
        s.all.push_back(a.index);
    return s;
}

// The pause the AfterSleep forms take before each tick, off the clock.
void SleepUntimed(benchmark::State& state, bool after_sleep) {
    if (!after_sleep) return;
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    state.ResumeTiming();
}

// Argument 0: links in the namespace; argument 1: 1 watches the first adapter, 0 sums all.
void WholeTick(benchmark::State& state, bool after_sleep) {
    Setup& s = SetupFor(static_cast<int>(state.range(0)));
    if (!s.form || s.all.empty()) {
        state.SkipWithError("no namespace or no module (run as root)");
        return;
    }
    monitor::TForm1& form = *s.form;
    (state.range(1) == 1 ? form.menu_if->Items(1) : form.menu_adapall)->Click();
    form.Timer1.SetEnabled(false);
    for (auto _ : state) {
        SleepUntimed(state, after_sleep);
        form.Timer1Timer();
        QApplication::processEvents();  // the repaint the tick asked for
    }
}
void BM_WholeTick(benchmark::State& state) { WholeTick(state, false); }
void BM_WholeTickAfterSleep(benchmark::State& state) { WholeTick(state, true); }

// The same tick reading the whole GetIfEntry row of the watched adapter, as ticks did before.
void BM_WholeTickFullRow(benchmark::State& state) {
    Setup& s = SetupFor(static_cast<int>(state.range(0)));
    if (!s.form || s.all.empty()) {
        state.SkipWithError("no namespace or no module (run as root)");
        return;
    }
    monitor::TForm1& form = *s.form;
    form.menu_if->Items(1)->Click();
    form.Timer1.SetEnabled(false);
    const sampling::CounterReader kept = form.Reader;
    form.Reader = sampling::CounterReader({s.source.if_entry, s.source.counter_table, nullptr});
    for (auto _ : state) {
        form.Timer1Timer();
        QApplication::processEvents();
    }
    form.Reader = kept;
}

void CounterReadingAlone(benchmark::State& state, bool after_sleep) {
    Setup& s = SetupFor(static_cast<int>(state.range(0)));
    auto socket = vesmo::linux_iphlp::NetlinkSocket::Open(NETLINK_ROUTE);
    if (!s.form || s.all.empty() || !socket) {
        state.SkipWithError("no namespace or no module (run as root)");
        return;
    }
    const std::uint32_t first = s.all.front();
    for (auto _ : state) {
        SleepUntimed(state, after_sleep);
        if (state.range(1) == 1) {
            benchmark::DoNotOptimize(vesmo::linux_iphlp::GetLinkCounters(*socket, first));
        } else {
            std::uint64_t sum = 0;
            vesmo::linux_iphlp::DumpLinkCounters(
                *socket, [&](const vesmo::linux_iphlp::LinkStatsRecord& link) {
                    if (link.octets) sum += link.octets->rx_bytes;
                });
            benchmark::DoNotOptimize(sum);
        }
    }
}

void BM_CounterReadingAlone(benchmark::State& state) { CounterReadingAlone(state, false); }
void BM_CounterReadingAloneAfterSleep(benchmark::State& state) { CounterReadingAlone(state, true); }

// What a tick watching one adapter read before: the whole GetIfEntry row.
void BM_GetIfEntryRow(benchmark::State& state) {
    Setup& s = SetupFor(static_cast<int>(state.range(0)));
    if (!s.form || s.all.empty()) {
        state.SkipWithError("no namespace or no module (run as root)");
        return;
    }
    sampling::CounterReader reader({s.source.if_entry, nullptr, nullptr});
    for (auto _ : state) benchmark::DoNotOptimize(reader.Read({s.all.front()}));
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"links", "watched"});
    for (const int links : {1, 1000})
        for (const int watched : {1, 0}) b->Args({links, watched});
    b->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
}

BENCHMARK(BM_WholeTick)->Apply(Sizes);
BENCHMARK(BM_CounterReadingAlone)->Apply(Sizes);
// One link, 20 ticks of 200 ms sleep each.
void ColdSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"links", "watched"})->Args({1, 1})->Args({1, 0})->Iterations(20);
    b->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
}
BENCHMARK(BM_WholeTickAfterSleep)->Apply(ColdSizes);
BENCHMARK(BM_CounterReadingAloneAfterSleep)->Apply(ColdSizes);
BENCHMARK(BM_WholeTickFullRow)
    ->ArgNames({"links", "watched"})
    ->Args({1, 1})
    ->Args({1000, 1})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetIfEntryRow)
    ->ArgNames({"links", "watched"})
    ->Args({1, 1})
    ->Args({1000, 1})
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Setups().clear();  // the windows before the application, the namespaces with them
    benchmark::Shutdown();
    return 0;
}
