#include "dialogs/form2.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "base/design_fonts.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/record_text.h"
#include "platform/iphlp/sized_call.h"
#include "platform/vcl/form_controls.h"

namespace dialogs {
namespace {

constexpr QSize kClientSize(302, 353);
constexpr Qt::Alignment kCentred = Qt::AlignCenter;

}  // namespace

TForm2::TForm2(const iphlp::ModuleLoader& loader, vcl::ShowMessageFn show_message)
    : InfoDialog(std::move(show_message)) {
    BuildDesign();
    if (!LoadModule(loader, "ＤＬＬロードに失敗しました。", {iphlp::kGetNetworkParams})) return;
    GetNetworkParams_ = iphlpapi_.Proc<iphlp::GetNetworkParamsFn>(iphlp::kGetNetworkParams);
    ReadParameters();
}

TForm2::~TForm2() = default;

void TForm2::BuildDesign() {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("ネットワーク情報"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFont(vcl::DesignFont(base::kPGothic, 12));
    setFixedSize(kClientSize);

    const QFont caption_font = vcl::DesignFont(base::kPGothic, 17);
    const QFont field_font = vcl::DesignFont(base::kPGothic, 16);

    StaticText1 = vcl::MakeCaption(this, "StaticText1", QStringLiteral("ホスト名"), {18, 16},
                                   caption_font, kCentred);
    Edit1 = vcl::Place(new QLineEdit(this), "Edit1", {86, 14, 195, 24}, field_font);
    StaticText2 = vcl::MakeCaption(this, "StaticText2", QStringLiteral("ドメイン"), {18, 45},
                                   caption_font, kCentred);
    Edit2 = vcl::Place(new QLineEdit(this), "Edit2", {79, 43, 202, 24}, field_font);
    StaticText3 = vcl::MakeCaption(this, "StaticText3", QStringLiteral("DNSリスト"), {18, 74},
                                   caption_font, kCentred);
    ListBox1 = vcl::Place(new QListWidget(this), "ListBox1", {98, 72, 183, 35}, field_font);
    vcl::MakeBevel(this, {8, 119}, 281);

    StaticText5 = vcl::MakeCaption(this, "StaticText5", QStringLiteral("ノードタイプ"), {18, 136},
                                   caption_font, kCentred);
    ComboBox1 = vcl::Place(new QComboBox(this), "ComboBox1", {107, 134, 174, 24}, field_font);
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("bノード"), QStringLiteral("pノード"),
                         QStringLiteral("mノード"), QStringLiteral("hノード")});
    ComboBox1->setCurrentIndex(-1);
    ComboBox1->setEditText(QString());
    StaticText4 = vcl::MakeCaption(this, "StaticText4", QStringLiteral("NetBIOSスコープID"),
                                   {18, 165}, caption_font, kCentred);
    Edit3 = vcl::Place(new QLineEdit(this), "Edit3", {164, 163, 117, 24}, field_font);
    vcl::MakeBevel(this, {8, 200}, 281);

    StaticText6 = vcl::MakeCaption(this, "StaticText6", QStringLiteral("IPルーティング"), {18, 215},
                                   caption_font, kCentred);
    StaticText9 = vcl::MakeStaticText(this, "StaticText9", QStringLiteral("有効"),
                                      {131, 215, 45, 21}, caption_font, kCentred);
    StaticText7 = vcl::MakeCaption(this, "StaticText7", QStringLiteral("WINS PROXY"), {18, 244},
                                   caption_font, kCentred);
    StaticText10 = vcl::MakeStaticText(this, "StaticText10", QStringLiteral("有効"),
                                       {123, 244, 45, 21}, caption_font, kCentred);
    StaticText8 = vcl::MakeCaption(this, "StaticText8", QStringLiteral("NetBIOS解決にDNSを"),
                                   {18, 273}, caption_font, kCentred);
    StaticText11 = vcl::MakeStaticText(this, "StaticText11", QStringLiteral("有効"),
                                       {186, 273, 45, 21}, caption_font, kCentred);

    KeepValuesReadable();

    Button2 = vcl::Place(new QPushButton(QStringLiteral("閉じる(&X)"), this), "Button2",
                         {112, 313, 75, 25}, vcl::DesignFont(base::kPGothic, 13));
    // Only the button and the close box close the dialog: Enter in a field must not.
    Button2->setAutoDefault(false);
    connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);

    vcl::CentreOnScreen(this, kClientSize);
}

void TForm2::KeepValuesReadable() {
    // Our Japanese faces are wider than the ones the layout was drawn for: a state field takes
    // the width of its longest state, and no caption runs into its field.
    for (QLabel* state : {StaticText9, StaticText10})
        for (std::uint64_t on : {0, 1})
            vcl::WidenToShow(state, QString::fromStdString(EnabledText(on)));
    for (std::uint64_t on : {0, 1})
        vcl::WidenToShow(StaticText11, QString::fromStdString(UsedText(on)));
    const std::pair<QWidget*, QWidget*> ending_at_the_right_edge[] = {
        {StaticText1, Edit1},     {StaticText2, Edit2}, {StaticText3, ListBox1},
        {StaticText5, ComboBox1}, {StaticText4, Edit3},
    };
    for (const auto& [caption, field] : ending_at_the_right_edge)
        vcl::KeepClearOfCaption(caption, field, vcl::RightEdge::kKept);
    const std::pair<QWidget*, QWidget*> states[] = {
        {StaticText6, StaticText9}, {StaticText7, StaticText10}, {StaticText8, StaticText11}};
    for (const auto& [caption, field] : states)
        vcl::KeepClearOfCaption(caption, field, vcl::RightEdge::kMoves);
}

void TForm2::ReadParameters() {
    if (GetNetworkParams_ == nullptr) {
        ShowMessage("ネットワーク情報取得時にエラーが発生しました。");
        return;
    }
    iphlp::ResultBuffer buffer;
    const iphlp::DWORD result = iphlp::CallWithSizeQuery(
        [this](std::byte* out, iphlp::ULONG* size) {
            return GetNetworkParams_(reinterpret_cast<iphlp::FIXED_INFO*>(out), size);
        },
        buffer);
    if (result == iphlp::NO_ERROR && buffer.size() >= sizeof(iphlp::FIXED_INFO)) {
        ShowParameters(*reinterpret_cast<const iphlp::FIXED_INFO*>(buffer.data()));
    } else if (result == iphlp::ERROR_NO_DATA) {
        ShowMessage("ネットワークアダプタが見つかりませんでした。");
    } else if (result == iphlp::ERROR_NOT_SUPPORTED) {
        ShowMessage("ネットワーク情報取得はこのシステムではサポートされていません。");
    } else {
        ShowMessage("ネットワーク情報取得時にエラーが発生しました。");
    }
    // The buffer goes here, after success and failure alike: nothing of it is kept.
}

void TForm2::ShowParameters(const iphlp::FIXED_INFO& info) {
    Edit1->setText(FieldText(info.HostName));
    Edit2->setText(FieldText(info.DomainName));
    StaticText9->setText(QString::fromStdString(EnabledText(info.EnableRouting)));
    StaticText10->setText(QString::fromStdString(EnabledText(info.EnableProxy)));
    StaticText11->setText(QString::fromStdString(UsedText(info.EnableDns)));
    ListBox1->clear();
    ComboBox1->setEditText(QString::fromStdString(NodeTypeName(info.NodeType)));
    Edit3->setText(FieldText(info.ScopeId));
    for (const iphlp::IP_ADDR_STRING* entry = &info.DnsServerList; entry != nullptr;
         entry = entry->Next) {
        const bool in_use = entry == info.CurrentDnsServer;
        ListBox1->addItem(
            QString::fromStdString(DnsServerRow(FieldView(entry->IpAddress.String), in_use)));
    }
}

void TForm2::Button2Click() { close(); }

void TForm2::FormClose() {
    GetNetworkParams_ = nullptr;
    iphlpapi_.reset();
}

}  // namespace dialogs
