/*
 * Checks the balloon's arithmetic on plain numbers, without a window: the size from a measured
 * caption, the body, text and tail inside it, the wrapping width, and the place on the screen. The
 * expected numbers are written out for each case rather than computed, so a changed margin shows
 * up as a failure.
 */
#include "BalloonGeometry.h"

#include <gtest/gtest.h>

#include <ostream>

static std::ostream& operator<<(std::ostream& o, const TRect& r)
{
    return o << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
static std::ostream& operator<<(std::ostream& o, const TPoint& p)
{
    return o << "(" << p.X << ", " << p.Y << ")";
}

// Expected results for one position. The tail is its tip followed by the two points where it joins
// the body.
struct MetricsCase {
    TBalloonPosition position;
    TRect body, text;
    TPoint tip, base1, base2;
    TRect window; // for the pointer at (300, 200)
};

class MeasuredCaption : public ::testing::TestWithParam<MetricsCase> {};

// A caption measured 100 x 32 with a shadow of 8: a window of 141 x 78.
TEST_P(MeasuredCaption, GivesBodyTextTailAndPlaceForEachPosition)
{
    const MetricsCase& c = GetParam();
    // Width 100 + 33 + 8, height 32 + 38 + 8; the last 8 is the shadow's share.
    const TSize size = BalloonSize(Rect(0, 0, 100, 32), 8);
    ASSERT_EQ(size, (TSize{141, 78}));
    const TBalloonMetrics m = BalloonDrawMetrics(c.position, size.cx, size.cy, 8);
    EXPECT_EQ(m.Body, c.body) << m.Body;
    EXPECT_EQ(m.Text, c.text) << m.Text;
    EXPECT_EQ(m.Tail[0], c.tip) << m.Tail[0];
    EXPECT_EQ(m.Tail[1], c.base1) << m.Tail[1];
    EXPECT_EQ(m.Tail[2], c.base2) << m.Tail[2];
    TRect r = Rect(0, 0, size.cx, size.cy);
    // The window's corner at the tail goes to the pointer: above left ends at (300, 200), so it
    // starts at 300 - 141 = 159 and 200 - 78 = 122. Below right starts one pixel past the pointer,
    // at (301, 201).
    AdjustRectToPoint(c.position, r, Point(300, 200));
    EXPECT_EQ(r, c.window) << r;
    // The text rectangle is one pixel taller than the measured text.
    EXPECT_EQ(m.Text.Height(), 33);
}

INSTANTIATE_TEST_SUITE_P(
    Balloon, MeasuredCaption,
    ::testing::Values(
        MetricsCase{bpAboveLeft, {0, 0, 118, 51}, {9, 9, 109, 42}, {133, 70}, {112, 50}, {92, 50}, {159, 122, 300, 200}},
        MetricsCase{bpAboveRight, {15, 0, 133, 51}, {24, 9, 124, 42}, {0, 70}, {21, 50}, {41, 50}, {300, 122, 441, 200}},
        MetricsCase{bpBelowLeft, {0, 19, 118, 70}, {9, 28, 109, 61}, {133, 0}, {112, 19}, {92, 19}, {159, 200, 300, 278}},
        MetricsCase{bpBelowRight, {15, 19, 133, 70}, {24, 28, 124, 61}, {0, 0}, {21, 19}, {41, 19}, {301, 201, 442, 279}}));

TEST(Balloon, WithoutShadowTheBodyIsTheWindowLessTheTail)
{
    // The shadow only adds to the window's right and bottom: without it the window is 8 smaller
    // each way, while body and tail tip stay where the larger window has them.
    const TSize size = BalloonSize(Rect(0, 0, 100, 32), 0);
    EXPECT_EQ(size, (TSize{133, 70}));
    EXPECT_EQ(BalloonDrawMetrics(bpAboveLeft, 133, 70, 0).Body, Rect(0, 0, 118, 51));
    const TBalloonMetrics m = BalloonDrawMetrics(bpAboveRight, 133, 70, 0);
    EXPECT_EQ(m.Body, Rect(15, 0, 133, 51));
    EXPECT_EQ(m.Tail[0], Point(0, 70));
    EXPECT_EQ(BalloonDrawMetrics(bpBelowLeft, 133, 70, 0).Tail[0], Point(133, 0));
}

// A caption of 18 with a shadow of 8 just reaches the minimum, 18 + 33 + 8 = 59; at 17 the sum is
// 58 and is raised, at 19 it gives 60.
TEST(Balloon, ANarrowCaptionGivesTheMinimumWidth)
{
    // Narrower than 59 - SD - 33.
    EXPECT_EQ(BalloonSize(Rect(0, 0, 17, 16), 8).cx, 59);
    EXPECT_EQ(BalloonSize(Rect(0, 0, 18, 16), 8).cx, 59);
    EXPECT_EQ(BalloonSize(Rect(0, 0, 19, 16), 8).cx, 60);
    EXPECT_EQ(BalloonSize(Rect(0, 0, 0, 16), 0).cx, 59);
    EXPECT_EQ(BalloonSize(Rect(0, 0, 10, 16), 8).cy, 62);
}

// The wider side is the larger of pointerX and screenWidth - pointerX. For a pointer at 500 of 640
// that is 500, below the maximum of 640, and 500 - 41 leaves 459. The result is not held at zero.
TEST(Balloon, TheCaptionIsWrappedAtTheSmallerOfMaxWidthAndTheWiderSide)
{
    const struct {
        int sd, maxWidthPixels, pointerX, screenWidth, expected;
    } cases[] = {
        {8, 160, 100, 640, 119},  // 160 - 41
        {8, 160, 320, 640, 119},  // the middle: half the screen is wider than 160
        {8, 640, 320, 640, 279},  // the middle: half the screen, 320 - 41
        {8, 640, 500, 640, 459},  // the wider side is on the left
        {0, 256, 10, 1024, 223},  // 256 - 33
        {8, 20, 100, 640, -21},   // below SD + 33: a negative width
        {8, 0, 100, 640, -41},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BalloonTextWidth(c.sd, c.maxWidthPixels, c.pointerX, c.screenWidth), c.expected)
            << c.sd << " " << c.maxWidthPixels << " " << c.pointerX << " " << c.screenWidth;
}

TEST(Balloon, PositionsSplitIntoVerticalAndHorizontalHalves)
{
    const struct {
        TBalloonPosition position;
        std::uint8_t vertical, horizontal;
    } cases[] = {{bpAboveLeft, 0, 0}, {bpAboveRight, 0, 1}, {bpBelowLeft, 1, 0}, {bpBelowRight, 1, 1}};
    for (const auto& c : cases) {
        // 9 is neither half's value, so an output left unset fails the checks.
        std::uint8_t v = 9, h = 9;
        SplitBalloonPosition(c.position, v, h);
        EXPECT_EQ(v, c.vertical);
        EXPECT_EQ(h, c.horizontal);
        EXPECT_EQ(JoinBalloonPosition(v, h), c.position);
    }
}

struct PlacementCase {
    const char* what;
    TBalloonPosition wanted;
    int w, h;
    TPoint pointer;
    TBalloonPosition position;
    TRect rect;
};

class OnA640x480Screen : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(OnA640x480Screen, TheBalloonTurnsAtTheEdges)
{
    const PlacementCase& c = GetParam();
    const TBalloonPlacement p = PlaceBalloon(c.wanted, c.w, c.h, c.pointer, 640, 480);
    EXPECT_EQ(p.Position, c.position) << c.what;
    EXPECT_EQ(p.Rect, c.rect) << c.what << " " << p.Rect;
}

// The wanted place is tested against the screen's edges. At pointer x 600 the right edge would be
// 741, past 640, so the balloon turns left and starts at 600 - 141 = 459. At y 40 the top would be
// 40 - 78 = -38, so it goes below and starts at 41.
INSTANTIATE_TEST_SUITE_P(
    Balloon, OnA640x480Screen,
    ::testing::Values(
        PlacementCase{"fits", bpAboveRight, 141, 78, {300, 200}, bpAboveRight, {300, 122, 441, 200}},
        PlacementCase{"off the right edge", bpAboveRight, 141, 78, {600, 300}, bpAboveLeft, {459, 222, 600, 300}},
        PlacementCase{"off the top", bpAboveRight, 141, 78, {100, 40}, bpBelowRight, {101, 41, 242, 119}},
        PlacementCase{"off the bottom", bpBelowRight, 141, 78, {300, 450}, bpAboveRight, {300, 372, 441, 450}},
        PlacementCase{"off the left edge", bpBelowLeft, 141, 78, {50, 100}, bpBelowRight, {51, 101, 192, 179}},
        PlacementCase{"taller than the screen", bpAboveRight, 141, 600, {300, 240}, bpBelowRight, {301, 241, 442, 841}},
        // Both vertical tests hold: the second, below, wins.
        PlacementCase{"both vertical tests", bpAboveRight, 141, 600, {300, 490}, bpBelowRight, {301, 491, 442, 1091}},
        // Turned to the left, it starts left of the screen and stays there.
        PlacementCase{"no second test", bpAboveRight, 700, 78, {100, 300}, bpAboveLeft, {-600, 222, 100, 300}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) {
        // gtest wants only letters, digits and underscores in a test name: "off the top" becomes
        // off_the_top.
        std::string name;
        for (const char* s = info.param.what; *s; ++s)
            name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
        return name;
    });

// The three behaviours take one bit each of 1, 2 and 4, so together they make 7.
TEST(Balloon, BehaviourSetsHaveOneBitPerValue)
{
    const TBalloonBehaviors all = BehaviorSet({bbNoShowMouseDown, bbUseRegions, bbHideOnPaint});
    EXPECT_EQ(all, 7);
    EXPECT_EQ(BehaviorSet({bbHideOnPaint}), 4);
    EXPECT_TRUE(InBehaviors(all, bbUseRegions));
    EXPECT_FALSE(InBehaviors(BehaviorSet({bbNoShowMouseDown, bbHideOnPaint}), bbUseRegions));
}
