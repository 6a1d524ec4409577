// The redraw rule, painting the graph box, and the layout of box and rate text.
#include <QPainter>

#include "monitor/colors.h"
#include "monitor/form1.h"

namespace monitor {

struct GraphState {};
void GraphStateDeleter::operator()(GraphState* state) const { delete state; }

void TForm1::Redraw() {
    if (Tag == 1) {
        DrawTrayIcon();
    } else if (PaintBox1->isVisible()) {
        DrawGraph();
    }
}

void TForm1::DrawGraph() { PaintBox1->update(); }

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

void TForm1::PaintBox1Paint(QPainter& painter) {
    painter.fillRect(PaintBox1->rect(), ColorFromRef(color0));
}

void TForm1::FormResize() {
    if (Tag == 1) {
        DrawTrayIcon();
        return;
    }
    if (menu_disp_digit->Checked()) {
        if (!menu_disp_graph->Checked() && height() != Label1->height()) resize(width(), Label1->height());
        Label1->move(width() - Label1->width(), height() - Label1->height());
    } else {
        Label1->move(Label1->x(), height());
    }
    if (!menu_disp_graph->Checked()) return;
    if (auto_width->Checked()) {
        const int divisor = GraphMode == 0 ? 19 : GraphMode == 1 ? 20 : GraphMode == 2 ? 40 : 0;
        if (divisor > 0 && width() % divisor != 0) resize(width() - width() % divisor, height());
    }
    PaintBox1->setGeometry(0, 0, width(), Label1->y());
    PaintBox1->update();
}

}  // namespace monitor
