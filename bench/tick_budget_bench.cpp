// What one sampling tick may cost beyond reading the counters, in one run: the counter reading
// of 100 adapters (ifb links in a namespace made here; needs root) beside drawing the graph at
// the window's design size in every style (QPainter on an image, and the window's own frame over
// a run of ticks, with the one drawImage that shows it) and beside building the tray picture and
// handing it to the tray icon.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <memory>
#include <random>

#include "bench_netns.h"
#include "graph/draw_graph.h"
#include "graph/graph_frame.h"
#include "graph/qt_canvas.h"
#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "sampling/counters.h"
#include "sampling/tick.h"
#include "tray/tray_icon.h"
#include "tray/tray_picture.h"

namespace {

constexpr int kAdapters = 100;

struct Counters {
    iphlp::Module module;
    std::unique_ptr<benchns::BenchNamespace> ns;
    std::vector<std::uint32_t> indexes;
    sampling::CounterSource source;
};

Counters& TheCounters() {
    static Counters c = [] {
        Counters counters;
        counters.ns = std::make_unique<benchns::BenchNamespace>(kAdapters);
        if (!counters.ns->ok() || !counters.ns->Enter()) return counters;
        counters.module =
            iphlp::Module(iphlp::ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll"));
        if (!counters.module) return counters;
        counters.source = {
            counters.module.Proc<iphlp::GetIfEntryFn>(iphlp::kGetIfEntry),
            counters.module.Proc<iphlp::VesmoGetIfCounterTableFn>(iphlp::kVesmoGetIfCounterTable)};
        auto adapters_info =
            counters.module.Proc<iphlp::GetAdaptersInfoFn>(iphlp::kGetAdaptersInfo);
        iphlp::ULONG size = 0;
        adapters_info(nullptr, &size);
        std::vector<std::uint64_t> buffer(size / 8 + 1);
        auto* first = reinterpret_cast<iphlp::IP_ADAPTER_INFO*>(buffer.data());
        if (adapters_info(first, &size) == iphlp::NO_ERROR)
            for (auto* a = first; a != nullptr; a = a->Next) counters.indexes.push_back(a->Index);
        return counters;
    }();
    return c;
}

void BM_CounterReading100Adapters(benchmark::State& state) {
    Counters& c = TheCounters();
    if (c.indexes.size() != kAdapters) {
        state.SkipWithError("needs root: no namespace with 100 adapters");
        return;
    }
    sampling::CounterReader reader(c.source);
    for (auto _ : state) benchmark::DoNotOptimize(reader.Read(c.indexes));
}

// The whole tick without the drawing: reading, growth, rates, history, placements, automatic
// scales and the three texts.
void BM_TickWithoutDrawing100Adapters(benchmark::State& state) {
    Counters& c = TheCounters();
    if (c.indexes.size() != kAdapters) {
        state.SkipWithError("needs root: no namespace with 100 adapters");
        return;
    }
    sampling::CounterReader reader(c.source);
    sampling::Baselines baselines;
    sampling::RateHistory history;
    sampling::ScatterHistory scatter;
    sampling::ScatterRandom random(1);
    baselines.Rebase(reader.Read(c.indexes));
    const sampling::TickOptions options{1000, true, false, true, true};
    for (auto _ : state)
        benchmark::DoNotOptimize(sampling::SampleTick(reader.Read(c.indexes), options,
                                                      {baselines, history, scatter, random}));
}

// A busy history: every sample between 0 and the full scale, random places.
sampling::RateHistory BusyHistory() {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> rate(0.0, 10000000.0);
    sampling::RateHistory h;
    for (int i = 0; i < sampling::kHistorySize; ++i) {
        h.sent[static_cast<std::size_t>(i)] = rate(random);
        h.rcvd[static_cast<std::size_t>(i)] = rate(random);
    }
    h.history_pos = 7;
    return h;
}

graph::GraphInput DesignSizeInput(const benchmark::State& state) {
    graph::GraphInput input;
    input.rates = BusyHistory();
    std::mt19937 random(3);
    for (auto& ring : input.scatter.rings)
        for (int& v : ring) v = static_cast<int>(random() % 32768);
    input.graph_mode = static_cast<int>(state.range(0));
    input.wide_pen = state.range(1) != 0;
    input.show_indicator = true;
    input.width = 185;
    input.height = 105;
    return input;
}

void BM_DrawGraphDesignSize(benchmark::State& state) {
    const graph::GraphInput input = DesignSizeInput(state);
    QImage image(input.width, input.height, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        graph::QtCanvas canvas(painter);
        benchmark::DoNotOptimize(graph::DrawGraph(canvas, input));
    }
}

// The window's frame as a run of real ticks: every frame has one new sample in each series and
// new places.
void BM_WindowFrameDesignSizeRolling(benchmark::State& state) {
    graph::GraphInput input = DesignSizeInput(state);
    // Busy: rates up to a 10 Mbps full scale, so stars (drawn against a fixed 10 kbps) are
    // larger than the box. Quiet: up to a 10 kbps full scale, stars at ordinary sizes.
    const bool quiet = state.range(2) != 0;
    const double full_scale = quiet ? 10000.0 : 10000000.0;
    input.sent_full_scale = full_scale;
    input.rcvd_full_scale = full_scale;
    std::mt19937 random(11);
    std::uniform_real_distribution<double> rate(0.0, full_scale);
    for (std::size_t slot = 0; slot < sampling::kHistorySize; ++slot) {
        input.rates.sent[slot] = rate(random);
        input.rates.rcvd[slot] = rate(random);
    }
    graph::GraphFrame frame;
    const QFont font;
    for (auto _ : state) {
        input.rates.Advance();
        const auto slot = static_cast<std::size_t>(input.rates.history_pos);
        input.rates.sent[slot] = rate(random);
        input.rates.rcvd[slot] = rate(random);
        for (auto& ring : input.scatter.rings) ring[slot] = static_cast<int>(random() % 32768);
        benchmark::DoNotOptimize(frame.Draw(input, font));
    }
}

// Handing the finished frame to the box's painter: one drawImage onto a surface of its size.
void BM_DrawFrameImage(benchmark::State& state) {
    QImage frame(185, 105, QImage::Format_RGB32);
    frame.fill(Qt::darkCyan);
    QImage surface(185, 105, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&surface);
        painter.drawImage(0, 0, frame);
    }
}

void BM_TrayPictureAndHandOver(benchmark::State& state) {
    tray::TrayIcon icon;
    tray::TrayPictureInput input;
    input.history = BusyHistory();
    input.graph_mode = static_cast<int>(state.range(0));
    input.rate_text = "1.23 kbps / 456 kbps ";
    int tick = 0;
    for (auto _ : state) {
        // A new sample at every tick, so the picture changes and is handed over.
        input.history.sent[static_cast<std::size_t>(input.history.history_pos)] =
            1000.0 * (++tick % 10000);
        icon.ShowPicture(tray::BuildTrayPicture(input));
    }
}

BENCHMARK(BM_CounterReading100Adapters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TickWithoutDrawing100Adapters)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawGraphDesignSize)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1, 0}})
    ->ArgNames({"mode", "wide"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowFrameDesignSizeRolling)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6}, {1, 0}, {0, 1}})
    ->ArgNames({"mode", "wide", "quiet"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawFrameImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrayPictureAndHandOver)->Arg(2)->Arg(4)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    TheCounters().ns.reset();  // the namespace goes before the program ends
    benchmark::Shutdown();
    return 0;
}
