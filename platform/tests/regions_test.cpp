#include "Bitmap.h"
#include "Canvas.h"
#include "Regions.h"

#include <gtest/gtest.h>

#include <QRegion>

#include <string>
#include <vector>

namespace {

// Row y of a region as '#' (inside) and '.' (outside), x from `from` to `to`.
std::string Row(HRGN r, int y, int from, int to)
{
    std::string s;
    for (int x = from; x < to; ++x)
        s += PtInRegion(r, x, y) ? '#' : '.';
    return s;
}

TRect Box(HRGN r)
{
    const QRect b = RegionOf(r).boundingRect();
    return Rect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
}

} // namespace

TEST(Regions, RectangleRegionLeavesOutItsRightColumnAndBottomRow)
{
    HRGN r = CreateRectRgnIndirect(Rect(2, 3, 6, 5));
    EXPECT_EQ(Box(r), Rect(2, 3, 6, 5));
    EXPECT_TRUE(PtInRegion(r, 5, 4));
    EXPECT_FALSE(PtInRegion(r, 6, 4));
    EXPECT_FALSE(PtInRegion(r, 5, 5));
    DeleteObject(r);
}

TEST(Regions, RoundRectangleRegionStopsOnePixelShortAndCutsItsCorners)
{
    // The balloon's body: (15, 0, 133, 51) with 18 x 18 corners.
    HRGN r = CreateRoundRectRgn(15, 0, 133, 51, 18, 18);
    EXPECT_EQ(Box(r), Rect(15, 0, 132, 50));
    // The middle rows run the whole width; the first and last rows are cut
    // alike, and the shape is symmetric left to right.
    EXPECT_EQ(Row(r, 25, 14, 133), "." + std::string(117, '#') + ".");
    for (int y = 0; y < 9; ++y) {
        EXPECT_EQ(Row(r, y, 15, 132), Row(r, 49 - y, 15, 132)) << y;
        const std::string row = Row(r, y, 15, 132);
        EXPECT_EQ(row, std::string(row.rbegin(), row.rend())) << y;
    }
    EXPECT_EQ(Row(r, 0, 15, 30), "......#########");
    EXPECT_EQ(Row(r, 1, 15, 30), "....###########");
    EXPECT_EQ(Row(r, 8, 15, 30), "###############");
    // The corners stay inside the corner ellipse: no corner pixel is in.
    EXPECT_FALSE(PtInRegion(r, 15, 0));
    EXPECT_FALSE(PtInRegion(r, 131, 49));
    DeleteObject(r);
}

TEST(Regions, RoundRectangleWithTooSmallCornersIsAPlainRectangle)
{
    HRGN r = CreateRoundRectRgn(0, 0, 10, 8, 1, 18);
    EXPECT_EQ(Box(r), Rect(0, 0, 9, 7));
    EXPECT_TRUE(PtInRegion(r, 0, 0));
    EXPECT_TRUE(PtInRegion(r, 8, 6));
    DeleteObject(r);
}

TEST(Regions, PolygonRegionTakesLeftAndTopEdgesButNotRightAndBottom)
{
    // A square from (2, 2) to (6, 6): pixels 2..5 in both directions.
    const TPoint square[] = {{2, 2}, {6, 2}, {6, 6}, {2, 6}};
    HRGN r = CreatePolygonRgn(square, 4, ALTERNATE);
    EXPECT_EQ(Box(r), Rect(2, 2, 6, 6));
    DeleteObject(r);

    // The balloon's tail above the pointer: tip (0, 70), base (21, 50) to (41, 50).
    const TPoint tail[] = {{0, 70}, {21, 50}, {41, 50}};
    r = CreatePolygonRgn(tail, 3, ALTERNATE);
    EXPECT_EQ(Row(r, 50, 19, 43), "..####################..");
    EXPECT_EQ(Row(r, 69, 0, 5), "..#..");
    EXPECT_EQ(Row(r, 70, 0, 5), ".....");
    EXPECT_EQ(Box(r), Rect(2, 50, 41, 70));
    DeleteObject(r);

    // Below the pointer: tip (0, 0), base (21, 19) to (41, 19); the base row is left out.
    const TPoint below[] = {{0, 0}, {21, 19}, {41, 19}};
    r = CreatePolygonRgn(below, 3, ALTERNATE);
    EXPECT_EQ(Row(r, 0, 0, 5), ".....");
    EXPECT_EQ(Row(r, 1, 0, 5), "..#..");
    EXPECT_EQ(Row(r, 19, 15, 45), std::string(30, '.'));
    DeleteObject(r);
}

TEST(Regions, PolygonFillModesDifferOnlyWhereEdgesCrossTwice)
{
    // Two overlapping squares drawn as one outline going round twice.
    const TPoint twice[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}, {0, 0}, {8, 0}, {8, 8}, {0, 8}};
    HRGN alternate = CreatePolygonRgn(twice, 8, ALTERNATE);
    HRGN winding = CreatePolygonRgn(twice, 8, WINDING);
    EXPECT_FALSE(PtInRegion(alternate, 4, 4));
    EXPECT_TRUE(PtInRegion(winding, 4, 4));
    DeleteObject(alternate);
    DeleteObject(winding);
    // Fewer than three points make an empty region.
    HRGN none = CreatePolygonRgn(twice, 2, ALTERNATE);
    EXPECT_TRUE(RegionOf(none).isEmpty());
    DeleteObject(none);
}

TEST(Regions, PaintAndFrameColourTheRegionAndItsInnerBorder)
{
    TBitmap b;
    b.SetSize(12, 12);
    TCanvas& c = b.Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect(Rect(0, 0, 12, 12));
    HRGN r = CreateRectRgn(2, 2, 10, 10);
    c.Brush().SetColor(clRed);
    EXPECT_TRUE(PaintRgn(c, r));
    TBrush frame;
    frame.SetColor(clBlue);
    EXPECT_TRUE(FrameRgn(c, r, frame, 1, 1));
    DeleteObject(r);
    EXPECT_EQ(c.Pixels(1, 1), clWhite);
    EXPECT_EQ(c.Pixels(2, 2), clBlue);
    EXPECT_EQ(c.Pixels(9, 9), clBlue);
    EXPECT_EQ(c.Pixels(9, 5), clBlue);
    EXPECT_EQ(c.Pixels(3, 3), clRed);
    EXPECT_EQ(c.Pixels(8, 8), clRed);
    EXPECT_EQ(c.Pixels(10, 10), clWhite);
    EXPECT_FALSE(PaintRgn(c, nullptr));
}

TEST(Regions, FrameOfAJoinedRegionFollowsItsWholeOutline)
{
    TBitmap b;
    b.SetSize(20, 20);
    TCanvas& c = b.Canvas();
    c.Brush().SetColor(clWhite);
    c.FillRect(Rect(0, 0, 20, 20));
    // A body and a block under it, joined: no border where they meet.
    HRGN body = CreateRectRgn(0, 0, 20, 10), foot = CreateRectRgn(2, 10, 8, 16), both = CreateRectRgn(0, 0, 1, 1);
    CombineRgn(both, foot, body, RGN_OR);
    TBrush frame;
    frame.SetColor(clBlack);
    FrameRgn(c, both, frame, 1, 1);
    EXPECT_EQ(c.Pixels(4, 9), clWhite);   // where the two meet
    EXPECT_EQ(c.Pixels(10, 9), clBlack);  // the body's bottom beside the foot
    EXPECT_EQ(c.Pixels(2, 12), clBlack);  // the foot's sides
    EXPECT_EQ(c.Pixels(7, 12), clBlack);
    EXPECT_EQ(c.Pixels(4, 15), clBlack);  // the foot's bottom
    DeleteObject(body);
    DeleteObject(foot);
    DeleteObject(both);
}
