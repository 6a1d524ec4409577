#include "graph/layout.h"

#include <algorithm>

#include "graph/graph_mode.h"

namespace graph {

LayoutActions FormResizeLayout(const WindowLayout& current, const LayoutOptions& options) {
    LayoutActions actions;
    actions.layout = current;
    if (options.tray_mode) {
        actions.redraw_tray = true;
        return actions;
    }
    WindowLayout& layout = actions.layout;
    if (options.disp_digit) {
        if (!options.disp_graph) layout.client_height = options.label_height;
        // The rate text sits in the bottom right corner.
        layout.label_left = layout.client_width - options.label_width;
        layout.label_top = layout.client_height - options.label_height;
    } else {
        layout.label_top = layout.client_height;  // just below the client area
    }
    if (options.disp_graph) {
        const int divisor = EqualWidthDivisor(options.graph_mode);
        const int snapped = divisor > 0 ? layout.client_width - layout.client_width % divisor : 0;
        // A width below one step would leave no window at all.
        if (options.auto_width && options.snap_width && divisor > 0 &&
            snapped >= std::max(options.least_client_width, 1))
            layout.client_width = snapped;
        layout.box.left = 0;
        layout.box.width = layout.client_width;
        layout.box.height = layout.label_top;
        actions.repaint_box = true;
    }
    actions.client_size_changed = layout.client_width != current.client_width ||
                                  layout.client_height != current.client_height;
    return actions;
}

}  // namespace graph
