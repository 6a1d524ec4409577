#include "tray/xcb_window_state.h"

#include <QtGui/qguiapplication_platform.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstring>

namespace tray::xcb_state {

namespace {
constexpr std::uint32_t kNetWmStateRemove = 0;
constexpr std::uint32_t kNetWmStateAdd = 1;
constexpr std::uint32_t kSourceApplication = 1;
}  // namespace

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window) {
    XcbReply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (reply) return reply->root;
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

bool HasState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t net_wm_state,
              xcb_atom_t state) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, net_wm_state, XCB_ATOM_ATOM, 0, 1024),
        nullptr));
    if (!reply || reply->format != 32 || reply->type != XCB_ATOM_ATOM) return false;
    const auto* data = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const auto* end = data + xcb_get_property_value_length(reply.get()) / 4;
    return std::find(data, end, state) != end;
}

void RequestState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t net_wm_state,
                  const std::array<xcb_atom_t, 2>& states, bool add) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = net_wm_state;
    event.data.data32[0] = add ? kNetWmStateAdd : kNetWmStateRemove;
    event.data.data32[1] = states[0];
    event.data.data32[2] = states[1];
    event.data.data32[3] = kSourceApplication;
    xcb_send_event(connection, 0, RootOf(connection, window),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

}  // namespace tray::xcb_state
