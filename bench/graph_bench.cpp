// The cost of one whole graph drawing per style, at the window's design size and full screen,
// on the recording canvas (the renderer's own work) and on QPainter over an image, as the window
// draws its frame. A plain fill of the same image runs beside them as the floor of a repaint.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <string>

#include "graph/draw_graph.h"
#include "graph/qt_canvas.h"
#include "graph/recording_canvas.h"

namespace {

struct BoxSize {
    int width;
    int height;
};

constexpr BoxSize kSizes[] = {{185, 105}, {1920, 1080}};

// Rates between 10 and 90 percent of a 10 kbps full scale, so every style, the star style
// with its fixed reference included, draws all its shapes at ordinary sizes.
graph::GraphInput BenchInput(int mode, BoxSize size) {
    graph::GraphInput input;
    input.graph_mode = mode;
    input.width = size.width;
    input.height = size.height;
    input.sent_full_scale = 10000;
    input.rcvd_full_scale = 10000;
    sampling::ScatterRandom random(12345);
    for (std::size_t slot = 0; slot < sampling::kHistorySize; ++slot) {
        input.rates.sent[slot] = 1000 + 8000.0 * random.Next() / sampling::kRandomMax;
        input.rates.rcvd[slot] = 1000 + 8000.0 * random.Next() / sampling::kRandomMax;
        for (auto& ring : input.scatter.rings) ring[slot] = random.Next();
    }
    input.rates.history_pos = 11;
    return input;
}

std::string SizeName(BoxSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

void DrawOnRecordingCanvas(benchmark::State& state, int mode, BoxSize size) {
    const graph::GraphInput input = BenchInput(mode, size);
    graph::RecordingCanvas canvas;
    for (auto _ : state) {
        canvas.ClearCalls();
        benchmark::DoNotOptimize(graph::DrawGraph(canvas, input));
    }
    state.counters["calls"] = static_cast<double>(canvas.Calls().size());
}

void DrawOnQtCanvas(benchmark::State& state, int mode, BoxSize size) {
    const graph::GraphInput input = BenchInput(mode, size);
    QImage image(size.width, size.height, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        graph::QtCanvas canvas(painter);
        benchmark::DoNotOptimize(graph::DrawGraph(canvas, input));
    }
    benchmark::DoNotOptimize(image.constBits());
}

void FillImage(benchmark::State& state, BoxSize size) {
    QImage image(size.width, size.height, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), QColor(0, 128, 128));
    }
    benchmark::DoNotOptimize(image.constBits());
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    for (const BoxSize size : kSizes) {
        benchmark::RegisterBenchmark(("FillImage/" + SizeName(size)).c_str(), FillImage, size);
        for (int mode = graph::kModeLine; mode <= graph::kModeStar; ++mode) {
            const std::string suffix = "/mode:" + std::to_string(mode) + "/" + SizeName(size);
            benchmark::RegisterBenchmark(("DrawGraph/recording" + suffix).c_str(),
                                         DrawOnRecordingCanvas, mode, size);
            benchmark::RegisterBenchmark(("DrawGraph/qt" + suffix).c_str(), DrawOnQtCanvas, mode,
                                         size);
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
