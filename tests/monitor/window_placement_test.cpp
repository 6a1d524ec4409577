#include "monitor/window_placement.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

TEST(PlaceOnScreens, KeepsAnyVisiblePositionAndBringsBackLostOnes) {
    const QList<QRect> two = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    struct Case {
        QRect window;
        QPoint expected;
    };
    const Case cases[] = {
        {QRect(100, 100, 200, 100), QPoint(100, 100)},    // on the first screen
        {QRect(1850, 50, 200, 100), QPoint(1850, 50)},    // across both: kept
        {QRect(-150, 10, 200, 100), QPoint(-150, 10)},    // partly off the left: still shows
        {QRect(4000, 300, 200, 100), QPoint(3000, 300)},  // right of everything: onto the second
        {QRect(100, -500, 200, 100), QPoint(100, 0)},     // above the first
        {QRect(-900, 2000, 200, 100), QPoint(0, 980)},    // below left: into the nearest corner
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceOnScreens(c.window, two), c.expected) << c.window.x() << "," << c.window.y();
}

TEST(PlaceOnScreens, NoScreensLeavesItAlone) {
    EXPECT_EQ(PlaceOnScreens(QRect(5000, 5000, 10, 10), {}), QPoint(5000, 5000));
}

}  // namespace
}  // namespace monitor
