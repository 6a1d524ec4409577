// Where the rate text and the graph box go when the window is resized.
#pragma once

namespace graph {

struct BoxGeometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const BoxGeometry&, const BoxGeometry&) = default;
};

struct WindowLayout {
    int client_width = 0;
    int client_height = 0;
    int label_left = 0;  // the rate text
    int label_top = 0;
    BoxGeometry box;  // the graph
    friend bool operator==(const WindowLayout&, const WindowLayout&) = default;
};

struct LayoutOptions {
    int label_width = 0;  // the rate text sizes itself to its caption and font
    int label_height = 0;
    bool disp_digit = true;  // rate text shown
    bool disp_graph = true;  // graph shown
    bool auto_width = true;  // equal width for every sample
    int graph_mode = 2;
    bool tray_mode = false;  // minimised to the notification area
    // Equal width is applied (off while the window manager holds the size: a drag that goes on,
    // a size it imposes, the outer size a title bar switch keeps); never below the least width.
    bool snap_width = true;
    int least_client_width = 1;
};

struct LayoutActions {
    WindowLayout layout;       // the layout to apply (unchanged in tray mode)
    bool redraw_tray = false;  // in tray mode only the tray picture is redrawn
    bool repaint_box = false;
    // The client size changed, so the window system resizes again and the layout runs a second
    // time, which changes nothing more.
    bool client_size_changed = false;
};

LayoutActions FormResizeLayout(const WindowLayout& current, const LayoutOptions& options);

}  // namespace graph
