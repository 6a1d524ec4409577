// One tray redraw per sampling tick: building the 16x16 picture, and handing it to the tray.
// Side by side: a plain QIcon made from the 16x16 pixmap (no crisp scaling, no change check).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>

#include "sampling/texts.h"
#include "tray/crisp_icon.h"
#include "tray/tray_icon.h"
#include "tray/tray_image.h"

namespace {

tray::TrayPictureInput Input(int graph_mode, bool mono) {
    tray::TrayPictureInput in;
    in.graph_mode = graph_mode;
    in.mono = mono;
    in.sent_full_scale = 56000;
    in.rcvd_full_scale = 1000000;
    for (int i = 0; i < sampling::kHistorySize; ++i) {
        in.history.sent[i] = 3000.0 * i;
        in.history.rcvd[i] = 47000.0 * i;
    }
    in.history.history_pos = 11;
    in.rate_text = sampling::RateText(12345.0, 987654.0, true, false);
    return in;
}

void BM_BuildPicture(benchmark::State& state) {
    const int kinds[4][2] = {{2, 0}, {4, 0}, {0, 0}, {0, 1}};  // bar, signal, text, mono
    const tray::TrayPictureInput in = Input(kinds[state.range(0)][0], kinds[state.range(0)][1]);
    for (auto _ : state) benchmark::DoNotOptimize(tray::BuildTrayPicture(in));
}
BENCHMARK(BM_BuildPicture)->DenseRange(0, 3)->ArgNames({"bar0_signal1_text2_mono3"});

// A tick whose picture changed: build, then hand over.
void BM_TickChanged(benchmark::State& state) {
    tray::TrayIcon icon;
    icon.Add();
    tray::TrayPictureInput in = Input(2, false);
    double v = 0;
    for (auto _ : state) {
        in.history.sent[11] = (v += 1000) > 56000 ? v = 0 : v;
        icon.ShowPicture(tray::BuildTrayPicture(in));
    }
}
BENCHMARK(BM_TickChanged);

// A tick whose picture did not change: built, compared, not handed over.
void BM_TickUnchanged(benchmark::State& state) {
    tray::TrayIcon icon;
    icon.Add();
    const tray::TrayPictureInput in = Input(2, false);
    for (auto _ : state) icon.ShowPicture(tray::BuildTrayPicture(in));
}
BENCHMARK(BM_TickUnchanged);

// Reference: the same tick with a plain icon of the 16x16 pixmap, handed over every time.
void BM_TickPlainIconReference(benchmark::State& state) {
    QSystemTrayIcon icon;
    icon.show();
    tray::TrayPictureInput in = Input(2, false);
    double v = 0;
    for (auto _ : state) {
        in.history.sent[11] = (v += 1000) > 56000 ? v = 0 : v;
        icon.setIcon(QIcon(QPixmap::fromImage(tray::TrayPictureImage(tray::BuildTrayPicture(in)))));
    }
}
BENCHMARK(BM_TickPlainIconReference);

// What the tray host asks for when it paints: a pixmap at its own size.
void BM_CrispPixmap(benchmark::State& state) {
    const QIcon icon =
        tray::CrispIcon(tray::TrayPictureImage(tray::BuildTrayPicture(Input(2, false))));
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(icon.pixmap(size, 1.0));
}
BENCHMARK(BM_CrispPixmap)->Arg(24)->Arg(48);

void BM_PlainIconPixmapReference(benchmark::State& state) {
    const QIcon icon(
        QPixmap::fromImage(tray::TrayPictureImage(tray::BuildTrayPicture(Input(2, false)))));
    const QSize size(static_cast<int>(state.range(0)), static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(icon.pixmap(size, 1.0));
}
BENCHMARK(BM_PlainIconPixmapReference)->Arg(24)->Arg(48);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
