/*
 * Feeds a window's present geometry and a set of options to FormResizeLayout and checks the
 * geometry and the flags that come back. A returned layout can be passed in again as the next
 * window, and several tests do so to show that a second pass settles. The width is rounded to the
 * graph style's step first, then the cases switch off the rate text, the graph or both, and last
 * comes tray mode. No window is opened: everything works on plain structs.
 */
#include "graph/layout.h"

#include <gtest/gtest.h>

#include "graph/graph_mode.h"

namespace graph {
namespace {

// These agree with DesignWindow at its default width: 185 - 120 = 65 and 120 - 15 = 105, so its
// text already sits in the bottom right corner.
constexpr int kLabelWidth = 120;
constexpr int kLabelHeight = 15;

// Only the client width follows the argument. The text and the box keep the places they have at
// width 185, so any other width gives a window whose size has just changed and whose contents have
// not been laid out yet.
WindowLayout DesignWindow(int client_width = 185) {
    WindowLayout layout;
    layout.client_width = client_width;
    layout.client_height = 120;
    layout.label_left = 65;
    layout.label_top = 105;
    layout.box = {0, 0, 185, 105};
    return layout;
}

// Members not set here keep their defaults. The tests count on those to show both graph and rate
// text and to round the width, and each switches off just what it is about.
LayoutOptions Options(int graph_mode = kModeBar) {
    LayoutOptions options;
    options.label_width = kLabelWidth;
    options.label_height = kLabelHeight;
    options.graph_mode = graph_mode;
    return options;
}

// The width is what 193 becomes in that style: 4 * 40 = 160 for bars, 10 * 19 = 190 for lines.
// Where it is 193 again, the style leaves the width alone.
struct WidthCase {
    int graph_mode;
    int width;
};

class EqualWidthTest : public testing::TestWithParam<WidthCase> {};

TEST_P(EqualWidthTest, RoundsTheClientWidthDownToTheStylesDivisor) {
    const LayoutActions actions =
        FormResizeLayout(DesignWindow(193), Options(GetParam().graph_mode));
    EXPECT_EQ(actions.layout.client_width, GetParam().width);
    EXPECT_EQ(actions.layout.box, (BoxGeometry{0, 0, GetParam().width, 105}));
    // The text is placed before the width shrinks...
    EXPECT_EQ(actions.layout.label_left, 193 - kLabelWidth);
    EXPECT_EQ(actions.client_size_changed, GetParam().width != 193);
    EXPECT_TRUE(actions.repaint_box);
    // ...and the resize this raises runs the layout again, which only moves the text into the
    // corner of the new width; a further pass changes nothing.
    const LayoutActions second = FormResizeLayout(actions.layout, Options(GetParam().graph_mode));
    EXPECT_FALSE(second.client_size_changed);
    EXPECT_EQ(second.layout.client_width, GetParam().width);
    EXPECT_EQ(second.layout.box, actions.layout.box);
    EXPECT_EQ(second.layout.label_left, GetParam().width - kLabelWidth);
    // The layout must reach a fixed point, because a changed client size raises another resize. If
    // a pass kept altering its own result, the window would go on resizing itself.
    EXPECT_EQ(FormResizeLayout(second.layout, Options(GetParam().graph_mode)).layout,
              second.layout);
}

INSTANTIATE_TEST_SUITE_P(Table, EqualWidthTest,
                         testing::Values(WidthCase{kModeBar, 160}, WidthCase{kModeLine, 190},
                                         WidthCase{kModeStep, 180}, WidthCase{kModeWaveform, 193},
                                         WidthCase{kModeSignal, 193}, WidthCase{kModeDots, 193},
                                         WidthCase{kModeStar, 193}));

TEST(LayoutTest, EqualWidthOffKeepsTheWidth) {
    LayoutOptions options = Options(kModeBar);
    options.auto_width = false;
    EXPECT_EQ(FormResizeLayout(DesignWindow(193), options).layout.client_width, 193);
}

// Where the width is the window manager's, or below what one step leaves, the graph fills the
// whole client width: no column stays unpainted and the window never shrinks to nothing.
TEST(LayoutTest, EqualWidthNeverLeavesTheClientWidthUnfilled) {
    // A rounded width below the least one is dropped and the client width kept. For lines with a
    // least width of 40, 40 rounds to 2 * 19 = 38 and so stays 40, while 60 rounds to 3 * 19 = 57
    // and is used.
    struct Case {
        int width;
        bool snap;
        int least;
        int graph_mode;
        int want;
    } const cases[] = {
        // The window manager holds the width; then equal width as the layout rounds it.
        {367, false, 40, kModeBar, 367},
        {367, true, 40, kModeBar, 360},
        // One bar step would leave 0; 38 is below the least width.
        {39, true, 1, kModeBar, 39},
        {40, true, 40, kModeLine, 40},
        {57, true, 40, kModeLine, 57},
        {60, true, 40, kModeLine, 57},
    };
    for (const Case& c : cases) {
        LayoutOptions options = Options(c.graph_mode);
        options.snap_width = c.snap;
        options.least_client_width = c.least;
        const LayoutActions actions = FormResizeLayout(DesignWindow(c.width), options);
        EXPECT_EQ(actions.layout.client_width, c.want) << c.width;
        EXPECT_EQ(actions.layout.box.width, c.want) << c.width;
    }
}

TEST(LayoutTest, RateTextInTheBottomRightCornerAndTheGraphAboveIt) {
    // 200 is already 5 * 40, so the bar style has nothing to round and the size flag must stay
    // clear. The graph gets the 150 - 15 = 135 rows above the text.
    WindowLayout window = DesignWindow(200);
    window.client_height = 150;
    const LayoutActions actions = FormResizeLayout(window, Options(kModeBar));
    EXPECT_EQ(actions.layout.label_left, 200 - kLabelWidth);
    EXPECT_EQ(actions.layout.label_top, 150 - kLabelHeight);
    EXPECT_EQ(actions.layout.box, (BoxGeometry{0, 0, 200, 135}));
    EXPECT_FALSE(actions.client_size_changed);
}

TEST(LayoutTest, RateTextOffLetsTheGraphFillTheClientArea) {
    LayoutOptions options = Options(kModeBar);
    options.disp_digit = false;
    const LayoutActions actions = FormResizeLayout(DesignWindow(200), options);
    // A top equal to the client height puts the text just below the visible area.
    EXPECT_EQ(actions.layout.label_top, 120);
    EXPECT_EQ(actions.layout.label_left, 65);  // only the top moves
    EXPECT_EQ(actions.layout.box, (BoxGeometry{0, 0, 200, 120}));
}

TEST(LayoutTest, GraphOffShrinksTheClientHeightToTheRateText) {
    LayoutOptions options = Options(kModeBar);
    options.disp_graph = false;
    const LayoutActions actions = FormResizeLayout(DesignWindow(193), options);
    EXPECT_EQ(actions.layout.client_height, kLabelHeight);
    EXPECT_EQ(actions.layout.client_width, 193);  // no equal width without a graph
    EXPECT_EQ(actions.layout.label_top, 0);       // top right corner
    EXPECT_EQ(actions.layout.label_left, 193 - kLabelWidth);
    EXPECT_EQ(actions.layout.box, DesignWindow().box);  // the hidden box is left alone
    EXPECT_FALSE(actions.repaint_box);
    // The height fell from 120 to 15. This pass must report that, while the next one, starting at
    // 15, must find nothing left to do.
    EXPECT_TRUE(actions.client_size_changed);
    EXPECT_EQ(FormResizeLayout(actions.layout, options).layout, actions.layout);
}

TEST(LayoutTest, GraphBackOnGetsTheHeightAboveTheRateText) {
    LayoutOptions options = Options(kModeBar);
    options.disp_graph = false;
    // 160 is a whole number of bar steps, so only the height is at stake here.
    const WindowLayout shrunk = FormResizeLayout(DesignWindow(160), options).layout;
    options.disp_graph = true;
    const LayoutActions actions = FormResizeLayout(shrunk, options);
    // The layout does not bring back the earlier height of 120. It works with the 15 rows it is
    // given, the text takes them all, and the box is left with 15 - 15 = 0 until the window is
    // made taller.
    EXPECT_EQ(actions.layout.client_height, kLabelHeight);
    EXPECT_EQ(actions.layout.box, (BoxGeometry{0, 0, 160, 0}));
}

TEST(LayoutTest, BothOffKeepsTheSizeAndMovesTheTextBelow) {
    LayoutOptions options = Options(kModeBar);
    options.disp_graph = false;
    options.disp_digit = false;
    const WindowLayout window = DesignWindow(193);
    const LayoutActions actions = FormResizeLayout(window, options);
    // Without a graph there is no rounding to 160, and without the text there is no height to
    // shrink to.
    EXPECT_EQ(actions.layout.client_width, 193);
    EXPECT_EQ(actions.layout.client_height, 120);
    EXPECT_EQ(actions.layout.label_top, 120);
    EXPECT_EQ(actions.layout.box, window.box);
    EXPECT_FALSE(actions.repaint_box);
    EXPECT_FALSE(actions.client_size_changed);
}

TEST(LayoutTest, TrayModeOnlyRedrawsTheTrayPicture) {
    LayoutOptions options = Options(kModeBar);
    options.tray_mode = true;
    // In bar style 193 would become 160, so an unchanged layout shows that tray mode comes before
    // any placing or rounding.
    const WindowLayout window = DesignWindow(193);
    const LayoutActions actions = FormResizeLayout(window, options);
    EXPECT_TRUE(actions.redraw_tray);
    EXPECT_FALSE(actions.repaint_box);
    EXPECT_EQ(actions.layout, window);
}

}  // namespace
}  // namespace graph
