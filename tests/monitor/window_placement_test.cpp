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

TEST(BoundsBeforeMaximise, TheNewestThatDoesNotCoverTheScreen) {
    const QRect available(0, 0, 1024, 744);
    const QRect normal(0, 0, 162, 100), older(300, 200, 260, 160);
    struct Case {
        QList<QRect> newest_first;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        {{normal, older}, normal},                            // the state came first
        {{QRect(-1, -1, 1026, 744), normal, older}, normal},  // the geometry came first
        {{QRect(-1, -1, 1002, 744), normal}, normal},         // a frame short of the edge
        {{QRect(-1, -1, 1026, 744), QRect(0, 0, 1000, 700), normal}, normal},  // in two steps
        {{QRect(0, 0, 1024, 400), normal}, QRect(0, 0, 1024, 400)},            // only as wide: kept
        {{QRect(-1, -1, 1026, 744)}, std::nullopt},                            // nothing else seen
        {{}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BoundsBeforeMaximise(c.newest_first, available), c.expected)
            << (c.newest_first.isEmpty() ? 0 : c.newest_first.front().width());
}

TEST(PlaceOnScreens, NoScreensLeavesItAlone) {
    EXPECT_EQ(PlaceOnScreens(QRect(5000, 5000, 10, 10), {}), QPoint(5000, 5000));
}

}  // namespace
}  // namespace monitor
