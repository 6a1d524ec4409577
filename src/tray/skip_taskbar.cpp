#include "tray/skip_taskbar.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "tray/xcb_window_state.h"

namespace tray {

namespace {

const char* const kFilterName = "vesmo-skip-taskbar";

using xcb_state::InternAtom;
using xcb_state::RequestState;
using xcb_state::XcbReply;

bool IsMapped(xcb_connection_t* connection, xcb_window_t window) {
    XcbReply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return reply && reply->map_state != XCB_MAP_STATE_UNMAPPED;
}

// Before mapping the window manager reads the property; keep what is there (Qt merges its own
// states into it when it maps the window).
void ChangeStateProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t net_wm_state,
                         const std::array<xcb_atom_t, 2>& wanted, bool add) {
    std::vector<xcb_atom_t> states;
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, net_wm_state, XCB_ATOM_ATOM, 0, 1024),
        nullptr));
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        states.assign(data, data + xcb_get_property_value_length(reply.get()) / 4);
    }
    for (xcb_atom_t atom : wanted) {
        const auto at = std::find(states.begin(), states.end(), atom);
        if (add && at == states.end()) states.push_back(atom);
        if (!add && at != states.end()) states.erase(at);
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, net_wm_state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
}

bool HasSkipStates(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t net_wm_state,
                   const std::array<xcb_atom_t, 2>& wanted) {
    return std::all_of(wanted.begin(), wanted.end(), [&](xcb_atom_t atom) {
        return xcb_state::HasState(connection, window, net_wm_state, atom);
    });
}

// Reapplies the state as the widget is shown (Qt sends the show event before it maps the window),
// and puts it back whenever the mapped window turns out without it: a window manager may take the
// state away when it withdraws the window, and the old window's withdrawal may be handled after
// the property of the window shown again was already written.
class SkipTaskbarKeeper final : public QObject, public QAbstractNativeEventFilter {
  public:
    explicit SkipTaskbarKeeper(QWidget* widget) : QObject(widget), widget_(widget) {
        setObjectName(QString::fromLatin1(kFilterName));
        qApp->installNativeEventFilter(this);
    }
    ~SkipTaskbarKeeper() override {
        if (qApp) qApp->removeNativeEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show)
            SetSkipTaskbar(static_cast<QWidget*>(watched)->windowHandle());
        return false;
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event->response_type & 0x7f;
        xcb_window_t window = XCB_WINDOW_NONE;
        if (kind == XCB_MAP_NOTIFY) {
            window = reinterpret_cast<const xcb_map_notify_event_t*>(event)->window;
        } else if (kind == XCB_PROPERTY_NOTIFY) {
            window = reinterpret_cast<const xcb_property_notify_event_t*>(event)->window;
        } else {
            return false;
        }
        QWindow* handle = widget_->windowHandle();
        if (handle == nullptr || !widget_->isVisible() || handle->winId() != window) return false;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) return false;
        if (net_wm_state_ == XCB_ATOM_NONE) {
            net_wm_state_ = InternAtom(connection, "_NET_WM_STATE");
            wanted_ = {InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                       InternAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
        }
        if (kind == XCB_PROPERTY_NOTIFY &&
            reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom != net_wm_state_)
            return false;
        if (IsMapped(connection, window) &&
            !HasSkipStates(connection, window, net_wm_state_, wanted_)) {
            RequestState(connection, window, net_wm_state_, wanted_, true);
            xcb_flush(connection);
        }
        return false;
    }

  private:
    QWidget* widget_;
    xcb_atom_t net_wm_state_ = XCB_ATOM_NONE;
    std::array<xcb_atom_t, 2> wanted_{};
};

QObject* FilterOf(QWidget* widget) {
    return widget->findChild<QObject*>(QString::fromLatin1(kFilterName),
                                       Qt::FindDirectChildrenOnly);
}

void ChangeSkipTaskbar(QWindow* window, bool add) {
    if (!window) return;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11) return;
    xcb_connection_t* connection = x11->connection();
    if (!connection) return;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t net_wm_state = InternAtom(connection, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> wanted = {InternAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                              InternAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    if (net_wm_state == XCB_ATOM_NONE || wanted[0] == XCB_ATOM_NONE || wanted[1] == XCB_ATOM_NONE)
        return;
    if (IsMapped(connection, id))
        RequestState(connection, id, net_wm_state, wanted, add);
    else
        ChangeStateProperty(connection, id, net_wm_state, wanted, add);
    xcb_flush(connection);
}

}  // namespace

void SetSkipTaskbar(QWindow* window) { ChangeSkipTaskbar(window, true); }

void ClearSkipTaskbar(QWindow* window) { ChangeSkipTaskbar(window, false); }

void KeepOffTaskbar(QWidget* widget) {
    if (!widget) return;
    if (!FilterOf(widget)) widget->installEventFilter(new SkipTaskbarKeeper(widget));
    if (widget->windowHandle()) SetSkipTaskbar(widget->windowHandle());
}

void StopKeepingOffTaskbar(QWidget* widget) {
    if (widget) delete FilterOf(widget);
}

}  // namespace tray
