// One sampling tick without the drawing (counters, texts, history, automatic scale) against the
// counter reading alone, in the same run, over the module the program uses.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "sampling/counters.h"
#include "sampling/rate_history.h"
#include "sampling/texts.h"

namespace {

struct Bound {
    iphlp::Module module;
    std::vector<std::uint32_t> indexes;
    sampling::CounterSource source;
};

Bound& Module() {
    static Bound bound = [] {
        Bound b;
        b.module = iphlp::Module(iphlp::ModuleLoader({VESMO_BENCH_MODULE_DIR}).LoadLibraryA("iphlpapi.dll"));
        if (!b.module) return b;
        b.source = {b.module.Proc<iphlp::GetIfEntryFn>(iphlp::kGetIfEntry),
                    b.module.Proc<iphlp::VesmoGetIfCounterTableFn>(iphlp::kVesmoGetIfCounterTable)};
        auto adapters_info = b.module.Proc<iphlp::GetAdaptersInfoFn>(iphlp::kGetAdaptersInfo);
        iphlp::ULONG size = 0;
        adapters_info(nullptr, &size);
        std::vector<unsigned char> buffer(size);
        auto* info = reinterpret_cast<iphlp::IP_ADAPTER_INFO*>(buffer.data());
        if (size > 0 && adapters_info(info, &size) == iphlp::NO_ERROR)
            for (auto* a = info; a != nullptr; a = a->Next) b.indexes.push_back(a->Index);
        return b;
    }();
    return bound;
}

void BM_CounterReading(benchmark::State& state) {
    Bound& b = Module();
    if (b.indexes.empty()) {
        state.SkipWithError("no adapters");
        return;
    }
    sampling::CounterReader reader(b.source);
    for (auto _ : state) benchmark::DoNotOptimize(reader.Read(b.indexes));
    state.counters["adapters"] = static_cast<double>(b.indexes.size());
}

void BM_TickWithoutDrawing(benchmark::State& state) {
    Bound& b = Module();
    if (b.indexes.empty()) {
        state.SkipWithError("no adapters");
        return;
    }
    sampling::CounterReader reader(b.source);
    sampling::Baselines baselines;
    sampling::RateHistory history;
    sampling::ScatterHistory scatter;
    sampling::ScatterRandom random(1);
    baselines.Rebase(reader.Read(b.indexes));
    for (auto _ : state) {
        const sampling::Reading r = reader.Read(b.indexes);
        std::string hint = sampling::HintText(r.in_total, r.out_total);
        std::string tip = sampling::TipText(r.in_total, r.out_total);
        history.Advance();
        const sampling::Growth g = baselines.Advance(r);
        const int pos = history.history_pos;
        history.rcvd[pos] = sampling::RateFromGrowth(g.in_octets, 1000);
        history.sent[pos] = sampling::RateFromGrowth(g.out_octets, 1000);
        std::string text = sampling::RateText(history.sent[pos], history.rcvd[pos], true, false);
        for (auto& ring : scatter.rings) ring[pos] = random.Next();
        double sent_scale = sampling::AutoScale(history.sent);
        double rcvd_scale = sampling::AutoScale(history.rcvd);
        benchmark::DoNotOptimize(hint);
        benchmark::DoNotOptimize(tip);
        benchmark::DoNotOptimize(text);
        benchmark::DoNotOptimize(sent_scale);
        benchmark::DoNotOptimize(rcvd_scale);
    }
    state.counters["adapters"] = static_cast<double>(b.indexes.size());
}

BENCHMARK(BM_CounterReading)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickWithoutDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
