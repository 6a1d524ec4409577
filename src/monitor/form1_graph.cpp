// The redraw rule, painting the graph box, the star outline's steps, and the layout.
#include <QPainter>
#include <QTimer>

#include "graph/draw_graph.h"
#include "graph/graph_frame.h"
#include "graph/layout.h"
#include "graph/star_outline.h"
#include "monitor/colors.h"
#include "monitor/form1.h"

namespace monitor {

struct GraphState {
    // The star style traces its newest outline one edge per step; a redraw starts it afresh.
    graph::StarOutlineAnimator outline;
    QTimer outline_timer;
    // The frame is drawn at the paint after a redraw and shown from here at every paint, so an
    // outline step shows only its edge.
    graph::GraphFrame frame;
    bool redraw = true;
};
void GraphStateDeleter::operator()(GraphState* state) const { delete state; }

namespace {

// The edges already traced: edge j runs from point j - 1 to point j (the first has zero length).
void DrawTracedEdges(graph::GraphFrame& frame, const graph::StarOutlineAnimator& outline) {
    const auto& points = outline.Outline().points;
    for (int j = 0; j < outline.StepsTaken(); ++j) {
        const graph::Point from = points[static_cast<std::size_t>(j == 0 ? 0 : j - 1)];
        frame.DrawEdge({from, points[static_cast<std::size_t>(j)]}, outline.Outline().pen_width);
    }
}

}  // namespace

void TForm1::Redraw() {
    if (Tag == 1) {
        DrawTrayIcon();
    } else if (PaintBox1->isVisible()) {
        DrawGraph();
    }
}

void TForm1::DrawGraph() {
    if (!graph_) {
        graph_.reset(new GraphState);
        graph_->outline_timer.setInterval(graph::kStarStepMilliseconds);
        graph_->outline_timer.setTimerType(Qt::PreciseTimer);
        connect(&graph_->outline_timer, &QTimer::timeout, this, [this] {
            const auto edge = graph_->outline.Step();
            if (!edge || graph_->outline.Done()) graph_->outline_timer.stop();
            if (!edge || graph_->redraw || graph_->frame.Image().isNull()) return;
            PaintBox1->update(graph_->frame.DrawEdge(*edge, graph_->outline.Outline().pen_width));
        });
    }
    graph_->redraw = true;
    PaintBox1->update();
}

double TForm1::FullScale(const TMenuItem* rate_menu) const {
    const auto index = static_cast<int>(rate_menu->Tag);
    if (index < 0 || index >= rate_menu->Count()) return 0.0;
    return static_cast<double>(rate_menu->Items(index)->Tag);
}

QColor TForm1::FontColor() const { return ResolveColor(font_color, palette()); }

void TForm1::SetFontColor(std::uint32_t color) {
    font_color = color;
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, FontColor());
    Label1->setPalette(p);
}

graph::GraphInput TForm1::CurrentGraphInput() const {
    graph::GraphInput input;
    input.rates = RateHistory;
    input.scatter = ScatterHistory;
    input.sent_full_scale = FullScale(menu_sent);
    input.rcvd_full_scale = FullScale(menu_rcvd);
    input.colors = {color0, color1, color2, color3, color4, color5};
    input.sent_first = menu_order0->Checked();
    input.wide_pen = menu_widen->Checked();
    input.show_indicator = menu_indicator->Checked();
    input.gradient = menu_grad->Checked();
    input.graph_mode = GraphMode;
    input.width = PaintBox1->width();
    input.height = PaintBox1->height();
    return input;
}

void TForm1::DrawFrame(const QFont& font) {
    const graph::DrawResult drawn = graph_->frame.Draw(CurrentGraphInput(), font);
    if (graph_->frame.Image().isNull()) return;  // an empty box shows nothing
    const auto& star_outline = drawn.star_outline;
    if (graph_->redraw) {
        graph_->redraw = false;
        graph_->outline.Stop();
        graph_->outline_timer.stop();
        if (star_outline) {
            graph_->outline.Start(*star_outline);
            graph_->outline.Step();  // the first edge has zero length and comes at once
            graph_->outline_timer.start();
        }
    }
    if (star_outline) DrawTracedEdges(graph_->frame, graph_->outline);
}

void TForm1::PaintBox1Paint(QPainter& painter) {
    if (!graph_) DrawGraph();  // first paint: set up the outline's timer
    if (graph_->redraw || graph_->frame.Image().size() != PaintBox1->size())
        DrawFrame(painter.font());
    if (graph_->frame.Image().isNull()) return;
    const QRect shown = PaintBox1->PaintRegion().boundingRect();
    painter.drawImage(shown.topLeft(), graph_->frame.Image(), shown);
}

void TForm1::FormResize() { LayOut(size() != kept_client_ && size() != snapped_from_); }

void TForm1::LayOut(bool snap_width) {
    graph::WindowLayout current;
    current.client_width = width();
    current.client_height = height();
    current.label_left = Label1->x();
    current.label_top = Label1->y();
    current.box = {PaintBox1->x(), PaintBox1->y(), PaintBox1->width(), PaintBox1->height()};
    graph::LayoutOptions options;
    options.label_width = Label1->width();
    options.label_height = Label1->height();
    options.disp_digit = menu_disp_digit->Checked();
    options.disp_graph = menu_disp_graph->Checked();
    options.auto_width = auto_width->Checked();
    options.graph_mode = GraphMode;
    options.tray_mode = Tag == 1;
    options.snap_width = snap_width;
    options.least_client_width = minimumWidth();

    const graph::LayoutActions actions = graph::FormResizeLayout(current, options);
    if (actions.redraw_tray) {
        DrawTrayIcon();
        return;
    }
    const graph::WindowLayout& layout = actions.layout;
    Label1->move(layout.label_left, layout.label_top);
    if (actions.repaint_box) {
        PaintBox1->setGeometry(layout.box.left, layout.box.top, layout.box.width,
                               layout.box.height);
        PaintBox1->update();
    }
    // The new client size raises another resize, whose pass changes nothing more.
    if (actions.client_size_changed)
        ResizeClient(QRect(geometry().topLeft(), QSize(layout.client_width, layout.client_height)));
}

}  // namespace monitor
