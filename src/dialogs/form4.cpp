/*
 * Fills a list from the TCP tables of the IP Helper module and starts a script for the selected
 * row's remote address. A refresh reads the IPv4 table, then the IPv6 one; with addresses as
 * numbers the rows appear at once, with names a LookupBatch runs first and its callback shows
 * them. Both paths end in ShowTable, which hands the model the same tables that StartScript later
 * reads, so a row number means the same entry to both. While lookups_ holds a batch the scripts do
 * not start. FormClose releases the tables and the module, and a later Button1Click returns at
 * once.
 */
#include "dialogs/form4.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <algorithm>
#include <set>
#include <unordered_set>

#include "base/design_fonts.h"
#include "dialogs/dialog_texts.h"
#include "dialogs/readable_name.h"
#include "platform/vcl/form_controls.h"
#include "platform/vcl/script_launch.h"

namespace dialogs {
namespace {

// The design's outer size 490 x 371 leaves this client area inside a 4-pixel frame and a
// 19-pixel caption; controls keep their distances to the client area's edges.
constexpr QSize kOuterSize(490, 371);
constexpr QSize kDesignClient(482, 344);
constexpr QRect kListRect(0, 0, 482, 273);

struct AnchoredRect {
    const char* name;
    QRect rect;
};
// FollowAnchors finds each widget by this name as its object name, and BuildDesign takes the
// rectangles by index, 0 for Button3 up to 5 for Button2, so a new order here has to be carried
// through there.
constexpr AnchoredRect kBottomRight[] = {
    {"Button3", {302, 280, 75, 25}},       {"Button4", {392, 280, 75, 25}},
    {"RadioButton1", {104, 307, 129, 17}}, {"RadioButton2", {104, 324, 129, 17}},
    {"Button1", {256, 312, 121, 25}},      {"Button2", {392, 312, 75, 25}},
};

// Keeps the size and the distances to the right and bottom edges. Button3 at (302, 280) is 180
// from the right and 64 from the bottom, so in a client area of 582 x 444 it goes to (402, 380).
QRect FollowBottomRight(const QRect& design, QSize client) {
    return QRect(client.width() - (kDesignClient.width() - design.left()),
                 client.height() - (kDesignClient.height() - design.top()), design.width(),
                 design.height());
}

// The launch problems in the user's words; the script is named so the user knows which file,
// and the terminals that ended at once, so the user knows which to look at.
std::string ScriptProblemText(vcl::LaunchProblem problem, const std::string& script,
                              const std::vector<std::string>& failed_terminals) {
    switch (problem) {
        case vcl::LaunchProblem::kMissing:
            return script + " が現在のフォルダにありません。";
        case vcl::LaunchProblem::kNotRunnable:
            return script + " を実行できません。\n（実行が許可されたファイルではありません）";
        case vcl::LaunchProblem::kWritableByOthers:
            return script +
                   " を実行しません。\n（ほかのユーザーが書き換えられるファイルかフォルダです）";
        case vcl::LaunchProblem::kNoTerminal:
            return script +
                   " を表示する端末が見つかりません。\n（x-terminal-emulator "
                   "などの端末が必要です）";
        // Leaves the switch instead of returning, because this text depends on whether some
        // terminals ended at once.
        case vcl::LaunchProblem::kStartFailed:
            break;
    }
    std::string text = script + " を起動できませんでした。";
    if (failed_terminals.empty()) return text;
    std::string names;
    for (const std::string& name : failed_terminals) names += (names.empty() ? "" : "、") + name;
    return text + "\n（端末 " + names + " はすぐに終了しました）";
}

}  // namespace

// An empty resolver falls back to the system lookup. The controls are built first because the
// first refresh already uses Button1 and RadioButton1. When the module does not load, LoadModule
// has closed the dialog and the rest is skipped.
TForm4::TForm4(const iphlp::ModuleLoader& loader, vcl::ShowMessageFn show_message,
               ReverseResolver resolver, ReverseResolver6 resolver6)
    : InfoDialog(std::move(show_message)),
      resolver_(resolver ? std::move(resolver) : ResolveWithGetNameInfo),
      resolver6_(resolver6 ? std::move(resolver6) : ResolveWithGetNameInfo6) {
    BuildDesign();
    // Only the IPv4 entry point is required: ReadTcp6Table copes with a null GetTcp6Table_.
    if (!LoadModule(loader, "DLL Load Error.", {iphlp::kGetTcpTable})) return;
    GetTcpTable_ = iphlpapi_.Proc<iphlp::GetTcpTableFn>(iphlp::kGetTcpTable);
    GetTcp6Table_ = iphlpapi_.Proc<iphlp::GetTcp6TableFn>(iphlp::kGetTcp6Table);
    // RadioButton1 is checked at this point, so the first fill is numeric and finished before the
    // constructor returns; its ListFilled comes before a caller can connect to the signal.
    Button1Click();
}

TForm4::~TForm4() = default;

void TForm4::BuildDesign() {
    setObjectName(QStringLiteral("Form4"));
    setWindowTitle(QStringLiteral("接続状況"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(vcl::DesignFont(base::kPGothic, 12));
    setSizeGripEnabled(false);
    resize(kDesignClient);

    ListView1 = vcl::Place(new QTableView(this), "ListView1", kListRect);
    ListView1->setFont(vcl::DesignFont(base::kPGothic, 16));
    ListView1->setModel(&model_);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setShowGrid(false);
    ListView1->setWordWrap(false);
    ListView1->setTextElideMode(Qt::ElideRight);
    // Every row is as high as the font: the view never measures rows one by one.
    ListView1->verticalHeader()->hide();
    ListView1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    ListView1->verticalHeader()->setDefaultSectionSize(ListView1->fontMetrics().height() + 2);
    QHeaderView* header = ListView1->horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int widths[ConnectionListModel::kColumnCount] = {120, 50, 120, 50, 120};
    for (int column = 0; column < ConnectionListModel::kColumnCount; ++column)
        header->resizeSection(column, widths[column]);
    // Our Japanese face is wider than the one the layout was drawn for: a port column takes the
    // width of the largest port, as the view lays out a cell's text.
    QStyleOptionViewItem largest_port;
    largest_port.initFrom(ListView1);
    largest_port.font = ListView1->font();
    largest_port.fontMetrics = QFontMetrics(largest_port.font);
    largest_port.features = QStyleOptionViewItem::HasDisplay;
    largest_port.text = QStringLiteral("65535");
    const int port_width =
        ListView1->style()
            ->sizeFromContents(QStyle::CT_ItemViewItem, &largest_port, QSize(), ListView1)
            .width();
    // Widens only: a port width of 58 turns the 50-pixel column into 58, a width of 44 leaves it
    // at 50.
    for (int column : {ConnectionListModel::kRemotePort, ConnectionListModel::kLocalPort})
        header->resizeSection(column, std::max(header->sectionSize(column), port_width));

    Button3 = vcl::Place(new QPushButton(QStringLiteral("テスト(&P)"), this), "Button3",
                         kBottomRight[0].rect);
    Button4 = vcl::Place(new QPushButton(QStringLiteral("経路表示(&T)"), this), "Button4",
                         kBottomRight[1].rect);
    RadioButton1 = vcl::Place(new QRadioButton(QStringLiteral("アドレスを数字で表記"), this),
                              "RadioButton1", kBottomRight[2].rect);
    RadioButton2 = vcl::Place(new QRadioButton(QStringLiteral("アドレスを名前で表記"), this),
                              "RadioButton2", kBottomRight[3].rect);
    RadioButton1->setChecked(true);
    Button1 = vcl::Place(new QPushButton(QStringLiteral("最新情報に更新(&R)"), this), "Button1",
                         kBottomRight[4].rect);
    Button2 = vcl::Place(new QPushButton(QStringLiteral("閉じる(&X)"), this), "Button2",
                         kBottomRight[5].rect);
    // Push buttons in a QDialog are auto-default, and Enter would then press one of them.
    for (QPushButton* button : {Button1, Button2, Button3, Button4}) button->setAutoDefault(false);

    connect(Button1, &QPushButton::clicked, this, &TForm4::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm4::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm4::Button4Click);

    vcl::CentreOnScreen(this, kOuterSize);
}

void TForm4::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    FollowAnchors();
}

// Works from the design rectangles and the present size, not from the last positions, so repeated
// resizes add up no error. The list keeps a margin of 0 at the right and 344 - 273 = 71 at the
// bottom: a client area of 582 x 444 gives it 582 x 373.
void TForm4::FollowAnchors() {
    if (ListView1 == nullptr) return;
    const QSize client = size();
    ListView1->setGeometry(0, 0, client.width() - (kDesignClient.width() - kListRect.width()),
                           client.height() - (kDesignClient.height() - kListRect.height()));
    for (const auto& control : kBottomRight) {
        if (auto* widget = findChild<QWidget*>(QString::fromLatin1(control.name)))
            widget->setGeometry(FollowBottomRight(control.rect, client));
    }
}

// Runs one refresh. Button1 stays disabled until the rows are shown or an error was reported; on
// the name path SetWaiting(false) in the lookup callback enables it again. After closing the entry
// points are null, so without the first check a call would report an error.
void TForm4::Button1Click() {
    if (isClosed()) return;
    Button1->setEnabled(false);
    iphlp::ResultBuffer buffer;
    // Remains an error when GetTcpTable_ is null, so that case ends in the message below.
    iphlp::DWORD result = iphlp::ERROR_GEN_FAILURE;
    if (GetTcpTable_ != nullptr) {
        result = iphlp::CallWithSizeQuery(
            [this](std::byte* out, iphlp::ULONG* size) {
                // The last argument, 1, asks for a sorted table.
                return GetTcpTable_(reinterpret_cast<iphlp::MIB_TCPTABLE*>(out), size, 1);
            },
            buffer);
    }
    std::shared_ptr<const Tcp6Table> table6;
    // The IPv6 table is read only once the IPv4 one succeeded. A failure of either shows neither,
    // so the list does not mix an old table with a new one.
    if (result != iphlp::NO_ERROR || !ReadTcp6Table(table6)) {
        // The list and the tables it came from stay as they were.
        ShowMessage("接続情報取得時にエラーが発生しました。");
        Button1->setEnabled(true);
        return;
    }
    auto table = std::make_shared<const TcpTable>(std::move(buffer));
    if (RadioButton1->isChecked()) {
        ShowTable(std::move(table), nullptr, std::move(table6), nullptr);
        Button1->setEnabled(true);
    } else {
        LookUpNames(std::move(table), std::move(table6));
    }
}

// Sets table6 only on success. The result starts as ERROR_NOT_SUPPORTED so that a null
// GetTcp6Table_ takes the same path as a system without IPv6: an empty buffer becomes a table, and
// the callers can use the pointer without a null check.
bool TForm4::ReadTcp6Table(std::shared_ptr<const Tcp6Table>& table6) {
    iphlp::ResultBuffer buffer;
    iphlp::DWORD result = iphlp::ERROR_NOT_SUPPORTED;
    if (GetTcp6Table_ != nullptr) {
        result = iphlp::CallWithSizeQuery(
            [this](std::byte* out, iphlp::ULONG* size) {
                return GetTcp6Table_(reinterpret_cast<iphlp::MIB_TCP6TABLE*>(out), size, 1);
            },
            buffer);
    }
    // A system without IPv6 has no table: the list shows the IPv4 rows alone.
    if (result == iphlp::ERROR_NOT_SUPPORTED) {
        buffer.clear();
    } else if (result != iphlp::NO_ERROR) {
        return false;
    }
    table6 = std::make_shared<const Tcp6Table>(std::move(buffer));
    return true;
}

void TForm4::ShowTable(std::shared_ptr<const TcpTable> table,
                       std::shared_ptr<const HostNames> names,
                       std::shared_ptr<const Tcp6Table> table6,
                       std::shared_ptr<const HostNames6> names6) {
    // The tables become the ones the buttons act on when their rows replace the old ones, never
    // earlier, so row i always shows entry i of those tables.
    connection_table_ = table;
    connection_table6_ = table6;
    model_.SetTable(std::move(table), std::move(names), std::move(table6), std::move(names6));
    // Emitted last, when the model and the tables agree, so a slot may use either.
    emit ListFilled();
}

// Hands the addresses of both families to one batch, whose callback turns the results into name
// maps and calls ShowTable. The old rows and their tables stay in place until then.
void TForm4::LookUpNames(std::shared_ptr<const TcpTable> table,
                         std::shared_ptr<const Tcp6Table> table6) {
    // Each distinct address is looked up once per refresh.
    std::vector<iphlp::DWORD> addresses;
    // The set drops duplicates while the vector keeps the order that later ties a result to its
    // address. Three connections from one local address to three different servers make four
    // lookups, not six.
    std::unordered_set<iphlp::DWORD> seen;
    for (const iphlp::MIB_TCPROW& entry : table->rows()) {
        for (const iphlp::DWORD address : {entry.dwRemoteAddr, entry.dwLocalAddr})
            if (seen.insert(address).second) addresses.push_back(address);
    }
    std::vector<iphlp::IN6_ADDR> addresses6;
    std::set<Ipv6Bytes> seen6;
    for (const iphlp::MIB_TCP6ROW& entry : table6->rows()) {
        for (const iphlp::IN6_ADDR& address : {entry.RemoteAddr, entry.LocalAddr})
            if (seen6.insert(BytesOf(address)).second) addresses6.push_back(address);
    }
    // IPv4 first, then IPv6: the callback relies on this order. With 3 IPv4 and 2 IPv6 addresses,
    // found[3] and found[4] belong to addresses6[0] and addresses6[1].
    std::vector<LookupBatch::Lookup> lookups;
    for (const iphlp::DWORD address : addresses)
        lookups.push_back([resolver = resolver_, address] { return resolver(address); });
    for (const iphlp::IN6_ADDR& address : addresses6)
        lookups.push_back([resolver = resolver6_, address] { return resolver(address); });
    SetWaiting(true);
    // The new tables travel in the callback, because connection_table_ still holds those of the
    // previous refresh until ShowTable runs.
    auto done = [this, table, table6, addresses, addresses6](LookupBatch::Names found) {
        // An address without a result gets no entry in these maps.
        auto names = std::make_shared<HostNames>();
        auto names6 = std::make_shared<HostNames6>();
        // A name comes from whoever runs the reverse zone: its direction and control
        // characters must not rearrange what the user reads.
        for (std::size_t i = 0; i < addresses.size(); ++i)
            if (found[i])
                names->emplace(addresses[i], QString::fromStdString(ReadableName(*found[i])));
        for (std::size_t i = 0; i < addresses6.size(); ++i)
            if (const auto& name = found[addresses.size() + i])
                names6->emplace(BytesOf(addresses6[i]),
                                QString::fromStdString(ReadableName(*name)));
        lookups_.reset();
        ShowTable(table, std::move(names), table6, std::move(names6));
        SetWaiting(false);
    };
    lookups_ = std::make_unique<LookupBatch>(std::move(lookups), this, std::move(done));
}

// Button2 is left out of the widgets so that it can still close the dialog. Passing false also
// undoes the disabling of Button1 at the start of Button1Click.
void TForm4::SetWaiting(bool waiting) {
    // While names are looked up the dialog takes no input but closing; it keeps painting.
    for (QWidget* widget :
         {static_cast<QWidget*>(ListView1), static_cast<QWidget*>(Button1),
          static_cast<QWidget*>(Button3), static_cast<QWidget*>(Button4),
          static_cast<QWidget*>(RadioButton1), static_cast<QWidget*>(RadioButton2)})
        widget->setEnabled(!waiting);
    if (waiting) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
}

void TForm4::Button2Click() { close(); }

void TForm4::Button3Click() { StartScript("ping.bat"); }

void TForm4::Button4Click() { StartScript("tracert.bat"); }

// Returns silently when there is nothing to act on: no table before the first successful refresh
// or after closing, lookups still pending, no single selected row, or no address for it.
void TForm4::StartScript(const char* script) {
    if (!connection_table_ || IsLookingUp()) return;
    const QModelIndexList selected = ListView1->selectionModel()->selectedRows();
    if (selected.size() != 1) return;
    const int row = selected.front().row();
    if (row < 0) return;
    // Always the numeric form: only digits, hexadecimal letters, dots, colons and a "%" with the
    // scope's number reach the script.
    const std::string address = ScriptAddressOfRow(
        connection_table_.get(), connection_table6_.get(), static_cast<std::size_t>(row));
    if (address.empty()) return;
    // A listening socket has no remote end, so the script would have no target.
    if (IsUnspecifiedAddress(address)) {
        ShowMessage("接続待ち状態です。\n（接続先はありません）");
        return;
    }
    // In a terminal window, so what the script prints is seen; the address is its one argument.
    const std::string name = script;
    vcl::StartScriptInTerminal(std::string("./") + script, address, this,
                               [this, name](const vcl::ScriptStart& start) {
                                   if (!start.problem) return;
                                   ShowMessage(ScriptProblemText(*start.problem, name,
                                                                 start.failed_terminals)
                                                   .c_str());
                               });
}

// The batch goes first, because its callback would refill the model and the tables cleared after
// it. The entry points are set to null before the module they came from is released, and the empty
// connection_table_ makes StartScript return.
void TForm4::FormClose() {
    lookups_.reset();
    model_.Clear();
    connection_table_.reset();
    connection_table6_.reset();
    GetTcpTable_ = nullptr;
    GetTcp6Table_ = nullptr;
    iphlpapi_.reset();
}

}  // namespace dialogs
