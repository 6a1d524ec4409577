#include "tray/window_manager_state.h"

#include <QWindow>

#include "tray/xcb_window_state.h"

namespace tray {

namespace {

struct MaximisedAtoms {
    xcb_atom_t net_wm_state = XCB_ATOM_NONE;
    xcb_atom_t vert = XCB_ATOM_NONE;
    xcb_atom_t horz = XCB_ATOM_NONE;
};

MaximisedAtoms AtomsOf(xcb_connection_t* connection) {
    return {xcb_state::InternAtom(connection, "_NET_WM_STATE"),
            xcb_state::InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"),
            xcb_state::InternAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ")};
}

}  // namespace

bool MaximisedInAnyDirection(QWindow* window) {
    xcb_connection_t* connection = xcb_state::Connection();
    if (!connection || !window || !window->handle()) return false;
    const MaximisedAtoms atoms = AtomsOf(connection);
    if (atoms.net_wm_state == XCB_ATOM_NONE) return false;
    const auto id = static_cast<xcb_window_t>(window->winId());
    return xcb_state::HasState(connection, id, atoms.net_wm_state, atoms.vert) ||
           xcb_state::HasState(connection, id, atoms.net_wm_state, atoms.horz);
}

void RequestNotMaximised(QWindow* window) {
    xcb_connection_t* connection = xcb_state::Connection();
    if (!connection || !window || !window->handle()) return;
    const MaximisedAtoms atoms = AtomsOf(connection);
    if (atoms.net_wm_state == XCB_ATOM_NONE) return;
    xcb_state::RequestState(connection, static_cast<xcb_window_t>(window->winId()),
                            atoms.net_wm_state, {atoms.vert, atoms.horz}, false);
    xcb_flush(connection);
}

bool PointerButtonHeld() {
    xcb_connection_t* connection = xcb_state::Connection();
    if (!connection) return false;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_state::XcbReply<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, root), nullptr));
    constexpr std::uint16_t kButtons = XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_2 | XCB_BUTTON_MASK_3 |
                                       XCB_BUTTON_MASK_4 | XCB_BUTTON_MASK_5;
    return reply && (reply->mask & kButtons) != 0;
}

std::optional<QSize> SizeOnServer(QWindow* window) {
    xcb_connection_t* connection = xcb_state::Connection();
    if (!connection || !window || !window->handle()) return std::nullopt;
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_state::XcbReply<xcb_get_geometry_reply_t> reply(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr));
    if (!reply) return std::nullopt;
    const double ratio = window->devicePixelRatio();
    return QSize(qRound(reply->width / ratio), qRound(reply->height / ratio));
}

}  // namespace tray
