/*
 * Takes a reading of the programs' traffic at each timer tick and shows it as a table. Rates need
 * an earlier reading to compare with, so the constructor takes a baseline before it starts the
 * timer, and Tick begins again with a new baseline after a failed reading. MakeProgramTable turns
 * a reading into a table, totals_ adds it up, and Show combines both into cells. FormClose stops
 * the timer and drops the sampler, after which Tick does nothing.
 */
#include "dialogs/programs_dialog.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/vcl/form_controls.h"
#include "programs/program_texts.h"

namespace dialogs {

namespace {

const char* const kNoSocketTable = "この環境では通信中のプログラムを調べられません。";

// An absolute path is loaded as a file, other text is looked up in the icon theme. Empty text
// gives a null icon, which also clears the icon of a reused cell.
QIcon IconOf(const std::string& icon) {
    if (icon.empty()) return {};
    const QString name = QString::fromStdString(icon);
    if (QFileInfo(name).isAbsolute()) return QIcon(name);
    return QIcon::fromTheme(name);
}

}  // namespace

ProgramsDialog::ProgramsDialog(const iphlp::ModuleLoader& loader, std::uint32_t interval_ms,
                               vcl::ShowMessageFn show_message,
                               std::optional<programs::SamplerSetup> setup)
    : InfoDialog(std::move(show_message)) {
    BuildDesign();
    // A module without the socket table loads: that is said below, in its own words.
    if (!LoadModule(loader, "ＤＬＬロードに失敗しました。", {})) return;
    sampler_ = std::make_unique<programs::ProgramSampler>(
        programs::SocketModuleOf(iphlpapi_),
        setup ? std::move(*setup) : programs::SetupForThisProcess());
    if (!sampler_->Available()) {
        ShowMessage(kNoSocketTable);
        // Runs FormClose, so sampler_ is null again, and the timer is not started.
        CloseDialog();
        return;
    }
    adapters_ = std::make_unique<sampling::AdapterSum>(iphlpapi_);
    // The first reading is the baseline: the programs and their connections show at once.
    Tick();
    // A QTimer with interval 0 fires without pause, so 0 becomes 1000 ms.
    timer_.setInterval(static_cast<int>(interval_ms > 0 ? interval_ms : 1000));
    connect(&timer_, &QTimer::timeout, this, &ProgramsDialog::Tick);
    timer_.start();
}

ProgramsDialog::~ProgramsDialog() = default;

void ProgramsDialog::BuildDesign() {
    setWindowTitle(QStringLiteral("通信中のプログラム"));
    constexpr QSize kClientSize(720, 360);
    resize(kClientSize);
    ListView1 = new QTableWidget(0, 7, this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHorizontalHeaderLabels(
        {QStringLiteral("プログラム"), QStringLiteral("ユーザー"), QStringLiteral("受信"),
         QStringLiteral("送信"), QStringLiteral("受信量"), QStringLiteral("送信量"),
         QStringLiteral("接続")});
    ListView1->verticalHeader()->hide();
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The numbers take what they need; the names the rest, so long ones are cut last.
    ListView1->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ListView1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    ListView1->setWordWrap(false);
    Label1 = new QLabel(QString::fromUtf8(programs::kRestNote), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Button1 = new QPushButton(QStringLiteral("閉じる"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    connect(Button1, &QPushButton::clicked, this, [this] { close(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ListView1);
    layout->addWidget(Label1);
    layout->addWidget(Button1, 0, Qt::AlignRight);
    // At the centre of the screen, as the other dialogs open (the frame is measured once framed).
    vcl::CentreOnScreen(this, kClientSize);
}

void ProgramsDialog::Tick() {
    if (sampler_ == nullptr) return;
    auto measurement = sampler_->Take();
    if (!measurement) {
        last_.reset();  // the next reading is a new baseline, for the adapters too
        return;
    }
    // A baseline has no rates: zero seconds, no adapter growth, and nothing added to totals_.
    // Rebase moves the adapters' starting point along, so the next Advance covers the same time as
    // the programs' traffic.
    if (!last_ || measurement->baseline) {
        adapters_->Rebase();
        last_ = std::move(measurement);
        Show(programs::MakeProgramTable(last_->traffic, 0.0, {}));
        return;
    }
    const sampling::Growth growth = adapters_->Advance();
    // The time between the two readings, not the timer's interval: a tick that comes 1.2 s after
    // the last one gives 1.2.
    const double seconds = std::chrono::duration<double>(measurement->at - last_->at).count();
    const programs::ProgramTable table = programs::MakeProgramTable(
        measurement->traffic, seconds, {growth.in_octets, growth.out_octets});
    // Comes before Show, which takes the amount columns from totals_.
    totals_.Add(table);
    last_ = std::move(measurement);
    Show(table);
}

void ProgramsDialog::Show(const programs::ProgramTable& table) {
    cells_ = ProgramListCells(table, totals_);
    ListView1->setRowCount(static_cast<int>(cells_.size()));
    for (int r = 0; r < static_cast<int>(cells_.size()); ++r) {
        const ProgramCells& c = cells_[static_cast<std::size_t>(r)];
        // In the order of the seven column headings set in BuildDesign.
        const std::string* texts[] = {&c.name, &c.user, &c.received_rate, &c.sent_rate,
                                      &c.received_total, &c.sent_total, &c.connections};
        for (int col = 0; col < 7; ++col) {
            QTableWidgetItem* item = ListView1->item(r, col);
            // Items stay from tick to tick and only get new texts; just the cells of added rows
            // are still empty.
            if (item == nullptr) {
                item = new QTableWidgetItem;
                ListView1->setItem(r, col, item);
            }
            item->setText(QString::fromStdString(*texts[col]));
            if (col >= 2) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        ListView1->item(r, 0)->setIcon(IconOf(c.icon));
        // The rest row has no user: its long name takes that column too.
        const int span = c.rest ? 2 : 1;
        // The rest row moves as programs come: with 3 programs it is row 3, with 4 it is row 4,
        // and row 3 has to go back to a span of 1.
        if (ListView1->columnSpan(r, 0) != span) ListView1->setSpan(r, 0, 1, span);
    }
    emit Updated();
}

// adapters_ remains until destruction, where it goes before the base class's iphlpapi_ that it was
// built on. Cells() still gives the last rows shown.
void ProgramsDialog::FormClose() {
    timer_.stop();
    sampler_.reset();
}

}  // namespace dialogs
