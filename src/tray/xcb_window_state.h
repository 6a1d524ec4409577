// Small xcb steps on a window's _NET_WM_STATE, shared by the files that ask the window manager
// for states Qt does not handle. Used inside src/tray only.
#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <memory>

namespace tray::xcb_state {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, FreeDeleter>;

// The application's connection, or null off X11.
xcb_connection_t* Connection();
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);
xcb_window_t RootOf(xcb_connection_t* connection, xcb_window_t window);
// Whether the window holds the state atom in its _NET_WM_STATE.
bool HasState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t net_wm_state,
              xcb_atom_t state);
// Asks the window manager to add or remove up to two states (XCB_ATOM_NONE for none).
void RequestState(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t net_wm_state,
                  const std::array<xcb_atom_t, 2>& states, bool add);

}  // namespace tray::xcb_state
