/*
 * Checks the scaling of lengths, the rounding of halves and the limits that keep a corner within
 * the screens. RoundHalfEven and ScaleValue are called directly. TDisplayScale is then driven
 * through SetProbe and Refresh, in that order, because it works from the geometry held at its last
 * refresh. The clamp cases run as one parameterized test, whose case names are built from the
 * input corner and the screen size.
 */
#include "app/display_scale.h"

#include "support/case_name.h"

#include <gtest/gtest.h>

namespace {

TEST(DisplayScale, RoundsHalvesToTheEvenNeighbour)
{
    // A tie goes to the even side, so 0.5 and 2.5 go down to 0 and 2 while 1.5 goes up to 2.
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    EXPECT_EQ(RoundHalfEven(1.5), 2);
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    // Just past the tie, ordinary rounding applies.
    EXPECT_EQ(RoundHalfEven(2.5000001), 3);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(-3.5), -4);
    EXPECT_EQ(RoundHalfEven(7.49), 7);
}

TEST(DisplayScale, ConvertsBothWaysAt150Percent)
{
    // true multiplies by the scale and false divides: 700 * 1.5 = 1050, and 1050 / 1.5 = 700 comes
    // back.
    EXPECT_EQ(ScaleValue(700, 1.5, true), 1050);
    EXPECT_EQ(ScaleValue(560, 1.5, true), 840);
    EXPECT_EQ(ScaleValue(1050, 1.5, false), 700);
    EXPECT_EQ(ScaleValue(300, 1.5, false), 200);
    EXPECT_EQ(ScaleValue(200, 1.5, true), 300);
    // 125 / 1.5 = 83.33; 1 * 1.5 = 1.5 -> 2; 3 * 1.5 = 4.5 -> 4.
    EXPECT_EQ(ScaleValue(125, 1.5, false), 83);
    EXPECT_EQ(ScaleValue(1, 1.5, true), 2);
    EXPECT_EQ(ScaleValue(3, 1.5, true), 4);
    // A scale the screen could not give counts as 1.
    EXPECT_EQ(ScaleValue(300, 0.0, false), 300);
}

TEST(DisplayScale, HeldScaleComesFromTheProbe)
{
    TDisplayScale display;
    display.SetProbe([] { return DisplayGeometry{1.5, 1.25, QRect(0, 0, 1920, 1080)}; });
    // Held from the last refresh only.
    EXPECT_EQ(display.ScaleX(700, true), 700);
    display.Refresh();
    EXPECT_EQ(display.ScaleX(700, true), 1050);
    // The vertical scale is held apart from the horizontal one: 560 * 1.25 = 700.
    EXPECT_EQ(display.ScaleY(560, true), 700);
    // The right limit is 1920 - 100 = 1820, so 5000 is pulled in while 50 stays.
    EXPECT_EQ(display.ClampToScreens(5000, 50), QPoint(1820, 50));
    // A probe that gives nonsense counts as 1.
    display.SetProbe([] { return DisplayGeometry{0.0, -2.0, QRect()}; });
    display.Refresh();
    EXPECT_EQ(display.ScaleX(700, true), 700);
    EXPECT_EQ(display.ScaleY(560, true), 560);
}

struct ClampCase {
    QPoint in;
    QRect screen;
    QPoint out;
};

void PrintTo(const ClampCase& c, std::ostream* os)
{
    *os << c.in.x() << "," << c.in.y() << " on " << c.screen.width() << "x" << c.screen.height();
}

// "0_at_5000_100_on_3840x1080"; negative corners read "minus".
std::string ClampCaseName(std::size_t index, const ClampCase& c)
{
    // The minus sign becomes a word because a test name may hold only letters, digits and
    // underscores.
    const auto number = [](int v) { return v < 0 ? "minus" + std::to_string(-v) : std::to_string(v); };
    return CaseName(index, "at " + number(c.in.x()) + " " + number(c.in.y()) + " on " + std::to_string(c.screen.width())
                               + "x" + std::to_string(c.screen.height()));
}

class ClampToScreen : public ::testing::TestWithParam<ClampCase> { };

TEST_P(ClampToScreen, KeepsTheCornerReachable)
{
    const ClampCase& c = GetParam();
    EXPECT_EQ(ClampToVirtualScreen(c.in.x(), c.in.y(), c.screen), c.out);
}

// A corner too far right or down stops 100 short of that edge, as in 1080 - 100 = 980; too far
// left or up, it stops on the edge itself.
INSTANTIATE_TEST_SUITE_P(Cases, ClampToScreen,
                         ::testing::Values(ClampCase{{5000, 100}, {0, 0, 3840, 1080}, {3740, 100}},
                                           ClampCase{{100, 3000}, {0, 0, 3840, 1080}, {100, 980}},
                                           ClampCase{{-500, -20}, {0, 0, 1920, 1080}, {0, 0}},
                                           // A screen left of the primary one: its negative edge is allowed.
                                           ClampCase{{-500, 10}, {-1920, 0, 3840, 1080}, {-500, 10}},
                                           ClampCase{{-3000, 10}, {-1920, 0, 3840, 1080}, {-1920, 10}},
                                           // Unknown screens leave the corner alone.
                                           ClampCase{{5000, 5000}, QRect(), {5000, 5000}}),
                         [](const auto& info) { return ClampCaseName(info.index, info.param); });

} // namespace
