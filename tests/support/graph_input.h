// Small builders for the renderer tests: a box of the window's design size, samples by display
// position, and the calls a style made after the background.
#pragma once

#include <algorithm>
#include <ostream>
#include <vector>

#include "graph/graph_input.h"
#include "graph/recording_canvas.h"

namespace graph {

// Readable failure messages.
inline void PrintTo(const Point& p, std::ostream* os) { *os << '(' << p.x << ", " << p.y << ')'; }
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << '(' << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ')';
}

}  // namespace graph

namespace testsupport {

using graph::CanvasCall;
using graph::CanvasOp;
using graph::GraphInput;
using graph::RecordingCanvas;

inline constexpr int kDesignWidth = 185;
inline constexpr int kDesignHeight = 105;

// A write position away from slot 0, so that tests also check the ring order.
inline GraphInput DesignInput(int graph_mode) {
    GraphInput input;
    input.width = kDesignWidth;
    input.height = kDesignHeight;
    input.graph_mode = graph_mode;
    input.sent_full_scale = 1000;
    input.rcvd_full_scale = 2000;
    input.rates.history_pos = 7;
    return input;
}

// Position i: 0 the oldest sample, 19 the newest.
inline void SetSent(GraphInput& input, int i, double value) {
    input.rates.sent[static_cast<std::size_t>(input.rates.SlotOf(i))] = value;
}
inline void SetRcvd(GraphInput& input, int i, double value) {
    input.rates.rcvd[static_cast<std::size_t>(input.rates.SlotOf(i))] = value;
}
inline void SetPlace(GraphInput& input, int i, int rx, int ry) {
    const auto slot = static_cast<std::size_t>(input.rates.SlotOf(i));
    input.scatter.rings[0][slot] = rx;
    input.scatter.rings[1][slot] = ry;
}

// The calls of one kind that the style made: those after the pen width is set, before any text.
inline std::vector<CanvasCall> StyleCalls(const RecordingCanvas& canvas, CanvasOp op) {
    const auto& calls = canvas.Calls();
    auto it = std::find_if(calls.begin(), calls.end(),
                           [](const CanvasCall& call) { return call.op == CanvasOp::PenWidth; });
    std::vector<CanvasCall> result;
    for (; it != calls.end(); ++it) {
        if (it->op == CanvasOp::TextOut) break;
        if (it->op == op) result.push_back(*it);
    }
    return result;
}

}  // namespace testsupport
