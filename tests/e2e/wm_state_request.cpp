// Asks the window manager to add or remove states of a window, as a pager or a panel would:
// wm_state_request WINDOW add|remove STATE [STATE], states without the _NET_WM_STATE_ prefix.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};

struct Connection {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ~Connection() { xcb_disconnect(c); }
};

xcb_atom_t Atom(xcb_connection_t* c, const std::string& name) {
    std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5 ||
        (std::strcmp(argv[2], "add") != 0 && std::strcmp(argv[2], "remove") != 0)) {
        std::fprintf(stderr, "usage: %s WINDOW add|remove STATE [STATE]\n", argv[0]);
        return 2;
    }
    Connection connection;
    if (xcb_connection_has_error(connection.c)) {
        std::fprintf(stderr, "no display\n");
        return 1;
    }
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(std::strtoul(argv[1], nullptr, 0));
    event.type = Atom(connection.c, "_NET_WM_STATE");
    event.data.data32[0] = std::strcmp(argv[2], "add") == 0 ? 1 : 0;
    event.data.data32[1] = Atom(connection.c, std::string("_NET_WM_STATE_") + argv[3]);
    event.data.data32[2] =
        argc == 5 ? Atom(connection.c, std::string("_NET_WM_STATE_") + argv[4]) : 0;
    event.data.data32[3] = 2;  // a pager's request
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection.c)).data->root;
    xcb_send_event(connection.c, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    // A round trip before the connection closes: without it the request was seen to be lost.
    std::free(xcb_get_input_focus_reply(connection.c, xcb_get_input_focus(connection.c), nullptr));
    return 0;
}
