// The frame benchmarks' loop: a frame that holds its picture already draws nothing, so each
// iteration draws the other of two pictures, both from the shapes kept by the frames before.
#pragma once

#include <benchmark/benchmark.h>

#include <QFont>
#include <cstddef>

#include "graph/graph_frame.h"

namespace benchframe {

// `input` with its newest sample (the signal's lamps) and the one before it (the newest star
// drawn; the newest is only traced) set to other rates of a few kbit/s, at which a star fits the
// design-size box, so that every style's picture differs.
inline graph::GraphInput OtherPicture(graph::GraphInput input) {
    const auto newest = static_cast<std::size_t>(input.rates.history_pos);
    for (const std::size_t slot :
         {newest, (newest + sampling::kHistorySize - 1) % sampling::kHistorySize}) {
        double& rate = input.rates.sent[slot];
        rate = rate > 5000 ? 2000 : 8000;
    }
    return input;
}

inline void DrawTwoPicturesInTurn(benchmark::State& state, const graph::GraphInput& input) {
    const graph::GraphInput other = OtherPicture(input);
    graph::GraphFrame frame;
    const QFont font;
    bool turn = false;
    bool every_frame_drawn = true;
    for (auto _ : state) {
        turn = !turn;
        const graph::FrameDrawing drawing = frame.Draw(turn ? input : other, font);
        every_frame_drawn = every_frame_drawn && drawing.changed;
        benchmark::DoNotOptimize(drawing);
    }
    benchmark::DoNotOptimize(frame.Image().constBits());
    // Otherwise the figure would be that of a frame left as it was.
    if (!every_frame_drawn) state.SkipWithError("the two pictures did not differ");
}

}  // namespace benchframe
