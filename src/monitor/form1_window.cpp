// Window behaviour: title bar, stay-on-top, dragging and edge resizing, help, exit, outer bounds.
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>

#include "monitor/form1.h"

namespace monitor {
namespace {

// Width of the band along the edges that resizes a window without a title bar.
constexpr int kResizeBand = 4;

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
    if (menu_title->Checked()) {
        // The new frame is known only once the window manager has framed the window again: until
        // then the client covers the outer rectangle, then it gives the frame its room.
        setGeometry(outer);
        pending_outer_position_ = outer.topLeft();
        SetOuterSize(outer.width(), outer.height());
    } else {
        // Without a frame the client area is the outer rectangle.
        pending_outer_size_ = QSize();
        pending_outer_position_.reset();
        setGeometry(outer);
    }
    show();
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

void TForm1::SetOuterPosition(int left, int top) { move(left, top); }

void TForm1::SetOuterSize(int width, int height) {
    pending_outer_size_ = QSize(width, height);
    pending_applied_margins_.reset();
    ApplyPendingOuterSize();
}

QRect TForm1::OuterBounds() const {
    const QRect frame = frameGeometry();
    return QRect(pos(), frame.size());
}

void TForm1::ApplyPendingOuterSize() {
    if (pending_outer_size_.isEmpty()) return;
    const QSize margins = frameGeometry().size() - size();
    const bool offscreen = QGuiApplication::platformName() == QLatin1String("offscreen");
    // A titled window that shows no frame yet has not been framed by the window manager: the
    // margins come with its next move or resize.
    const bool frame_known = margins != QSize(0, 0) || !menu_title->Checked() || offscreen;
    if (pending_outer_position_ && !frame_known) return;
    // Once per frame size: the layout may then round the client width down (equal width), and
    // setting the pending size again would undo that, without end.
    if (pending_applied_margins_ != margins) {
        pending_applied_margins_ = margins;
        const QSize client = (pending_outer_size_ - margins).expandedTo(QSize(1, 1));
        if (client != size()) resize(client);
        if (pending_outer_position_ && pos() != *pending_outer_position_)
            move(*pending_outer_position_);
    }
    if (isVisible() && frame_known) {
        pending_outer_size_ = QSize();
        pending_outer_position_.reset();
    }
}

}  // namespace monitor
