// Start-up in its fixed order, and shutdown.
#include "monitor/form1.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QToolTip>
#include <QWindow>

#include "monitor/window_placement.h"
#include "sampling/texts.h"

namespace monitor {

TForm1::TForm1(FormEnvironment environment) : env_(std::move(environment)) {
    // 1. The design, then FormCreate.
    BuildComponents();
    resize_settle_.setSingleShot(true);
    resize_settle_.setInterval(kResizeSettle);
    connect(&resize_settle_, &QTimer::timeout, this, &TForm1::SettleWindowManagerSize);
    FormCreate();
    // 2. Seed the scatter placements.
    Random.Seed(env_.random_seed);
    // 3. No samples yet.
    RateHistory.Clear();
    // 5. Without the module nothing else can work.
    if (!BindIpHelper()) {
        if (env_.fatal_message) env_.fatal_message(QStringLiteral("DLL Load Error."));
        terminated_ = true;
        return;
    }
    // 6 to 8. Settings, each applied as it is read; the stored bounds are outer bounds.
    outer_target_ = QRect();
    ReadSettings();
    // 9.
    PaintBox1->setVisible(menu_disp_graph->Checked());
    Label1->setVisible(menu_disp_digit->Checked());
    // 10. The stored style through its own command.
    if (GraphMode >= 0 && GraphMode < menu_graph->Count()) menu_graph->Items(GraphMode)->Click();
    // 11. Inverted here so that the command inverts it back and applies it.
    menu_grad->SetChecked(!menu_grad->Checked());
    menu_grad->Click();
    // 12.
    Label1->SetCaption(
        QString::fromStdString(sampling::PlaceholderRateText(menu_2line->Checked(), true)));
    // 13. Window frame from the title switch.
    ApplyWindowFrame();
    // 14, 15: the size read in step 7 (outer), then the label at the right edge.
    KeepOnScreen();
    ApplyOuterTarget();
    Label1->move(width() - Label1->width(), Label1->y());
    // 17. The interface menu and the wanted adapter.
    BuildInterfaceMenu();
    SelectWantedAdapter();
    // 18. The baseline.
    ReadBaseline();
    // 19, 20.
    AddTrayIcon();
    Timer1.SetEnabled(true);
    starting_ = false;
    StartUsage();
}

TForm1::~TForm1() { FormDestroy(); }

void TForm1::KeepOnScreen() {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->geometry();
    const QRect outer = OuterBounds();
    const QPoint place = PlaceOnScreens(outer, screens);
    if (place != outer.topLeft()) SetOuterPosition(place.x(), place.y());
}

void TForm1::FormCreate() {
    if (env_.args.size() == 1) {
        wanted_adapter = QString::fromStdString(sampling::UpperCaseAscii(env_.args[0]));
        menu_if->Tag = 2;
    }
}

bool TForm1::BindIpHelper() {
    const iphlp::ModuleLoader loader(env_.module_folders);
    // A library without the two entry points sampling stands on is not the module.
    IfApi.module = iphlp::Module(
        loader.LoadLibraryA("iphlpapi.dll", {iphlp::kGetIfEntry, iphlp::kGetAdaptersInfo}));
    if (!IfApi.module) return false;
    IfApi.GetIfEntry = IfApi.module.Proc<iphlp::GetIfEntryFn>(iphlp::kGetIfEntry);
    IfApi.GetAdaptersInfo = IfApi.module.Proc<iphlp::GetAdaptersInfoFn>(iphlp::kGetAdaptersInfo);
    IfApi.GetIfCounterTable =
        IfApi.module.Proc<iphlp::VesmoGetIfCounterTableFn>(iphlp::kVesmoGetIfCounterTable);
    IfApi.GetIfCounters =
        IfApi.module.Proc<iphlp::VesmoGetIfCountersFn>(iphlp::kVesmoGetIfCounters);
    IfApi.GetLinkChanges =
        IfApi.module.Proc<iphlp::VesmoGetLinkChangesFn>(iphlp::kVesmoGetLinkChanges);
    IfApi.GetBootId = IfApi.module.Proc<iphlp::VesmoGetBootIdFn>(iphlp::kVesmoGetBootId);
    Reader =
        sampling::CounterReader({IfApi.GetIfEntry, IfApi.GetIfCounterTable, IfApi.GetIfCounters});
    return true;
}

void TForm1::FormClose() {
    if (closed_ || terminated_) return;
    closed_ = true;
    Timer1.SetEnabled(false);
    RemoveTrayIcon();
    WriteSettings();
    StopUsage();
}

void TForm1::FormDestroy() {
    Timer1.SetEnabled(false);
    usage_.reset();  // its thread ends before the module it read through goes
    IfApi.GetIfEntry = nullptr;
    IfApi.GetAdaptersInfo = nullptr;
    IfApi.GetIfCounterTable = nullptr;
    IfApi.GetIfCounters = nullptr;
    IfApi.GetLinkChanges = nullptr;
    IfApi.GetBootId = nullptr;
    IfApi.module.reset();
}

void TForm1::EndBySignal() {
    unattended_ = true;
    close();
    // A box of an earlier close or of a tick would otherwise keep its own loop running.
    QCoreApplication::exit(0);
}

void TForm1::CommitForSessionEnd() {
    unattended_ = true;
    FormClose();
}

void TForm1::WriteSettingsAtExit() {
    if (closed_ || terminated_) return;
    closed_ = true;
    unattended_ = true;
    WriteSettings();
    StopUsage();
}

void TForm1::closeEvent(QCloseEvent* event) {
    FormClose();
    event->accept();
    emit Closed();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    ApplyOuterTarget();
    // Without a window manager every size is the program's own.
    const bool from_window_manager = isVisible() && size() != requested_client_ &&
                                     QGuiApplication::platformName() != QLatin1String("offscreen");
    if (!from_window_manager) {
        FormResize();
    } else {
        // A drag of the frame, a tiling layout or a maximise: a size asked for now would be
        // refused or come too late, so the whole client area is laid out as it is, and equal
        // width waits until the window manager is done.
        if (size() != kept_client_) kept_client_ = QSize();
        if (size() != snapped_from_) snapped_from_ = QSize();
        LayOut(false);
        resize_settle_.start();
    }
    RecordOuterBounds();
}

void TForm1::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    ApplyOuterTarget();
    RecordOuterBounds();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The frame is known once the window manager has mapped the window, which a titled window
    // learns from its first exposure: its own geometry need not change then. Qt makes a new
    // native window when the flags change, so the watch is renewed at every show.
    if (QWindow* native = windowHandle()) {
        native->removeEventFilter(this);
        native->installEventFilter(this);
    }
    ApplyOuterTarget();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && watched == windowHandle() && outer_target_)
        QMetaObject::invokeMethod(this, &TForm1::ApplyOuterTarget, Qt::QueuedConnection);
    return QWidget::eventFilter(watched, event);
}

// The hint changes with every tick, so it is shown from Hint when it is asked for rather than
// handed to Qt each tick: a hand-over costs a tenth of a tick and hides a hint that is shown.
// The controls have no hint of their own, so the request comes here from them too.
bool TForm1::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QWidget::event(event);
    if (Hint.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
    } else {
        hint_at_ = static_cast<QHelpEvent*>(event)->globalPos();
        QToolTip::showText(hint_at_, Hint, this);
    }
    return true;
}

void TForm1::keyPressEvent(QKeyEvent* event) { FormKeyDown(event); }

void TForm1::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        menu_helpClick(menu_help);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TForm1::mousePressEvent(QMouseEvent* event) {
    // The form's own area, where no control lies.
    FormMouseDown(event->button());
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->Popup(event->globalPos().x(), event->globalPos().y());
}

}  // namespace monitor
