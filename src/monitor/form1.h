// The main window: graph, rate text, sampling timer and the one context menu with every command.
// Its behaviour is split over form1_*.cpp by concern; this header is the one place that lists
// the window's state, which lives in its components (check marks and Tags of the menu items).
#pragma once

#include <QDateTime>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "monitor/form_environment.h"
#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/menu_item.h"
#include "platform/vcl/message_box.h"
#include "platform/vcl/timer.h"
#include "sampling/adapter_list.h"
#include "sampling/counters.h"
#include "sampling/rate_history.h"
#include "settings/key_list.h"
#include "usage/recorder.h"

namespace settings {
template <typename Target>
class SettingsTable;
}
namespace graph {
struct GraphInput;
}
class QFont;

namespace monitor {

using vcl::TMenuItem;

// State kept by one concern of the window, defined in that concern's file.
struct SettingsState;
struct TrayState;
struct GraphState;
struct UsageState;
struct SettingsStateDeleter {
    void operator()(SettingsState* state) const;
};
struct TrayStateDeleter {
    void operator()(TrayState* state) const;
};
struct GraphStateDeleter {
    void operator()(GraphState* state) const;
};
struct UsageStateDeleter {
    void operator()(UsageState* state) const;
};

// The window's own state starts from the listed defaults of its settings.
constexpr std::int32_t Default(settings::Setting key) { return settings::DefaultInt(key); }

inline const QString kAllAdapters = QString::fromUtf8(
    settings::DefaultText(settings::Setting::kAdapter).data(),
    static_cast<qsizetype>(settings::DefaultText(settings::Setting::kAdapter).size()));

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(FormEnvironment environment);
    ~TForm1() override;

    // True when start-up ended the program (the module could not be loaded).
    bool Terminated() const { return terminated_; }

    // ---- Components ----
    vcl::TLabel* Label1 = nullptr;
    vcl::TPaintBox* PaintBox1 = nullptr;
    vcl::TTimer Timer1;
    std::unique_ptr<vcl::TPopupMenu> PopupMenu1;
    vcl::MessageGate Messages;

    TMenuItem* title = nullptr;
    TMenuItem* menu_if = nullptr;
    TMenuItem* menu_adapall = nullptr;
    TMenuItem* menu_graph = nullptr;
    TMenuItem* menu_line = nullptr;
    TMenuItem* menu_square = nullptr;
    TMenuItem* menu_bar = nullptr;
    TMenuItem* menu_smooth = nullptr;
    TMenuItem* menu_sig = nullptr;
    TMenuItem* menu_drop = nullptr;
    TMenuItem* menu_star = nullptr;
    TMenuItem* menu_color = nullptr;
    TMenuItem* menu_sent_color = nullptr;
    TMenuItem* menu_rcvd_color = nullptr;
    TMenuItem* menu_font_color = nullptr;
    TMenuItem* menu_bg_color = nullptr;
    TMenuItem* menu_sent_gclr = nullptr;
    TMenuItem* menu_rcvd_gclr = nullptr;
    TMenuItem* menu_bg_gclr = nullptr;
    TMenuItem* menu_rate = nullptr;
    TMenuItem* menu_sent = nullptr;
    TMenuItem* menu_rcvd = nullptr;
    TMenuItem* menu_sentauto = nullptr;
    TMenuItem* menu_rcvdauto = nullptr;
    TMenuItem* menu_sentmanu = nullptr;
    TMenuItem* menu_rcvdmanu = nullptr;
    TMenuItem* menu_interval = nullptr;
    TMenuItem* menu_5s = nullptr;
    TMenuItem* menu_intmanu = nullptr;
    TMenuItem* menu_order = nullptr;
    TMenuItem* menu_order0 = nullptr;
    TMenuItem* menu_order1 = nullptr;
    TMenuItem* menu_display = nullptr;
    TMenuItem* menu_disp_graph = nullptr;
    TMenuItem* menu_disp_digit = nullptr;
    TMenuItem* menu_2line = nullptr;
    TMenuItem* menu_indicator = nullptr;
    TMenuItem* auto_width = nullptr;
    TMenuItem* menu_widen = nullptr;
    TMenuItem* menu_grad = nullptr;
    TMenuItem* menu_title = nullptr;
    TMenuItem* always_on_top = nullptr;
    TMenuItem* menu_mono = nullptr;
    TMenuItem* menu_font = nullptr;
    TMenuItem* menu_fontdigit = nullptr;
    TMenuItem* N1 = nullptr;
    TMenuItem* menu_info = nullptr;
    TMenuItem* menu_netinfo = nullptr;
    TMenuItem* menu_adap = nullptr;
    TMenuItem* menu_flow = nullptr;
    TMenuItem* menu_report = nullptr;
    TMenuItem* menu_usage = nullptr;
    TMenuItem* menu_programs = nullptr;
    TMenuItem* menu_help = nullptr;
    TMenuItem* menu_totray = nullptr;
    TMenuItem* menu_exit = nullptr;

    // ---- Window state ----
    int Tag = 0;   // 1 while the program lives in the tray, else 0
    QString Hint;  // shown from here when asked for; see event()
    int GraphMode = Default(settings::Setting::kGraphMode);
    std::uint32_t color0 = Default(settings::Setting::kColor0);
    std::uint32_t color1 = Default(settings::Setting::kColor1);
    std::uint32_t color2 = Default(settings::Setting::kColor2);
    std::uint32_t color3 = Default(settings::Setting::kColor3);
    std::uint32_t color4 = Default(settings::Setting::kColor4);
    std::uint32_t color5 = Default(settings::Setting::kColor5);
    std::uint32_t font_color = Default(settings::Setting::kFontColor);  // Label1's, as stored
    QString wanted_adapter = kAllAdapters;
    QString tray_tip;  // the totals text the tray icon shows

    // ---- Sampling ----
    struct IfApiBinding {
        iphlp::Module module;
        iphlp::GetIfEntryFn GetIfEntry = nullptr;
        iphlp::GetAdaptersInfoFn GetAdaptersInfo = nullptr;
        iphlp::VesmoGetIfCounterTableFn GetIfCounterTable = nullptr;
        iphlp::VesmoGetIfCountersFn GetIfCounters = nullptr;
        iphlp::VesmoGetLinkChangesFn GetLinkChanges = nullptr;
        iphlp::VesmoGetBootIdFn GetBootId = nullptr;
    } IfApi;
    // Kept from tick to tick with its buffer: a tick allocates nothing it had last time.
    sampling::CounterReader Reader{{}};
    sampling::RateHistory RateHistory;
    sampling::ScatterHistory ScatterHistory;
    sampling::ScatterRandom Random;
    // Per-adapter baselines: what the last reading was, for the growth of the next.
    sampling::Baselines Baseline;
    // The adapter behind each adapter item of menu_if (item i + 1), as last found; whether the
    // module lists it now; and whether its loss has been reported (once, until it is found again).
    struct WatchedAdapter {
        sampling::AdapterEntry adapter;
        bool present = true;
        bool lost = false;
    };
    std::vector<WatchedAdapter> Adapters;
    // Items of adapters that went away are kept hidden, so one that comes back is the same item;
    // beyond this many the oldest go for good (a container's veth has a new name each start).
    static constexpr std::size_t kGoneItemsKept = 16;

    // Reads the chosen adapters; an adapter whose reading fails is looked up again and, found
    // under a new index, read there. Gives how many adapters were newly lost.
    sampling::Reading ReadCounters(int* newly_lost = nullptr);
    void ReadBaseline();                     // a reading that becomes the baseline, losses reported
    void QueueMessage(const QString& text);  // every one shown, in order; start-up waits for them
    void Timer1Timer();
    void BuildInterfaceMenu();
    // The menu follows the adapters the module lists now: items of new adapters are added, those
    // of gone ones hidden (the checked one stays), and one that comes back shows again.
    void FollowAdapterList(sampling::AdapterListing listing);
    void SelectWantedAdapter();
    void onifclick(TMenuItem* sender);

    // ---- Start-up and shutdown (form1.cpp) ----
    void FormCreate();
    void FormClose();
    void FormDestroy();
    // Ends the program for a signal: closes as the exit command does, with a failed save reported
    // on standard error, and leaves whatever box is open, so that it ends at once.
    void EndBySignal();
    // The session is ending: the settings are written, a failure reported on standard error.
    void CommitForSessionEnd();
    // The process is ending through exit() without a close (the display connection broke): the
    // settings are written from the state the window holds, touching no window.
    void WriteSettingsAtExit();

    // ---- Drawing and layout (form1_graph.cpp) ----
    void Redraw();  // the redraw rule: tray picture, else the graph when shown
    void DrawGraph();
    void PaintBox1Paint(QPainter& painter);
    graph::GraphInput CurrentGraphInput() const;
    // Draws the graph's frame for the current samples and settings, restarting the star
    // outline when a redraw asked for it.
    void DrawFrame(const QFont& font);
    void FormResize();
    // The least client size: one step of the widest equal-width style, one line of the design's
    // rate text. A stored or imposed size never makes the window smaller.
    static constexpr QSize kLeastClient{40, 12};
    // How long a size the window manager gave stays unchanged before equal width applies, and how
    // often a held pointer button is looked at meanwhile.
    static constexpr std::chrono::milliseconds kResizeSettle{200};
    // How many times, that long apart, the size on the server is looked at after the program asked
    // for one before a size kept all along is taken as the window manager's.
    static constexpr int kSizeChecks = 3;
    double FullScale(const TMenuItem* rate_menu) const;
    QColor FontColor() const;  // the rate text's colour as drawn (system colours resolved)
    void SetFontColor(std::uint32_t color);  // stores the rate text's colour and shows it

    // ---- Appearance commands (form1_appearance.cpp) ----
    void menu_lineClick(TMenuItem* sender);
    void menu_rcvd_colorClick(TMenuItem* sender);
    void ResetGradientColors();
    void menu_order0Click(TMenuItem* sender);
    void menu_disp_graphClick(TMenuItem* sender);
    void menu_disp_digitClick(TMenuItem* sender);
    void menu_2lineClick(TMenuItem* sender);
    void menu_indicatorClick(TMenuItem* sender);
    void auto_widthClick(TMenuItem* sender);
    void menu_widenClick(TMenuItem* sender);
    void menu_gradClick(TMenuItem* sender);
    void menu_fontdigitClick(TMenuItem* sender);
    void N1Click(TMenuItem* sender);
    // The colour setting a colour item's Tag names (nothing for the font colour, Tag 6).
    std::uint32_t* ColorSetting(int tag);
    // The rate text with the separator after the first "bps " turned into one or two lines.
    static QString RateTextWithLineBreak(const QString& caption, bool two_lines);

    // ---- Scale and interval commands (form1_scale.cpp) ----
    void memu_rcvd56kClick(TMenuItem* sender);
    void menu_1sClick(TMenuItem* sender);
    // The input box of the input items: a whole number 1..largest, or nothing (cancelled or
    // not such a number); stay-on-top is off while the box is open.
    std::optional<std::int32_t> AskPositiveNumber(const QString& prompt, std::int64_t current,
                                                  std::int32_t largest);

    // ---- Window commands (form1_window.cpp) ----
    void menu_titleClick(TMenuItem* sender);
    void always_on_topClick(TMenuItem* sender);
    void ApplyWindowFrame();
    void ApplyStayOnTop();
    void SetStayOnTop(bool on_top);
    void FormMouseDown(Qt::MouseButton button);
    // F1 opens the help, whatever the modifiers; other keys go on to Qt.
    void FormKeyDown(QKeyEvent* event);
    void menu_helpClick(TMenuItem* sender);
    void menu_exitClick(TMenuItem* sender);
    // Outer bounds (frame included), as the settings store them. Set bounds wait for the window
    // manager's frame; until they could be applied, and while the window has never been framed,
    // OuterBounds() gives them back unchanged.
    void SetOuterPosition(int left, int top);
    void SetOuterSize(int width, int height);
    QRect OuterBounds() const;

    // ---- Information dialogs (form1_info.cpp) ----
    void menu_netinfoClick(TMenuItem* sender);
    void menu_adapClick(TMenuItem* sender);
    void menu_reportClick(TMenuItem* sender);
    void menu_usageClick(TMenuItem* sender);

    // ---- Usage history (form1_usage.cpp) ----
    // Written at start-up, every minute, just before local midnight, after a tick that lost or
    // found a watched adapter, and at every close; never per tick.
    void StartUsage();
    void RecordUsage();
    // The last close: the final write, waited for.
    void StopUsage();
    usage::Observation UsageObservation();
    void NoteUsageTick(const std::vector<std::size_t>& positions, const sampling::Reading& reading,
                       bool lost_or_found);
    void WriteUsageIfAsked();
    void ArmMidnightWrite();
    // How long from now until the write just before the next local midnight.
    static qint64 MidnightWriteDelayMs(const QDateTime& now);
    void OnUsageOutcome(const usage::Recorder::Outcome& outcome);
    QString UsageFaultText(const usage::StoreError& error) const;
    // A desktop notification, or the tray's own message where no notification server runs.
    void NotifyUser(const QString& summary, const QString& body);
    void menu_programsClick(TMenuItem* sender);

    // ---- Tray (form1_tray.cpp) ----
    void TrayMessage(const QString& summary, const QString& body);
    void AddTrayIcon();
    // No taskbar button while the tray icon stands for the program: kept off each time the
    // window is shown.
    void FormPaint();
    void RemoveTrayIcon();
    void SetTrayTip(const QString& tip);
    void DrawTrayIcon();
    void AppMinimize();
    void AppRestore();
    // What minimising does, for desktops that offer no minimise for a window kept off the taskbar.
    void menu_totrayClick(TMenuItem* sender);
    void menu_monoClick(TMenuItem* sender);
    void TrayIconNotify(QSystemTrayIcon::ActivationReason reason);
    // What the icon's clicks ask for, whichever tray protocol carried them.
    void OpenTrayMenuAt(const QPoint& at);
    void RestoreFromTray();
    // The tray host went away (StatusNotifier or XEmbed): the window comes back unless a host
    // takes the icon again within kTrayHostGrace.
    void OnTrayHostLost();
    static constexpr std::chrono::milliseconds kTrayHostGrace{3000};
    // Whether a tray host can take the icon now; without one minimising keeps the window reachable.
    std::function<bool()> tray_host_available = [this] { return TrayHostPresent(); };
    bool TrayHostPresent() const;

    // ---- Settings (form1_settings.cpp) ----
    void ReadSettings();  // constructor steps 6 to 8
    // The timer takes the interval of the chosen item of the interval menu, which gets checked.
    void ApplyChosenInterval();
    void WriteSettings();  // FormClose steps 2 and 3
    // Every settings key: its place in the file and the component that holds its value.
    static settings::SettingsTable<TForm1> SettingsKeys();

  signals:
    // The window was closed and its settings written: the program ends.
    void Closed();

  protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPoint hint_at_;  // where the hint was last shown
    void BuildComponents();
    void BuildPopupMenu();
    bool BindIpHelper();
    void ApplyOuterTarget();   // the wanted outer bounds, once the frame around them is known
    void RecordOuterBounds();  // the bounds the window really has, framed and in normal state
    std::optional<QMargins> KnownFrame() const;  // the frame around the client, once known
    void UndoMaximise();
    // The layout; equal width only when `snap_width`.
    void LayOut(bool snap_width);
    void ResizeClient(const QRect& client);  // a size the program asks for itself
    // Equal width once the window manager's resize is over (no button held, no maximise).
    void SettleWindowManagerSize();
    bool TakeSizeOnServer();  // true while a size asked for is still being looked at, or was refused
    bool MaximisedByWindowManager() const;
    void KeepOnScreen();  // a stored position on a monitor that is gone comes back into view

    FormEnvironment env_;
    bool terminated_ = false;
    bool starting_ = true;  // the constructor runs
    bool closed_ = false;
    bool unattended_ = false;  // ending with no one to answer a box
    bool in_tick_ = false;
    std::chrono::steady_clock::time_point baseline_time_;  // when the baseline was read
    std::vector<std::size_t> sum_members_;  // positions in Adapters the sum reads; empty: not known
    std::optional<std::uint64_t> links_seen_;  // the module's count of link changes, last read
    std::optional<std::uint64_t> LinkChanges() const;
    int adapter_items_made_ = 0;               // numbers the items' names
    sampling::Reading ReadChosenAdapters(std::vector<std::size_t>& positions);
    void AddAdapterItem(sampling::AdapterEntry adapter);
    void ShowPresentAdapterItems();
    QPoint read_outer_position_;            // Left and Top as start-up read them
    // Outer bounds still to be given to the window (from the settings or the title switch).
    std::optional<QRect> outer_target_;
    bool applying_outer_ = false;
    // The next outer bounds applied keep their size as they are, without equal width (the title
    // bar switch keeps the outer size).
    bool keep_target_size_ = false;
    QSize kept_client_;       // that client size, while the window has it
    QSize requested_client_;  // the client size the program asked for last
    // The size equal width was last asked from: the window manager that gives it back imposes it.
    QSize snapped_from_;
    // Looks still to come at the size on the server after the program asked for one: a window
    // manager may keep its own size without a word (sway does for a tiled window).
    int size_checks_left_ = 0;
    QTimer resize_settle_;
    // The last two outer bounds the framed window had in its normal state: a maximise may be
    // reported after the geometry it brought.
    struct SeenBounds {
        QRect outer;
        QRect client;  // the widget's geometry in those bounds, with the frame it then had
    };
    std::optional<QRect> known_outer_;
    QRect known_client_;
    QList<SeenBounds> earlier_bounds_;  // the bounds before known_outer_, newest first, a few
    std::unique_ptr<SettingsState, SettingsStateDeleter> settings_;
    std::unique_ptr<TrayState, TrayStateDeleter> tray_;
    std::unique_ptr<GraphState, GraphStateDeleter> graph_;
    std::unique_ptr<UsageState, UsageStateDeleter> usage_;
};

}  // namespace monitor
