// The window's design: its controls and the whole context menu, in menu order.
#include <QApplication>

#include "monitor/form1.h"
#include "platform/vcl/owned_dialogs.h"

namespace monitor {
namespace {

using settings::DefaultBool;
using settings::Setting;

struct RateItem {
    const char* sent_name;
    const char* rcvd_name;
    const char* caption;
    std::int64_t bps;
};

constexpr RateItem kRateItems[] = {
    {"menu_sent56k", "memu_rcvd56k", "56kbps", 56000},
    {"menu_sent64k", "menu_rcvd64k", "64kbps", 64000},
    {"menu_sent128k", "menu_rcvd128k", "128kbps", 128000},
    {"menu_sent256k", "menu_rcvd256k", "256kbps", 256000},
    {"menu_sent512k", "menu_rcvd512k", "512kbps", 512000},
    {"menu_sent1M", "menu_rcvd1M", "1.5Mbps", 1500000},
    {"menu_sent10M", "menu_rcvd10M", "10Mbps", 10000000},
    {"menu_sent100M", "menu_rcvd100M", "100Mbps", 100000000},
    {"menu_sent1G", "menu_rcvd1G", "1Gbps", 1000000000},
    {"menu_sentauto", "menu_rcvdauto", "自動", 10000000},
    {"menu_sentmanu", "menu_rcvdmanu", "数値入力", 10000000},
};

struct IntervalItem {
    const char* name;
    const char* caption;
    std::int64_t ms;
};

constexpr IntervalItem kIntervalItems[] = {
    {"menu_1s", "1秒", 1000},    {"menu_5s", "5秒", 5000},    {"menu_10s", "10秒", 10000},
    {"menu_30s", "30秒", 30000}, {"menu_1min", "1分", 60000}, {"menu_intmanu", "数値入力", 60000},
};

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

void TForm1::BuildComponents() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vesmo"));
    setAttribute(Qt::WA_QuitOnClose, true);
    // The totals hint shows on hover as on a desktop where a window of this kind is rarely the
    // active one; Qt would otherwise show it only in the active window.
    setAttribute(Qt::WA_AlwaysShowToolTips, true);
    vcl::OwnDialogsShownWhileAlive(this);
    const std::string_view design_face = settings::DefaultText(settings::Setting::kFontName);
    QFont form_font(
        QString::fromUtf8(design_face.data(), static_cast<qsizetype>(design_face.size())));
    form_font.setPixelSize(12);
    setFont(form_font);
    setAutoFillBackground(true);
    // Design bounds; start-up replaces them from the settings.
    move(255, 502);
    setMinimumSize(kLeastClient);
    resize(193, 124);

    PaintBox1 = new vcl::TPaintBox(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    PaintBox1->setGeometry(0, 0, 185, 105);
    PaintBox1->setFont(form_font);
    PaintBox1->OnPaint = [this](QPainter& painter) { PaintBox1Paint(painter); };
    PaintBox1->OnMouseDown = [this](Qt::MouseButton button) { FormMouseDown(button); };

    Label1 = new vcl::TLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(84, 104, 102, 12);
    Label1->SetCaption(QStringLiteral("--.- bps / --.- bps "));
    Label1->OnMouseDown = [this](Qt::MouseButton button) { FormMouseDown(button); };

    Timer1.SetInterval(5000);
    Timer1.OnTimer = [this] { Timer1Timer(); };

    BuildPopupMenu();
}

void TForm1::BuildPopupMenu() {
    auto on = [this](void (TForm1::*handler)(TMenuItem*)) {
        return [this, handler](TMenuItem* sender) { (this->*handler)(sender); };
    };
    auto check_item = [&](TMenuItem* parent, const char* name, const char* caption, bool checked,
                          void (TForm1::*handler)(TMenuItem*)) {
        TMenuItem* item = parent->Add(Text(name), Text(caption), on(handler));
        item->SetChecked(checked);
        return item;
    };
    auto radio_item = [&](TMenuItem* parent, const char* name, const char* caption, int group,
                          void (TForm1::*handler)(TMenuItem*)) {
        TMenuItem* item = parent->Add(Text(name), Text(caption), on(handler));
        item->SetRadioItem(true);
        item->SetGroupIndex(group);
        return item;
    };

    PopupMenu1 = std::make_unique<vcl::TPopupMenu>(QStringLiteral("PopupMenu1"));
    TMenuItem* root = PopupMenu1.get();
    title = root->Add(QStringLiteral("title"), QStringLiteral("Vesmo ver 2.6"));
    root->Add(QStringLiteral("dum1"), QStringLiteral("-"));

    menu_if = root->Add(QStringLiteral("menu_if"), Text("インターフェース"));
    menu_adapall = radio_item(menu_if, "menu_adapall", "全アダプタ合計", 0, &TForm1::onifclick);
    menu_adapall->Hint = kAllAdapters;
    menu_adapall->SetChecked(true);

    menu_graph = root->Add(QStringLiteral("menu_graph"), Text("グラフモード"));
    struct Style {
        TMenuItem** item;
        const char* name;
        const char* caption;
        bool visible;
    };
    const Style styles[] = {{&menu_line, "menu_line", "折れ線グラフ", true},
                            {&menu_square, "menu_square", "方形グラフ", true},
                            {&menu_bar, "menu_bar", "棒グラフ", true},
                            {&menu_smooth, "menu_smooth", "波形グラフ", false},
                            {&menu_sig, "menu_sig", "シグナル", true},
                            {&menu_drop, "menu_drop", "水玉", true},
                            {&menu_star, "menu_star", "星形", false}};
    int style_tag = 0;
    for (const Style& s : styles) {
        *s.item = radio_item(menu_graph, s.name, s.caption, 1, &TForm1::menu_lineClick);
        (*s.item)->Tag = style_tag++;
        (*s.item)->SetVisible(s.visible);
    }
    menu_bar->SetChecked(true);

    menu_color = root->Add(QStringLiteral("menu_color"), Text("色"));
    struct ColorEntry {
        TMenuItem** item;
        const char* name;
        const char* caption;
        int tag;
    };
    const ColorEntry colors[] = {
        {&menu_sent_color, "menu_sent_color", "送信レート", 1},
        {&menu_rcvd_color, "menu_rcvd_color", "受信レート", 0},
        {&menu_font_color, "menu_font_color", "フォント", 6},
        {&menu_bg_color, "menu_bg_color", "背景", 2},
        {&menu_sent_gclr, "menu_sent_gclr", "送信レート（グラデーション）", 4},
        {&menu_rcvd_gclr, "menu_rcvd_gclr", "受信レート（グラデーション）", 3},
        {&menu_bg_gclr, "menu_bg_gclr", "背景（グラデーション）", 5}};
    for (const ColorEntry& c : colors) {
        *c.item = menu_color->Add(Text(c.name), Text(c.caption), on(&TForm1::menu_rcvd_colorClick));
        (*c.item)->Tag = c.tag;
    }

    menu_rate = root->Add(QStringLiteral("menu_rate"), Text("最大レート"));
    menu_sent = menu_rate->Add(QStringLiteral("menu_sent"), Text("送信"));
    menu_rcvd = menu_rate->Add(QStringLiteral("menu_rcvd"), Text("受信"));
    for (const RateItem& r : kRateItems) {
        radio_item(menu_sent, r.sent_name, r.caption, 2, &TForm1::memu_rcvd56kClick)->Tag = r.bps;
        radio_item(menu_rcvd, r.rcvd_name, r.caption, 3, &TForm1::memu_rcvd56kClick)->Tag = r.bps;
    }
    menu_sentauto = menu_sent->Items(menu_sent->Count() - 2);
    menu_rcvdauto = menu_rcvd->Items(menu_rcvd->Count() - 2);
    menu_sentmanu = menu_sent->Items(menu_sent->Count() - 1);
    menu_rcvdmanu = menu_rcvd->Items(menu_rcvd->Count() - 1);
    menu_sentauto->SetChecked(true);
    menu_rcvdauto->SetChecked(true);
    menu_sent->Tag = menu_sent->Count() - 2;
    menu_rcvd->Tag = menu_rcvd->Count() - 2;

    menu_interval = root->Add(QStringLiteral("menu_interval"), Text("表示間隔"));
    for (const IntervalItem& i : kIntervalItems)
        radio_item(menu_interval, i.name, i.caption, 4, &TForm1::menu_1sClick)->Tag = i.ms;
    menu_5s = menu_interval->Items(1);
    menu_intmanu = menu_interval->Items(menu_interval->Count() - 1);
    menu_5s->SetChecked(true);
    menu_interval->Tag = 1;

    menu_order = root->Add(QStringLiteral("menu_order"), Text("表示順番"));
    menu_order0 = radio_item(menu_order, "menu_order0", "送信/受信", 5, &TForm1::menu_order0Click);
    menu_order1 = radio_item(menu_order, "menu_order1", "受信/送信", 5, &TForm1::menu_order0Click);
    (settings::DefaultBool(settings::Setting::kOrder) ? menu_order0 : menu_order1)
        ->SetChecked(true);

    menu_display = root->Add(QStringLiteral("menu_display"), Text("表示"));
    menu_disp_graph = check_item(menu_display, "menu_disp_graph", "グラフを表示",
                                 DefaultBool(Setting::kDispGraph), &TForm1::menu_disp_graphClick);
    menu_disp_digit = check_item(menu_display, "menu_disp_digit", "数値を表示",
                                 DefaultBool(Setting::kDispDigit), &TForm1::menu_disp_digitClick);
    menu_2line = check_item(menu_display, "menu_2line", "数値を二段で表示",
                            DefaultBool(Setting::kTwoLine), &TForm1::menu_2lineClick);
    menu_indicator = check_item(menu_display, "menu_indicator", "グラフスケールを表示",
                                DefaultBool(Setting::kScale), &TForm1::menu_indicatorClick);
    auto_width = check_item(menu_display, "auto_width", "グラフを等幅で表示",
                            DefaultBool(Setting::kAutoWidth), &TForm1::auto_widthClick);
    menu_widen = check_item(menu_display, "menu_widen", "グラフ線幅を太く",
                            DefaultBool(Setting::kLine), &TForm1::menu_widenClick);
    menu_grad = check_item(menu_display, "menu_grad", "グラデーション表示",
                           DefaultBool(Setting::kGrad), &TForm1::menu_gradClick);
    menu_title = check_item(menu_display, "menu_title", "タイトルを表示",
                            DefaultBool(Setting::kTitle), &TForm1::menu_titleClick);
    always_on_top = check_item(menu_display, "always_on_top", "常に前面に表示",
                               DefaultBool(Setting::kAlwaysOnTop), &TForm1::always_on_topClick);
    menu_mono = check_item(menu_display, "menu_mono", "タスクトレイに白黒表示",
                           DefaultBool(Setting::kMono), &TForm1::menu_monoClick);

    menu_font = root->Add(QStringLiteral("menu_font"), Text("フォント"));
    menu_fontdigit = menu_font->Add(QStringLiteral("menu_fontdigit"), Text("数値表示"),
                                    on(&TForm1::menu_fontdigitClick));
    N1 = menu_font->Add(QStringLiteral("N1"), Text("グラフスケール"), on(&TForm1::N1Click));

    menu_info = root->Add(QStringLiteral("menu_info"), Text("情報"));
    menu_netinfo = menu_info->Add(QStringLiteral("menu_netinfo"), Text("ネットワーク情報"),
                                  on(&TForm1::menu_netinfoClick));
    menu_adap = menu_info->Add(QStringLiteral("menu_adap"), Text("アダプタ情報"),
                               on(&TForm1::menu_adapClick));
    menu_adap->Tag = 1;
    menu_flow = menu_info->Add(QStringLiteral("menu_flow"), Text("アダプタ送受信量"),
                               on(&TForm1::menu_adapClick));
    menu_flow->Tag = 2;
    menu_flow->SetVisible(false);
    menu_report = menu_info->Add(QStringLiteral("menu_report"), Text("接続状況"),
                                 on(&TForm1::menu_reportClick));
    menu_usage = menu_info->Add(QStringLiteral("menu_usage"), Text("使用量の履歴"),
                                on(&TForm1::menu_usageClick));
    menu_programs = menu_info->Add(QStringLiteral("menu_programs"), Text("通信中のプログラム"),
                                   on(&TForm1::menu_programsClick));

    menu_help = root->Add(QStringLiteral("menu_help"), Text("ヘルプ"), on(&TForm1::menu_helpClick));
    menu_totray = root->Add(QStringLiteral("menu_totray"), Text("トレイに格納"),
                            on(&TForm1::menu_totrayClick));
    menu_exit = root->Add(QStringLiteral("menu_exit"), Text("終了"), on(&TForm1::menu_exitClick));
}

}  // namespace monitor
