// The window's frame is drawn again only when this tick's calls differ from those it shows, and
// then from the calls kept: two different lists of calls must never compare equal, and the kept
// calls must be the calls the renderer made.
#include "graph/call_stream.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string_view>
#include <vector>

#include "graph/draw_graph.h"
#include "graph/graph_mode.h"
#include "graph/recording_canvas.h"
#include "graph_test_support.h"

namespace graph {
namespace {

using Drawing = std::function<void(Canvas&)>;

// The recording canvas's own measures, so the two canvases give the renderer the same numbers.
CallStream Stream() {
    return CallStream([](std::string_view) { return 12; },
                      [](std::string_view text) { return 7 * static_cast<int>(text.size()); });
}

CallStream StreamOf(const Drawing& drawing) {
    CallStream stream = Stream();
    drawing(stream);
    return stream;
}

struct DifferentDrawings {
    const char* what;
    Drawing first;
    Drawing second;
};

const std::array<Point, 3> kThree{{{1, 2}, {3, 4}, {5, 6}}};
const std::array<Point, 2> kTwo{{{1, 2}, {3, 4}}};

TEST(CallStream, DifferentCallsAreNeverTheSameCalls) {
    const DifferentDrawings cases[] = {
        {"the call", [](Canvas& c) { c.MoveTo(1, 2); }, [](Canvas& c) { c.LineTo(1, 2); }},
        {"an argument",
         [](Canvas& c) {
             c.FillRect({0, 0, 5, 6});
         },
         [](Canvas& c) {
             c.FillRect({0, 0, 5, 7});
         }},
        {"a colour", [](Canvas& c) { c.SetPenColor(0x0000FF); },
         [](Canvas& c) { c.SetBrushColor(0x0000FF); }},
        {"where a list ends",
         [](Canvas& c) {
             c.Polygon(kThree);
             c.LineTo(7, 8);
         },
         [](Canvas& c) {
             c.Polygon(kTwo);
             c.LineTo(5, 6);
             c.LineTo(7, 8);
         }},
        {"a text", [](Canvas& c) { c.TextOut(0, 0, "12.3"); },
         [](Canvas& c) { c.TextOut(0, 0, "12.4"); }},
        {"a curve's corner", [](Canvas& c) { c.PolyBezier(kThree); },
         [](Canvas& c) {
             c.PolyBezier(std::array<Point, 3>{{{1, 2}, {3, 4}, {5, 7}}});
         }},
        {"the styles", [](Canvas& c) { c.SetBrushStyle(BrushStyle::Clear); },
         [](Canvas& c) { c.SetPenStyle(PenStyle::Clear); }},
        {"nothing", [](Canvas&) {}, [](Canvas& c) { c.MoveTo(0, 0); }},
    };
    for (const DifferentDrawings& c : cases) {
        EXPECT_FALSE(StreamOf(c.first).SameCalls(StreamOf(c.second))) << c.what;
        EXPECT_TRUE(StreamOf(c.first).SameCalls(StreamOf(c.first))) << c.what;
    }
}

// The drawing calls a canvas gets, without the measures, which draw nothing.
std::vector<CanvasCall> DrawingCalls(const RecordingCanvas& canvas) {
    std::vector<CanvasCall> calls;
    for (const CanvasCall& call : canvas.Calls())
        if (call.op != CanvasOp::TextHeight && call.op != CanvasOp::TextWidth)
            calls.push_back(call);
    return calls;
}

void ExpectSameCalls(const std::vector<CanvasCall>& a, const std::vector<CanvasCall>& b, int mode) {
    ASSERT_EQ(a.size(), b.size()) << "style " << mode;
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].op, b[i].op) << "style " << mode << " call " << i;
        EXPECT_EQ(a[i].state, b[i].state) << "style " << mode << " call " << i;
        EXPECT_EQ(a[i].rect, b[i].rect) << "style " << mode << " call " << i;
        EXPECT_EQ(a[i].points, b[i].points) << "style " << mode << " call " << i;
        EXPECT_EQ(a[i].text, b[i].text) << "style " << mode << " call " << i;
    }
}

// Drawn again from the stream, every style makes the calls it makes on a canvas of its own.
TEST(CallStream, DrawsTheRenderersCallsAgain) {
    for (int mode = kModeLine; mode <= kModeStar; ++mode) {
        GraphInput input = testing_support::DesignInput(mode);
        input.show_indicator = true;
        input.wide_pen = mode % 2 == 0;
        input.gradient = mode % 3 == 0;
        for (int i = 0; i < 20; ++i) {
            testing_support::SetSent(input, i, 400.0 * i);
            testing_support::SetRcvd(input, i, 9000.0 - 300.0 * i);
            testing_support::SetPlace(input, i, (i * 7919) % 32768, (i * 104729) % 32768);
        }
        RecordingCanvas direct;
        DrawGraph(direct, input);
        CallStream stream = Stream();
        DrawGraph(stream, input);
        RecordingCanvas again;
        stream.DrawOn(again);
        ExpectSameCalls(DrawingCalls(again), DrawingCalls(direct), mode);
    }
}

// Measures draw nothing; what they give back shows in the calls made with it.
TEST(CallStream, MeasuresComeFromTheFont) {
    CallStream stream = Stream();
    EXPECT_EQ(stream.TextHeight("8"), 12);
    EXPECT_EQ(stream.TextWidth("abc"), 21);
    EXPECT_TRUE(stream.Empty());
    stream.Ellipse(1, 2, 3, 4);
    EXPECT_FALSE(stream.Empty());
    stream.Clear();
    EXPECT_TRUE(stream.Empty());
}

}  // namespace
}  // namespace graph
