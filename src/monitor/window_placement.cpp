#include "monitor/window_placement.h"

#include <algorithm>
#include <limits>

namespace monitor {
namespace {

// Squared distance between two rectangles (0 when they touch or overlap).
long long Distance2(const QRect& a, const QRect& b) {
    const long long dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
    const long long dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
    return dx * dx + dy * dy;
}

}  // namespace

QPoint PlaceOnScreens(const QRect& window, const QList<QRect>& screens) {
    if (screens.isEmpty()) return window.topLeft();
    for (const QRect& screen : screens)
        if (screen.intersects(window)) return window.topLeft();
    const QRect* nearest = &screens.front();
    long long best = std::numeric_limits<long long>::max();
    for (const QRect& screen : screens) {
        const long long d = Distance2(window, screen);
        if (d < best) {
            best = d;
            nearest = &screen;
        }
    }
    const int x = std::clamp(window.left(), nearest->left(),
                             std::max(nearest->left(), nearest->right() - window.width() + 1));
    const int y = std::clamp(window.top(), nearest->top(),
                             std::max(nearest->top(), nearest->bottom() - window.height() + 1));
    return {x, y};
}

std::optional<QRect> BoundsBeforeMaximise(const QList<QRect>& newest_first,
                                          const QRect& available) {
    // Nine tenths of the area in both directions: a maximised frame may hang a border off the
    // screen or stop short of a panel, but the design window is a small fraction of any screen.
    const auto covers = [&](const QRect& r) {
        return !available.isEmpty() && r.width() * 10 >= available.width() * 9 &&
               r.height() * 10 >= available.height() * 9;
    };
    for (const QRect& bounds : newest_first)
        if (!covers(bounds)) return bounds;
    return std::nullopt;
}

}  // namespace monitor
