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

}  // namespace monitor
