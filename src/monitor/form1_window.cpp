// Window behaviour: title bar, stay-on-top, dragging and edge resizing, help, exit, outer bounds.
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include "monitor/form1.h"
#include "monitor/window_placement.h"
#include "tray/window_manager_state.h"

namespace monitor {
namespace {

// Width of the band along the edges that resizes a window without a title bar.
constexpr int kResizeBand = 4;

// Bounds seen before the newest, kept to undo a maximise whose geometry came before its state.
constexpr qsizetype kEarlierBoundsKept = 3;

Qt::Edges EdgesAt(const QPoint& p, const QSize& size) {
    Qt::Edges edges;
    if (p.x() < kResizeBand) edges |= Qt::LeftEdge;
    if (p.x() >= size.width() - kResizeBand) edges |= Qt::RightEdge;
    if (p.y() < kResizeBand) edges |= Qt::TopEdge;
    if (p.y() >= size.height() - kResizeBand) edges |= Qt::BottomEdge;
    return edges;
}

}  // namespace

void TForm1::ApplyWindowFrame() {
    Qt::WindowFlags flags = Qt::Window;
    if (menu_title->Checked()) {
        // Caption, system menu, minimise and close; never a maximise button.
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    } else {
        flags |= Qt::FramelessWindowHint;
    }
    if (always_on_top->Checked()) flags |= Qt::WindowStaysOnTopHint;
    if (flags == windowFlags()) return;
    const bool visible = isVisible();
    setWindowFlags(flags);
    if (visible) show();
}

void TForm1::SetStayOnTop(bool on_top) {
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on_top) return;
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
    if (visible) show();
}

void TForm1::ApplyStayOnTop() { SetStayOnTop(always_on_top->Checked()); }

void TForm1::menu_titleClick(TMenuItem*) {
    if (Tag == 1) return;
    menu_title->SetChecked(!menu_title->Checked());
    // The outer position and size stay; the client area takes over or gives up the caption.
    const QRect outer = OuterBounds();
    ApplyWindowFrame();
    outer_target_ = outer;
    keep_target_size_ = true;
    show();
    ApplyOuterTarget();
}

void TForm1::always_on_topClick(TMenuItem*) {
    always_on_top->SetChecked(!always_on_top->Checked());
    ApplyStayOnTop();
}

void TForm1::FormMouseDown(Qt::MouseButton button) {
    if (button != Qt::LeftButton || windowHandle() == nullptr) return;
    if (!menu_title->Checked()) {
        const Qt::Edges edges = EdgesAt(mapFromGlobal(QCursor::pos()), size());
        if (edges != Qt::Edges() && windowHandle()->startSystemResize(edges)) return;
    }
    windowHandle()->startSystemMove();
}

void TForm1::menu_helpClick(TMenuItem*) {
    if (!env_.open_document) return;
    const QString exe_folder = QString::fromStdString(env_.exe_folder);
    // Beside the program, or where an installed program keeps its documents.
    for (const QString& folder : {exe_folder, exe_folder + QStringLiteral("/../share/vesmo")}) {
        const QString path =
            folder.isEmpty() ? QStringLiteral("help.htm") : folder + QStringLiteral("/help.htm");
        if (QFileInfo::exists(path)) {
            env_.open_document(QFileInfo(path).canonicalFilePath(), folder);
            return;
        }
    }
    // A missing document reports nothing.
}

void TForm1::menu_exitClick(TMenuItem*) { close(); }

void TForm1::SetOuterPosition(int left, int top) {
    outer_target_ = QRect(QPoint(left, top), OuterBounds().size());
    ApplyOuterTarget();
}

void TForm1::SetOuterSize(int width, int height) {
    outer_target_ = QRect(OuterBounds().topLeft(), QSize(width, height));
    ApplyOuterTarget();
}

QRect TForm1::OuterBounds() const {
    if (outer_target_) return *outer_target_;
    if (known_outer_) return *known_outer_;
    return frameGeometry();
}

std::optional<QMargins> TForm1::KnownFrame() const {
    // Without a title bar the window asks for no frame: its client area is its outer rectangle,
    // whatever the window manager still reports of an earlier frame.
    if (!menu_title->Checked() || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return QMargins();
    if (!isVisible() || windowHandle() == nullptr) return std::nullopt;
    // A titled window shows no frame until the window manager has framed it.
    const QMargins frame = windowHandle()->frameMargins();
    if (frame.isNull()) return std::nullopt;
    // Asked while KWin is still framing the window, Qt has been seen to give right and bottom
    // margins of minus the window's width and height less a pixel (0 0 -239 -149): no frame is
    // smaller than nothing.
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return std::nullopt;
    return frame;
}

void TForm1::ApplyOuterTarget() {
    if (!outer_target_ || applying_outer_) return;
    const QRect outer = *outer_target_;
    applying_outer_ = true;
    const std::optional<QMargins> frame = KnownFrame();
    if (!isVisible()) {
        // Before the native window exists Qt asks the window manager to put the frame's corner at
        // the position; the client takes the whole size until the frame is known.
        if (windowHandle() == nullptr) {
            move(outer.topLeft());
            requested_client_ = outer.size().expandedTo(minimumSize());
            resize(requested_client_);
        }
        applying_outer_ = false;
        return;
    }
    if (!frame || isMinimized()) {
        // The window manager has yet to frame the window; or it keeps the window iconic, and
        // Qt maps a minimised window it is given a geometry, which would bring it back. The
        // target waits for the window's next exposure.
        applying_outer_ = false;
        return;
    }
    const QRect client = outer.marginsRemoved(*frame);
    const QSize client_size = client.size().expandedTo(minimumSize());
    if (keep_target_size_) {
        keep_target_size_ = false;
        kept_client_ = client_size;
    }
    ResizeClient(QRect(client.topLeft(), client_size));
    outer_target_.reset();
    applying_outer_ = false;
    RecordOuterBounds();
}

void TForm1::RecordOuterBounds() {
    if (outer_target_ || applying_outer_ || isMinimized() || MaximisedByWindowManager()) return;
    const std::optional<QMargins> frame = KnownFrame();
    if (!frame || !isVisible()) return;
    const QRect outer = geometry().marginsAdded(*frame);
    if (known_outer_ == outer) return;
    if (known_outer_) {
        earlier_bounds_.prepend({*known_outer_, known_client_});
        if (earlier_bounds_.size() > kEarlierBoundsKept) earlier_bounds_.removeLast();
    }
    known_outer_ = outer;
    known_client_ = geometry();
}

bool TForm1::MaximisedByWindowManager() const {
    // A move or resize of the widget drops Qt::WindowMaximized from the widget's own state without
    // telling the window manager, so the native window's state is asked too.
    constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
    QWindow* native = windowHandle();
    return (windowState() & kLarge) || (native != nullptr && (native->windowStates() & kLarge)) ||
           tray::MaximisedInAnyDirection(native);
}

void TForm1::ResizeClient(const QRect& client) {
    requested_client_ = client.size();
    setGeometry(client);
    if (isVisible()) {
        size_checks_left_ = kSizeChecks;
        resize_settle_.start();
    }
}

bool TForm1::TakeSizeOnServer() {
    if (size_checks_left_ == 0) return false;
    const std::optional<QSize> real = tray::SizeOnServer(windowHandle());
    if (!real || real->isEmpty() || *real == size()) {
        size_checks_left_ = 0;
        return false;
    }
    // A window manager that grants the size may still be on its way; one that keeps its own
    // never answers, and Qt then lays out and paints only the part it asked for.
    if (--size_checks_left_ > 0) {
        resize_settle_.start();
        return true;
    }
    snapped_from_ = *real;
    ResizeClient(QRect(geometry().topLeft(), *real));
    return true;
}

void TForm1::SettleWindowManagerSize() {
    if (Tag == 1 || !isVisible()) return;
    // A size the window manager refused without a word (equal width, the title bar switch's
    // outer size): the window keeps its own, and the part of it Qt does not know of would never
    // be painted.
    if (TakeSizeOnServer()) return;
    if (MaximisedByWindowManager()) {
        UndoMaximise();
        return;
    }
    // The window manager's drag goes on while the button is down, with no event to tell its end.
    if (tray::PointerButtonHeld()) {
        resize_settle_.start();
        return;
    }
    // The outer size the title switch kept; or a size the window manager gave back when equal
    // width was asked of it: it imposes that size, which stays laid out whole.
    if (size() == kept_client_ || size() == snapped_from_) return;
    snapped_from_ = size();
    LayOut(true);
}

void TForm1::UndoMaximise() {
    // The window is never maximised: back to the bounds it had before, or to what the window
    // manager restores when the last bounds seen were already the maximised ones.
    if (!MaximisedByWindowManager()) return;
    constexpr Qt::WindowStates kLarge = Qt::WindowMaximized | Qt::WindowFullScreen;
    QWindow* const native = windowHandle();
    const bool qt_knows =
        (windowState() & kLarge) || (native != nullptr && (native->windowStates() & kLarge));
    if (!qt_knows) {
        // Maximised in one direction only, which Qt does not report: the window manager puts back
        // the bounds it had before.
        tray::RequestNotMaximised(native);
        return;
    }
    const QRect available = screen() ? screen()->availableGeometry() : QRect();
    QList<SeenBounds> seen = earlier_bounds_;
    if (known_outer_) seen.prepend({*known_outer_, known_client_});
    QList<QRect> outers;
    for (const SeenBounds& b : seen) outers.append(b.outer);
    const std::optional<QRect> before = BoundsBeforeMaximise(outers, available);
    setWindowState(windowState() & ~kLarge);
    if (native != nullptr && (native->windowStates() & kLarge))
        native->setWindowStates(native->windowStates() & ~kLarge);
    // A maximise in both directions that Qt has not heard of yet.
    tray::RequestNotMaximised(native);
    if (!before) return;  // the window manager puts back what it had
    // Until the manager has undone the maximise the frame is the maximised one (openbox drops the
    // borders), so the client rectangle kept with those bounds is asked for, not one worked out
    // from the present frame: the normal frame that comes back then gives the same outer bounds.
    for (const SeenBounds& b : seen) {
        if (b.outer != *before) continue;
        outer_target_.reset();
        applying_outer_ = true;
        ResizeClient(b.client);
        applying_outer_ = false;
        return;
    }
}

}  // namespace monitor
