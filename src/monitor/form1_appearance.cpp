// Appearance commands: graph style, colours, order, display switches, fonts.
#include "monitor/form1.h"

namespace monitor {

void TForm1::menu_lineClick(TMenuItem* sender) {
    sender->SetChecked(true);
    GraphMode = static_cast<int>(sender->Tag);
    Redraw();
}

void TForm1::menu_rcvd_colorClick(TMenuItem*) {
    if (!menu_grad->Checked()) ResetGradientColors();
    Redraw();
}

void TForm1::ResetGradientColors() {
    if (GraphMode == 4) {
        color5 = color4 = 0;  // replaced by the graph's BlendColor rule
    } else {
        color5 = color2;
        color4 = color1;
    }
    color3 = color0;
}

void TForm1::menu_order0Click(TMenuItem* sender) {
    sender->SetChecked(true);
    Redraw();
}

void TForm1::menu_disp_graphClick(TMenuItem*) {
    menu_disp_graph->SetChecked(!menu_disp_graph->Checked());
    PaintBox1->setVisible(menu_disp_graph->Checked());
    FormResize();
}

void TForm1::menu_disp_digitClick(TMenuItem*) {
    menu_disp_digit->SetChecked(!menu_disp_digit->Checked());
    Label1->setVisible(menu_disp_digit->Checked());
    FormResize();
}

void TForm1::menu_2lineClick(TMenuItem*) { menu_2line->SetChecked(!menu_2line->Checked()); }
void TForm1::menu_indicatorClick(TMenuItem* sender) { sender->SetChecked(!sender->Checked()); }
void TForm1::auto_widthClick(TMenuItem*) { auto_width->SetChecked(!auto_width->Checked()); }
void TForm1::menu_widenClick(TMenuItem*) { menu_widen->SetChecked(!menu_widen->Checked()); }

void TForm1::menu_gradClick(TMenuItem*) {
    menu_grad->SetChecked(!menu_grad->Checked());
    for (TMenuItem* item : {menu_rcvd_gclr, menu_sent_gclr, menu_bg_gclr}) item->SetVisible(menu_grad->Checked());
    if (!menu_grad->Checked()) ResetGradientColors();
}

void TForm1::menu_fontdigitClick(TMenuItem*) {}
void TForm1::N1Click(TMenuItem*) {}

}  // namespace monitor
