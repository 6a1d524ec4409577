// Appearance commands: graph style, colours, order, display switches, fonts.
#include <QColorDialog>

#include "graph/color.h"
#include "monitor/colors.h"
#include "monitor/font_dialog.h"
#include "monitor/form1.h"

namespace monitor {
namespace {

// The colour items' Tags, in the order of their targets.
enum ColorTarget : int {
    kTargetReceived = 0,
    kTargetSent = 1,
    kTargetBackground = 2,
    kTargetReceivedGradient = 3,
    kTargetSentGradient = 4,
    kTargetBackgroundGradient = 5,
    kTargetFont = 6,
};

// The chooser preset with the current colour; nothing when cancelled.
std::optional<std::uint32_t> ChooseColor(QWidget* parent, const QColor& current) {
    QColorDialog box(current, parent);
    box.setObjectName(QStringLiteral("ColorDialog1"));
    if (box.exec() != QDialog::Accepted) return std::nullopt;
    return graph::FromQColor(box.selectedColor());
}

}  // namespace

void TForm1::menu_lineClick(TMenuItem* sender) {
    sender->SetChecked(true);
    GraphMode = static_cast<int>(sender->Tag);
    // Neither equal width nor the gradient colours follow the new style until their own moment.
    Redraw();
}

std::uint32_t* TForm1::ColorSetting(int tag) {
    switch (tag) {
        case kTargetReceived:
            return &color2;
        case kTargetSent:
            return &color1;
        case kTargetBackground:
            return &color0;
        case kTargetReceivedGradient:
            return &color5;
        case kTargetSentGradient:
            return &color4;
        case kTargetBackgroundGradient:
            return &color3;
        default:
            return nullptr;
    }
}

void TForm1::menu_rcvd_colorClick(TMenuItem* sender) {
    const int tag = static_cast<int>(sender->Tag);
    if (tag == kTargetFont) {
        if (const auto chosen = ChooseColor(this, FontColor())) SetFontColor(*chosen);
    } else if (std::uint32_t* target = ColorSetting(tag)) {
        if (const auto chosen = ChooseColor(this, graph::ToQColor(*target))) *target = *chosen;
    }
    // Also after a cancel: plain gradients follow the plain colours.
    if (!menu_grad->Checked()) ResetGradientColors();
    Redraw();
}

void TForm1::ResetGradientColors() {
    const graph::GraphColors reset =
        graph::ResetGradientColors({color0, color1, color2, color3, color4, color5}, GraphMode);
    color3 = reset.color3;
    color4 = reset.color4;
    color5 = reset.color5;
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

QString TForm1::RateTextWithLineBreak(const QString& caption, bool two_lines) {
    const qsizetype bps = caption.indexOf(QStringLiteral("bps"));
    // The character after "bps ": the "/" of one line or the break of two.
    const qsizetype separator = bps + 4;
    if (bps < 0 || separator >= caption.size()) return caption;
    QString text = caption;
    text.remove(separator, 1);
    text.insert(separator, two_lines ? QStringLiteral("\n") : QStringLiteral("/ "));
    return text;
}

void TForm1::menu_2lineClick(TMenuItem*) {
    menu_2line->SetChecked(!menu_2line->Checked());
    // Bridges the time until the next sample rebuilds the text in the new form.
    Label1->SetCaption(RateTextWithLineBreak(Label1->Caption(), menu_2line->Checked()));
    FormResize();
}

void TForm1::menu_indicatorClick(TMenuItem* sender) {
    sender->SetChecked(!sender->Checked());
    PaintBox1->repaint();
}

void TForm1::auto_widthClick(TMenuItem*) {
    auto_width->SetChecked(!auto_width->Checked());
    // Switching it off never widens the window back.
    if (auto_width->Checked()) FormResize();
}

void TForm1::menu_widenClick(TMenuItem*) {
    menu_widen->SetChecked(!menu_widen->Checked());
    Redraw();
}

void TForm1::menu_gradClick(TMenuItem*) {
    menu_grad->SetChecked(!menu_grad->Checked());
    for (TMenuItem* item : {menu_rcvd_gclr, menu_sent_gclr, menu_bg_gclr})
        item->SetVisible(menu_grad->Checked());
    // Shown at the next drawing; switching on keeps the gradient colours as they are.
    if (!menu_grad->Checked()) ResetGradientColors();
}

void TForm1::menu_fontdigitClick(TMenuItem*) {
    const auto chosen = ChooseFont(this, Label1->font());
    if (!chosen) return;
    // The colour lives in the label's palette, so the new font keeps it.
    Label1->setFont(*chosen);  // the label sizes itself to the new font
    FormResize();
}

void TForm1::N1Click(TMenuItem*) {
    const auto chosen = ChooseFont(this, PaintBox1->font());
    if (!chosen) return;
    PaintBox1->setFont(*chosen);
    PaintBox1->repaint();
}

}  // namespace monitor
