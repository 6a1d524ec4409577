#include "dialogs/form3.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <ctime>

#include "base/design_fonts.h"
#include "dialogs/dropdown_width.h"
#include "dialogs/record_text.h"
#include "platform/vcl/form_controls.h"

namespace dialogs {
namespace {

constexpr QSize kClientSize(381, 502);
constexpr Qt::Alignment kCentred = Qt::AlignCenter;
// The captions of both pages stand at the page's left edge, on their value's row.
constexpr int kCaptionLeft = 2;

// Every entry of an address chain, from the one inside the record.
template <typename Visit>
void ForEachEntry(const iphlp::IP_ADDR_STRING& first, Visit&& visit) {
    for (const iphlp::IP_ADDR_STRING* entry = &first; entry != nullptr; entry = entry->Next)
        visit(*entry);
}

void FillAddresses(QListWidget* list, const iphlp::IP_ADDR_STRING& first) {
    ForEachEntry(first, [list](const iphlp::IP_ADDR_STRING& entry) {
        list->addItem(FieldText(entry.IpAddress.String));
    });
}

// Greyed and given the button face while its switch is off, as the design shows it.
void SetListActive(QListWidget* list, bool active) {
    list->setEnabled(active);
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base,
                     QApplication::palette().color(active ? QPalette::Base : QPalette::Button));
    list->setPalette(palette);
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TForm3::TForm3(const iphlp::ModuleLoader& loader, vcl::ShowMessageFn show_message)
    : InfoDialog(std::move(show_message)) {
    BuildDesign();
    if (!LoadModule(loader, "ＤＬＬロードに失敗しました。",
                    {iphlp::kGetAdaptersInfo, iphlp::kGetIfEntry}))
        return;
    GetAdaptersInfo_ = iphlpapi_.Proc<iphlp::GetAdaptersInfoFn>(iphlp::kGetAdaptersInfo);
    GetIfEntry_ = iphlpapi_.Proc<iphlp::GetIfEntryFn>(iphlp::kGetIfEntry);
    ReadAdapterList();
}

TForm3::~TForm3() = default;

void TForm3::BuildDesign() {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("アダプタ情報"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setFont(vcl::DesignFont(base::kPGothic, 12));
    setFixedSize(kClientSize);

    const QFont caption_font = vcl::DesignFont(base::kPGothic, 17);
    const QFont field_font = vcl::DesignFont(base::kPGothic, 16);
    StaticText1 = vcl::MakeStaticText(this, "StaticText1", QStringLiteral("アダプタ"),
                                      {8, 8, 62, 21}, caption_font, kCentred);
    ComboBox1 =
        vcl::Place(new vcl::DropDownComboBox(this), "ComboBox1", {75, 6, 300, 24}, field_font);
    ComboBox1->setMaxVisibleItems(kDropDownCount);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(ComboBox1, &vcl::DropDownComboBox::dropDown, this,
            [this] { ComboBox1DropDown(ComboBox1); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 32, 365, 433);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("設定"));
    PageControl1->addTab(TabSheet2, QStringLiteral("送受信量"));
    BuildSettingsPage();
    BuildTrafficPage();
    PageControl1->setCurrentWidget(TabSheet2);

    Button5 = vcl::Place(new QPushButton(QStringLiteral("閉じる(&X)"), this), "Button5",
                         {153, 472, 75, 25}, font());
    connect(Button5, &QPushButton::clicked, this, &TForm3::Button5Click);

    vcl::CentreOnScreen(this, kClientSize);
}

namespace {

// The widest lease time in a font: a year of days covers every day name with every month name.
QString WidestLeaseTime(const QFontMetrics& metrics) {
    constexpr std::time_t kDay = 24 * 60 * 60;
    constexpr std::time_t kSomeMonday = 1767571200;  // 2026-01-05 00:00 UTC
    QString widest;
    for (int day = 0; day < 366; ++day) {
        const QString text =
            QString::fromStdString(LeaseTimeText(kSomeMonday + day * kDay + 22 * 3600 + 22 * 60));
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest)) widest = text;
    }
    return widest;
}

}  // namespace

void TForm3::BuildSettingsPage() {
    QWidget* page = TabSheet1;
    const QFont caption_font = vcl::DesignFont(base::kPGothic, 17);
    const QFont field_font = vcl::DesignFont(base::kPGothic, 16);
    auto caption = [&](const char* name, const char* text, int top) {
        return vcl::MakeCaption(page, name, QString::fromUtf8(text), {kCaptionLeft, top},
                                caption_font, kCentred);
    };
    auto value = [&](const char* name, const char* text, const QRect& rect) {
        return vcl::MakeStaticText(page, name, QString::fromUtf8(text), rect, caption_font,
                                   kCentred);
    };

    StaticText2 = caption("StaticText2", "MACアドレス", 8);
    StaticText3 =
        vcl::MakeStaticText(page, "StaticText3", QStringLiteral("00-00-00-00-00-00"),
                            {102, 8, 171, 21}, vcl::DesignFont(base::kGothic, 17), kCentred);
    StaticText4 = caption("StaticText4", "IPアドレス", 32);
    ComboBox2 =
        vcl::Place(new vcl::DropDownComboBox(page), "ComboBox2", {81, 32, 192, 24}, field_font);
    ComboBox2->setEditable(true);
    ComboBox2->setInsertPolicy(QComboBox::NoInsert);  // its items stay the adapter's addresses
    ComboBox2->setMaxVisibleItems(kDropDownCount);
    ComboBox2->setEditText(QStringLiteral("ComboBox2"));
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox2Change(); });
    connect(ComboBox2, &vcl::DropDownComboBox::dropDown, this,
            [this] { ComboBox1DropDown(ComboBox2); });
    StaticText5 = caption("StaticText5", "サブネットマスク", 58);
    Edit1 = vcl::Place(new QLineEdit(QStringLiteral("Edit1"), page), "Edit1", {125, 58, 147, 24},
                       field_font);
    StaticText6 = caption("StaticText6", "ゲートウェイアドレス", 84);
    ListBox1 = vcl::Place(new QListWidget(page), "ListBox1", {151, 84, 121, 24}, field_font);
    vcl::MakeBevel(page, {8, 117}, 329);

    StaticText16 = caption("StaticText16", "アダプタタイプ", 128);
    StaticText19 = value("StaticText19", "", {109, 128, 124, 21});
    StaticText17 = caption("StaticText17", "MTUサイズ", 152);
    Edit2 = vcl::Place(new QLineEdit(page), "Edit2", {91, 152, 142, 24}, field_font);
    StaticText18 = caption("StaticText18", "スピード", 180);
    StaticText20 = value("StaticText20", "", {69, 180, 164, 21});
    vcl::MakeBevel(page, {8, 211}, 329);

    StaticText7 = caption("StaticText7", "DHCP", 224);
    StaticText41 = value("StaticText41", "有効", {54, 224, 45, 21});
    StaticText8 = caption("StaticText8", "DHCPサーバー", 248);
    ListBox2 = vcl::Place(new QListWidget(page), "ListBox2", {120, 248, 145, 24}, field_font);
    StaticText12 = caption("StaticText12", "リース権取得", 276);
    StaticText14 = value("StaticText14", "", {106, 276, 159, 21});
    StaticText13 = caption("StaticText13", "リース権期限", 302);
    StaticText15 = value("StaticText15", "", {106, 302, 159, 21});
    // Our Japanese faces are wider than the ones the layout was drawn for.
    const QString widest_lease = WidestLeaseTime(StaticText14->fontMetrics());
    vcl::WidenToShow(StaticText14, widest_lease);
    vcl::WidenToShow(StaticText15, widest_lease);
    StaticText9 = caption("StaticText9", "WINS", 328);
    StaticText42 = value("StaticText42", "有効", {49, 328, 45, 21});
    StaticText10 = caption("StaticText10", "プライマリWINSサーバー", 352);
    ListBox3 = vcl::Place(new QListWidget(page), "ListBox3", {183, 352, 164, 24}, field_font);
    StaticText11 = caption("StaticText11", "WINSセカンダリWINSサーバー", 378);
    ListBox4 = vcl::Place(new QListWidget(page), "ListBox4", {226, 378, 121, 24}, field_font);

    // Nothing is drawn on it: its font measures the drop-down items.
    PaintBox1 = vcl::Place(new QWidget(page), "PaintBox1", {296, 144, 41, 33}, field_font);
}

void TForm3::BuildTrafficPage() {
    QWidget* page = TabSheet2;
    const QFont font17 = vcl::DesignFont(base::kPGothic, 17);
    const QString unusable = QStringLiteral("インターフェースが使用できません。");
    auto caption = [&](const char* name, const char* text, int top) {
        return vcl::MakeCaption(page, name, QString::fromUtf8(text), {kCaptionLeft, top}, font17,
                                Qt::AlignLeft | Qt::AlignVCenter);
    };
    auto value = [&](const char* name, const QRect& rect) {
        return vcl::MakeStaticText(page, name, unusable, rect, font17, kCentred);
    };

    StaticText21 = caption("StaticText21", "状態", 8);
    StaticText43 = vcl::MakeStaticText(page, "StaticText43", QStringLiteral("有効"),
                                       {45, 8, 45, 21}, font17, kCentred);
    StaticText22 = caption("StaticText22", "接続状況", 34);
    StaticText23 = vcl::MakeStaticText(page, "StaticText23", unusable, {79, 34, 274, 40}, font17,
                                       Qt::AlignLeft | Qt::AlignTop);
    // Two lines of our face need a few pixels more than the design's 40: the field takes them
    // from the gap above the next row (79) rather than cut the second line's descenders.
    vcl::HeightenToShow(StaticText23, QStringLiteral("Wjgpqy\nWjgpqy"), 79 - 1);
    StaticText24 = caption("StaticText24", "受信データ", 79);
    StaticText28 = caption("StaticText28", "受信エラー", 177);
    StaticText38 = caption("StaticText38", "送信データ", 227);
    StaticText39 = caption("StaticText39", "送信エラー", 325);
    StaticText40 = caption("StaticText40", "送信待ち", 351);

    struct Field {
        const char* name;
        QRect rect;
    };
    static constexpr Field kFields[kCounterCount] = {
        {"StaticText25", {90, 79, 263, 21}},  {"StaticText26", {90, 103, 263, 21}},
        {"StaticText27", {90, 127, 263, 21}}, {"StaticText29", {90, 151, 263, 21}},
        {"StaticText30", {89, 177, 264, 21}}, {"StaticText31", {89, 201, 264, 21}},
        {"StaticText32", {90, 227, 263, 21}}, {"StaticText33", {90, 251, 263, 21}},
        {"StaticText34", {90, 275, 263, 21}}, {"StaticText35", {90, 299, 263, 21}},
        {"StaticText36", {89, 325, 264, 21}}, {"StaticText37", {77, 351, 276, 21}},
    };
    for (int i = 0; i < kCounterCount; ++i)
        CounterFields[i] = value(kFields[i].name, kFields[i].rect);

    Button4 = vcl::Place(new QPushButton(QStringLiteral("最新情報に更新(&R)"), page), "Button4",
                         {118, 377, 121, 25}, font());
    connect(Button4, &QPushButton::clicked, this, &TForm3::Button4Click);
}

void TForm3::ReadAdapterList() {
    iphlp::DWORD result = iphlp::ERROR_GEN_FAILURE;
    if (GetAdaptersInfo_ != nullptr) {
        result = iphlp::CallWithSizeQuery(
            [this](std::byte* out, iphlp::ULONG* size) {
                return GetAdaptersInfo_(reinterpret_cast<iphlp::IP_ADAPTER_INFO*>(out), size);
            },
            adapter_buffer_);
    }
    if (result != iphlp::NO_ERROR || adapter_buffer_.size() < sizeof(iphlp::IP_ADAPTER_INFO)) {
        adapter_buffer_.clear();
        if (result == iphlp::ERROR_NOT_SUPPORTED) {
            ShowMessage("このＯＳではアダプタ情報の取得はできません。");
        } else if (result == iphlp::ERROR_NO_DATA) {
            ShowMessage("このＰＣにはアダプタ情報がありません。");
        } else {
            ShowMessage("アダプタ情報の取得時にエラーが発生しました。");
        }
        return;
    }
    for (auto* record = reinterpret_cast<const iphlp::IP_ADAPTER_INFO*>(adapter_buffer_.data());
         record != nullptr; record = record->Next)
        records_.push_back(record);
    {
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
        for (const auto* record : records_) ComboBox1->addItem(FieldText(record->Description));
        ComboBox1->setCurrentIndex(0);
    }
    ComboBox1Change();
}

const iphlp::IP_ADAPTER_INFO* TForm3::SelectedAdapter() const {
    const int index = ComboBox1->currentIndex();
    if (index < 0 || index >= static_cast<int>(records_.size())) return nullptr;
    return records_[index];
}

void TForm3::ComboBox1Change() {
    const iphlp::IP_ADAPTER_INFO* adapter = SelectedAdapter();
    if (adapter == nullptr) return;

    StaticText3->setText(Text(MacAddressText(adapter->Address, adapter->AddressLength)));
    {
        const QSignalBlocker quiet(ComboBox2);
        ComboBox2->clear();
        ForEachEntry(adapter->IpAddressList, [this](const iphlp::IP_ADDR_STRING& entry) {
            ComboBox2->addItem(FieldText(entry.IpAddress.String));
        });
        ComboBox2->setCurrentIndex(0);
    }
    ComboBox2Change();

    ListBox1->clear();
    FillAddresses(ListBox1, adapter->GatewayList);
    ListBox2->clear();
    ShowDhcp(*adapter);
    ListBox3->clear();
    ListBox4->clear();
    ShowWins(*adapter);
    ShowInterfaceEntry();
}

void TForm3::ShowDhcp(const iphlp::IP_ADAPTER_INFO& adapter) {
    const bool dhcp = adapter.DhcpEnabled != 0;
    StaticText41->setText(Text(EnabledText(adapter.DhcpEnabled)));
    for (QWidget* widget : {static_cast<QWidget*>(StaticText8), static_cast<QWidget*>(StaticText12),
                            static_cast<QWidget*>(StaticText13)})
        widget->setEnabled(dhcp);
    SetListActive(ListBox2, dhcp);
    if (dhcp) {
        FillAddresses(ListBox2, adapter.DhcpServer);
        StaticText14->setText(Text(LeaseTimeText(adapter.LeaseObtained)));
        StaticText15->setText(Text(LeaseTimeText(adapter.LeaseExpires)));
    } else {
        StaticText14->setText(QString());
        StaticText15->setText(QString());
    }
}

void TForm3::ShowWins(const iphlp::IP_ADAPTER_INFO& adapter) {
    const bool wins = adapter.HaveWins != 0;
    StaticText42->setText(Text(EnabledText(static_cast<std::uint64_t>(wins))));
    StaticText10->setEnabled(wins);
    StaticText11->setEnabled(wins);
    SetListActive(ListBox3, wins);
    SetListActive(ListBox4, wins);
    if (wins) {
        FillAddresses(ListBox3, adapter.PrimaryWinsServer);
        FillAddresses(ListBox4, adapter.SecondaryWinsServer);
    }
}

void TForm3::ComboBox2Change() {
    const iphlp::IP_ADAPTER_INFO* adapter = SelectedAdapter();
    const int address_index = ComboBox2->currentIndex();
    if (adapter == nullptr || address_index < 0) return;
    const iphlp::IP_ADDR_STRING* entry = &adapter->IpAddressList;
    for (int i = 0; i < address_index && entry != nullptr; ++i) entry = entry->Next;
    if (entry != nullptr) Edit1->setText(FieldText(entry->IpMask.String));
}

void TForm3::ComboBox1DropDown(vcl::DropDownComboBox* sender) {
    QStringList items;
    items.reserve(sender->count());
    for (int i = 0; i < sender->count(); ++i) items.push_back(sender->itemText(i));
    sender->setDroppedWidth(
        DropDownWidth(items, sender->maxVisibleItems(), QFontMetrics(PaintBox1->font())));
}

void TForm3::ShowInterfaceEntry() {
    const iphlp::IP_ADAPTER_INFO* adapter = SelectedAdapter();
    if (adapter == nullptr) return;
    iphlp::MIB_IFROW row{};
    row.dwIndex = adapter->Index;
    const iphlp::DWORD result =
        GetIfEntry_ != nullptr ? GetIfEntry_(&row) : iphlp::ERROR_GEN_FAILURE;
    if (result != iphlp::NO_ERROR) {
        ShowMessage("インターフェース情報の取得時にエラーが発生しました。");
        return;
    }
    Edit2->setText(QString::number(row.dwMtu));
    StaticText20->setText(Text(SpeedText(LinkSpeed(row))));
    StaticText19->setText(Text(InterfaceTypeName(row.dwType)));
    StaticText43->setText(Text(EnabledText(row.dwAdminStatus)));
    if (const auto status = OperStatusText(row.dwOperStatus)) StaticText23->setText(Text(*status));
    for (int i = 0; i < kCounterCount; ++i) {
        const auto counter = static_cast<Counter>(i);
        CounterFields[i]->setText(Text(CounterText(counter, CounterValue(row, counter))));
    }
}

void TForm3::Button4Click() { ShowInterfaceEntry(); }

void TForm3::Button5Click() { close(); }

void TForm3::FormClose() {
    records_.clear();
    adapter_buffer_.clear();
    adapter_buffer_.shrink_to_fit();
    GetAdaptersInfo_ = nullptr;
    GetIfEntry_ = nullptr;
    iphlpapi_.reset();
}

}  // namespace dialogs
