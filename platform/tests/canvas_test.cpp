/*
 * Draws on small white bitmaps through TCanvas and reads the pixels back to pin down its edge
 * rules. A test makes a Sheet, sets pen, brush or font through K(), draws, then checks single
 * pixels with At() or a stretch of one row with Row(). Pen, brush, font and pen position stay on
 * the canvas from one call to the next, so the order of calls inside a test matters. The text
 * tests measure words with the font they lay them out in, so their expected sizes follow the font
 * that is really in use.
 */
#include "Bitmap.h"
#include "Canvas.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

namespace {

// A white 20 x 20 bitmap to draw on.
struct Sheet {
    TBitmap bitmap;
    Sheet(int w = 20, int h = 20)
    {
        bitmap.SetSize(w, h);
        // The constructor leaves the brush white, so a test that wants a visible filling must set
        // its own colour first.
        K().Brush().SetColor(clWhite);
        // Right and bottom are left out by FillRect, so this covers columns 0 to w - 1 and rows 0
        // to h - 1, the whole bitmap.
        K().FillRect(Rect(0, 0, w, h));
    }
    TCanvas& K() { return bitmap.Canvas(); }
    TColor At(int x, int y) { return K().Pixels(x, y); }
    // Writes canvas_<name>.png for a look by eye. Without TEST_OUTPUT_DIR, or with an empty one,
    // it returns early and the test leaves no file behind.
    void Save(const char* name)
    {
        const QByteArray dir = qgetenv("TEST_OUTPUT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(QString::fromLocal8Bit(dir));
        bitmap.SaveToPng((QString::fromLocal8Bit(dir) + "/canvas_" + name + ".png").toStdString());
    }
    // Pixels of colour c in row y, as a string of '#' and '.'.
    std::string Row(int y, TColor c, int from = 0, int to = 20)
    {
        std::string s;
        // The range is half-open: from is read, to is not, and character i of the result stands
        // for column from + i. The defaults fit a 20-pixel sheet; on a wider one they read only
        // the first 20 columns.
        for (int x = from; x < to; ++x)
            s += At(x, y) == c ? '#' : '.';
        return s;
    }
};

} // namespace

TEST(Canvas, FillRectLeavesTheRightColumnAndBottomRow)
{
    Sheet s;
    s.K().Brush().SetColor(clRed);
    // Columns 2 to 5 and rows 3 to 4 turn red: (5, 4) is the last pixel inside, (6, 4) and (5, 5)
    // the first ones past each edge.
    s.K().FillRect(Rect(2, 3, 6, 5));
    EXPECT_EQ(s.At(2, 3), clRed);
    EXPECT_EQ(s.At(5, 4), clRed);
    EXPECT_EQ(s.At(6, 4), clWhite);
    EXPECT_EQ(s.At(5, 5), clWhite);
    s.K().Brush().SetStyle(bsClear);
    // The colour is set after the clear style on purpose: a new colour must not turn a clear brush
    // solid again, or the next FillRect would paint the whole sheet blue.
    s.K().Brush().SetColor(clBlue);
    s.K().FillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(s.At(0, 0), clWhite);
}

TEST(Canvas, RectangleDrawsItsPenInsideAndFillsTheRest)
{
    Sheet s;
    s.K().Pen().SetColor(clBlack);
    s.K().Brush().SetColor(clRed);
    // The box takes columns 2 to 7 and rows 2 to 5. The pen has its outermost ring, which leaves
    // columns 3 to 6 of rows 3 and 4 to the brush.
    s.K().Rectangle(2, 2, 8, 6);
    EXPECT_EQ(s.Row(2, clBlack, 0, 10), "..######..");
    EXPECT_EQ(s.Row(3, clBlack, 0, 10), "..#....#..");
    EXPECT_EQ(s.Row(3, clRed, 0, 10), "...####...");
    EXPECT_EQ(s.Row(5, clBlack, 0, 10), "..######..");
    // Row 6 is the bottom coordinate itself and stays untouched.
    EXPECT_EQ(s.Row(6, clWhite, 0, 10), "##########");
    s.Save("rectangle");
}

TEST(Canvas, RectangleWithAClearPenLosesItsLastColumnAndRow)
{
    Sheet s;
    s.K().Pen().SetStyle(psClear);
    s.K().Brush().SetColor(clRed);
    // With a visible pen the figure would reach column 13 and row 14. A clear pen paints nothing
    // there and the brush does not move out to replace it, so red ends at column 12 and row 13.
    s.K().Rectangle(3, 4, 14, 15);
    EXPECT_EQ(s.At(3, 4), clRed);
    EXPECT_EQ(s.At(12, 13), clRed);
    EXPECT_EQ(s.At(13, 10), clWhite);
    EXPECT_EQ(s.At(10, 14), clWhite);
}

TEST(Canvas, LineToLeavesOutItsEndPoint)
{
    Sheet s;
    s.K().Pen().SetColor(clBlack);
    s.K().MoveTo(10, 2);
    s.K().LineTo(10, 8);
    // Starts at (10, 8), where the first line stopped without painting. That is why joined lines
    // have no gap at their corner, while the end of the last one stays open.
    s.K().LineTo(3, 8);
    EXPECT_EQ(s.At(10, 2), clBlack);
    EXPECT_EQ(s.At(10, 7), clBlack);
    EXPECT_EQ(s.At(10, 8), clBlack); // start of the second line
    EXPECT_EQ(s.At(4, 8), clBlack);
    EXPECT_EQ(s.At(3, 8), clWhite);
    // The pen position moves to the full end point, although that pixel was not drawn.
    EXPECT_EQ(s.K().PenPos(), Point(3, 8));
    s.K().MoveTo(1, 1);
    s.K().LineTo(5, 5);
    EXPECT_EQ(s.At(4, 4), clBlack);
    EXPECT_EQ(s.At(5, 5), clWhite);
}

TEST(Canvas, DrawFocusRectInvertsADottedFrameThatASecondCallRemoves)
{
    Sheet s;
    // The frame runs over columns 2 to 8 and rows 2 to 5, and a dot falls where x + y is even:
    // columns 2, 4, 6 and 8 in row 2, none in row 3, columns 3, 5 and 7 in row 5.
    s.K().DrawFocusRect(Rect(2, 2, 9, 6));
    EXPECT_EQ(s.Row(2, clBlack, 0, 10), "..#.#.#.#.");
    EXPECT_EQ(s.Row(3, clBlack, 0, 10), "..........");
    EXPECT_EQ(s.Row(4, clBlack, 0, 10), "..#.....#.");
    EXPECT_EQ(s.Row(5, clBlack, 0, 10), "...#.#.#..");
    s.Save("focusrect");
    // Inverting the same pixels twice gives back the old ones, so a caller removes the frame by
    // drawing it again with the same rectangle.
    s.K().DrawFocusRect(Rect(2, 2, 9, 6));
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ(s.Row(y, clWhite), std::string(20, '#')) << y;
}

TEST(Canvas, EllipseStaysInsideItsRectangle)
{
    Sheet s;
    s.K().Pen().SetColor(clBlack);
    s.K().Brush().SetColor(clRed);
    // The outline touches columns and rows 2 and 14, the last ones inside the box. The loop below
    // looks one pixel further, at row 1, row 15 and column 15.
    s.K().Ellipse(2, 2, 15, 15);
    EXPECT_EQ(s.At(8, 8), clRed);   // centre
    EXPECT_EQ(s.At(8, 2), clBlack); // top of the outline
    EXPECT_EQ(s.At(8, 14), clBlack);
    EXPECT_EQ(s.At(2, 8), clBlack);
    EXPECT_EQ(s.At(14, 8), clBlack);
    EXPECT_EQ(s.At(2, 2), clWhite); // corners stay outside
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(s.At(i, 1), clWhite);
        EXPECT_EQ(s.At(i, 15), clWhite);
        EXPECT_EQ(s.At(15, i), clWhite);
    }
    s.Save("ellipse");
}

TEST(Canvas, ArcRunsCounterClockwiseFromStartToEnd)
{
    Sheet s;
    s.K().Pen().SetWidth(2);
    s.K().Pen().SetColor(clBlack);
    // The last two points only give directions from the centre: from the lower left (1, 15)
    // counter-clockwise along the bottom and the right side to the upper right (14, 2). Swapping
    // them, as the second call does, draws the other half.
    s.K().Arc(1, 2, 14, 15, 1, 15, 14, 2); // the lower right half
    s.K().Pen().SetColor(clRed);
    s.K().Arc(1, 2, 14, 15, 14, 2, 1, 15); // the upper left half
    EXPECT_EQ(s.At(7, 2), clRed);
    EXPECT_EQ(s.At(1, 8), clRed);
    EXPECT_EQ(s.At(7, 14), clBlack);
    EXPECT_EQ(s.At(13, 8), clBlack);
    EXPECT_EQ(s.At(7, 8), clWhite); // inside the ring
    s.Save("arc");
}

// Fixes how a pen's width is shared out around the outline. An odd width lies evenly on both
// sides; with an even one the extra pixel goes to the left and the top. For left edge 4, a 2-pixel
// pen covers columns 3 and 4, a 3-pixel pen 3 to 5, and a 2-pixel inside-frame pen 4 and 5.
TEST(Canvas, WideSolidPensAreCentredOnTheOutlineInsideFramePensLieInside)
{
    // Row 8 of each figure on (4, 2, 15, 15) and a line along it, pen black,
    // brush red: '#' pen, 'r' brush, '.' untouched.
    const struct {
        const char* what;
        TPenStyle style;
        int width;
        // A function rather than a shape name, because a line takes two calls, MoveTo and LineTo.
        std::function<void(TCanvas&)> draw;
        // One character for each column from 0 to 19. The arc draws the upper left half only, so
        // its row has neither a right edge nor any filling. The lines run along y = 9 and show up
        // in row 8 only because their pens are wider than one pixel.
        const char* row8;
    } cases[] = {
        {"rectangle, 1-pixel pen", psSolid, 1, [](TCanvas& k) { k.Rectangle(4, 2, 15, 15); }, "....#rrrrrrrrr#....."},
        {"rectangle, 2-pixel pen", psSolid, 2, [](TCanvas& k) { k.Rectangle(4, 2, 15, 15); }, "...##rrrrrrrr##....."},
        {"rectangle, 3-pixel pen", psSolid, 3, [](TCanvas& k) { k.Rectangle(4, 2, 15, 15); }, "...###rrrrrrr###...."},
        {"rectangle, inside frame", psInsideFrame, 2, [](TCanvas& k) { k.Rectangle(4, 2, 15, 15); },
         "....##rrrrrrr##....."},
        {"ellipse, 2-pixel pen", psSolid, 2, [](TCanvas& k) { k.Ellipse(4, 2, 15, 15); }, "...##rrrrrrrr##....."},
        {"ellipse, inside frame", psInsideFrame, 2, [](TCanvas& k) { k.Ellipse(4, 2, 15, 15); },
         "....##rrrrrrr##....."},
        {"arc, 2-pixel pen", psSolid, 2, [](TCanvas& k) { k.Arc(4, 2, 15, 15, 15, 2, 4, 15); }, "...##..............."},
        {"line, 2-pixel pen", psSolid, 2, [](TCanvas& k) { k.MoveTo(4, 9); k.LineTo(15, 9); }, "...############....."},
        {"line, 3-pixel pen", psSolid, 3, [](TCanvas& k) { k.MoveTo(4, 9); k.LineTo(15, 9); }, "...#############...."},
    };
    for (const auto& c : cases) {
        // Each case gets a new sheet, or the figure before it would show through.
        Sheet s;
        s.K().Pen().SetColor(clBlack);
        s.K().Pen().SetStyle(c.style);
        s.K().Pen().SetWidth(c.width);
        s.K().Brush().SetColor(clRed);
        c.draw(s.K());
        std::string row;
        for (int x = 0; x < 20; ++x)
            row += s.At(x, 8) == clBlack ? '#' : s.At(x, 8) == clRed ? 'r' : '.';
        EXPECT_EQ(row, c.row8) << c.what;
    }
    // The 2-pixel line covers rows 8 and 9, the end point left out: one
    // pixel above and left of its own.
    Sheet s;
    s.K().Pen().SetWidth(2);
    s.K().Pen().SetColor(clBlack);
    s.K().MoveTo(4, 9);
    s.K().LineTo(15, 9);
    // Rows 7 and 10 empty, with rows 8 and 9 drawn, show that the pen is exactly two pixels thick.
    EXPECT_EQ(s.Row(7, clBlack), std::string(20, '.'));
    EXPECT_EQ(s.Row(9, clBlack), "...############.....");
    EXPECT_EQ(s.Row(10, clBlack), std::string(20, '.'));
}

TEST(Canvas, DrawTextMeasuresWrapsAndAligns)
{
    Sheet s(200, 60);
    s.K().Font().SetName("Arial");
    s.K().Font().SetHeight(-13);
    // Line height and word widths are measured here and reused below, since a font height of -13
    // does not say how tall a line comes out.
    const int lineHeight = s.K().TextHeight("Xg");
    const int oneWidth = s.K().TextWidth("Les livres");

    TRect r = Rect(10, 0, 190, 0);
    // DT_CALCRECT measures without drawing: it keeps left and top, writes right and bottom back
    // into r, and the call returns the text's height. Here the 180 pixels offered shrink to the
    // width of the words.
    EXPECT_EQ(DrawText(s.K(), "Les &livres", -1, r, DT_CALCRECT | DT_WORDBREAK), lineHeight);
    EXPECT_EQ(r, Rect(10, 0, 10 + oneWidth, lineHeight)); // "&" takes no room

    // One pixel too narrow for both words, so the line breaks at the space.
    TRect narrow = Rect(0, 0, oneWidth - 1, 0);
    DrawText(s.K(), "Les livres", -1, narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(narrow.Bottom, 2 * lineHeight);
    EXPECT_EQ(narrow.Right, s.K().TextWidth("livres")) << "narrowed to the widest line";
    // Exactly as wide as the first three words: they still fit on one line, "CDI" moves to the
    // next, and the right edge stays where it was.
    TRect three = Rect(10, 0, 10 + s.K().TextWidth("Les documents du"), 0);
    DrawText(s.K(), "Les documents du CDI", -1, three, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    EXPECT_EQ(three, Rect(10, 0, 10 + s.K().TextWidth("Les documents du"), 2 * lineHeight));
    // One spare pixel is still too little for "CDI", so the measured right edge comes back by that
    // pixel.
    TRect wide = Rect(10, 0, 10 + s.K().TextWidth("Les documents du") + 1, 0);
    DrawText(s.K(), "Les documents du CDI", -1, wide, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(wide.Right, 10 + s.K().TextWidth("Les documents du"));
    // Five pixels hold neither word. Words are not split, so the rectangle grows to the wider one
    // instead.
    TRect tiny = Rect(0, 0, 5, 0);
    DrawText(s.K(), "Les livres", -1, tiny, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(tiny.Right, s.K().TextWidth("livres")) << "widened for the widest word";

    const TTextLayout layout = LayoutText(s.K().Font(), "a&&b &cd", 1000, DT_WORDBREAK);
    ASSERT_EQ(layout.Lines.size(), 1u);
    EXPECT_EQ(layout.Lines[0].Text, "a&b cd");
    // The doubled "&" becomes one real character and the single one disappears, marking the letter
    // after it. In "a&b cd" that letter is the c, at index 4.
    EXPECT_EQ(layout.Lines[0].Underline, 4);
    EXPECT_EQ(LayoutText(s.K().Font(), "a&&b", 1000, DT_NOPREFIX).Lines[0].Text, "a&&b");
    EXPECT_EQ(LayoutText(s.K().Font(), "one\r\ntwo", 1000, 0).Lines.size(), 2u);
    // Both two-character forms count as a single break, whichever character comes first, and word
    // wrapping must not change that.
    for (const char* broken : {"one\n\rtwo", "one\r\ntwo", "one\ntwo", "one\rtwo"})
        for (unsigned f : {0u, unsigned(DT_WORDBREAK)}) {
            const TTextLayout l = LayoutText(s.K().Font(), broken, 1000, f);
            ASSERT_EQ(l.Lines.size(), 2u) << broken;
            EXPECT_EQ(l.Lines[0].Text, "one");
            EXPECT_EQ(l.Lines[1].Text, "two") << "no CR left at the line's start";
        }
    // Empty text gives no line at all rather than one empty line, so Lines[0] may not be read
    // without a check.
    EXPECT_TRUE(LayoutText(s.K().Font(), "", 1000, DT_WORDBREAK).Lines.empty());

    // Text is clipped to its rectangle unless DT_NOCLIP.
    s.K().Brush().SetStyle(bsClear);
    // Ten by four pixels, too small for eight letters in both directions, so text would spill over
    // on the right and below if it were not clipped.
    TRect clip = Rect(10, 10, 20, 14);
    DrawText(s.K(), "WWWWWWWW", -1, clip, DT_LEFT);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 200; ++x) {
            if (!PtInRect(clip, Point(x, y))) {
                // ASSERT rather than EXPECT: the first stray pixel ends the test instead of
                // reporting thousands of them.
                ASSERT_EQ(s.At(x, y), clWhite) << x << "," << y;
            }
        }
    s.Save("drawtext");
}

TEST(Canvas, CopyRectAndDrawCopyPixels)
{
    Sheet src(4, 4), dst;
    src.K().SetPixels(0, 0, clRed);
    src.K().SetPixels(3, 3, clBlue);
    dst.K().CopyRect(Rect(5, 5, 9, 9), src.K(), Rect(0, 0, 4, 4));
    EXPECT_EQ(dst.At(5, 5), clRed);
    EXPECT_EQ(dst.At(8, 8), clBlue);
    EXPECT_EQ(dst.At(9, 9), clWhite);
    // Only the top left corner is given and the bitmap keeps its size, so its pixel (3, 3) lands
    // on (13, 3).
    dst.K().Draw(10, 0, src.bitmap);
    EXPECT_EQ(dst.At(10, 0), clRed);
    EXPECT_EQ(dst.At(13, 3), clBlue);
    // A source rectangle reaching past the image copies only what exists.
    dst.K().CopyRect(Rect(0, 10, 8, 18), src.K(), Rect(0, 0, 8, 8));
    EXPECT_EQ(dst.At(0, 10), clRed);
    // Would come from source pixel (5, 5), which a 4 x 4 image does not have, so the target keeps
    // its white.
    EXPECT_EQ(dst.At(5, 15), clWhite);
}

TEST(Canvas, DrawTextAlignsEachLineInItsRectangle)
{
    Sheet s(200, 40);
    s.K().Font().SetName("Arial");
    s.K().Font().SetHeight(-13);
    s.K().Font().SetColor(clBlack);
    s.K().Brush().SetStyle(bsClear);
    const int w = s.K().TextWidth("Mot");
    const int lh = s.K().TextHeight("Mot");
    struct Case {
        unsigned flags;
        int left; // where the text must start at the earliest
        // First column past the text. With a word 24 pixels wide, centred text must lie in columns
        // 88 to 111.
        int right;
    } cases[] = {
        {DT_LEFT, 0, w},
        {DT_CENTER, (200 - w) / 2, (200 - w) / 2 + w},
        {DT_RIGHT, 200 - w, 200},
    };
    for (const Case& c : cases) {
        Sheet t(200, 40);
        // The bounds above were measured with this font, so t has to draw with the same one.
        t.K().SetFont(s.K().Font());
        t.K().Brush().SetStyle(bsClear);
        TRect r = Rect(0, 0, 200, 40);
        DrawText(t.K(), "Mot", -1, r, c.flags | DT_SINGLELINE | DT_VCENTER);
        // Counts the drawn pixels, because a sheet left blank would pass every bounds check in the
        // loop.
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 200; ++x)
                if (t.At(x, y) != clWhite) {
                    ++ink;
                    ASSERT_GE(x, c.left) << c.flags;
                    ASSERT_LT(x, c.right) << c.flags;
                    ASSERT_GE(y, (40 - lh) / 2) << c.flags;
                    ASSERT_LT(y, (40 - lh) / 2 + lh) << c.flags;
                }
        EXPECT_GT(ink, 0);
    }
    // a word wider than the line stays whole on its own line
    const TTextLayout l = LayoutText(s.K().Font(), "a Anticonstitutionnellement b", 30, DT_WORDBREAK);
    ASSERT_EQ(l.Lines.size(), 3u);
    EXPECT_EQ(l.Lines[1].Text, "Anticonstitutionnellement");
    // Width tells the widest line really laid out, which may exceed the limit asked for.
    EXPECT_GT(l.Width, 30);
}

TEST(Canvas, RoundRectKeepsItsCornersOutside)
{
    Sheet s;
    s.K().Pen().SetColor(clBlack);
    s.K().Brush().SetColor(clRed);
    // The outline takes columns 2 to 17 and rows 2 to 13. Corner ellipses of 6 x 6 round off about
    // three pixels each way, so the corner pixels stay white while the middle of each side is
    // drawn.
    s.K().RoundRect(2, 2, 18, 14, 6, 6);
    EXPECT_EQ(s.At(2, 2), clWhite);
    EXPECT_EQ(s.At(17, 13), clWhite);
    EXPECT_EQ(s.At(10, 2), clBlack);
    EXPECT_EQ(s.At(2, 8), clBlack);
    EXPECT_EQ(s.At(17, 8), clBlack);
    EXPECT_EQ(s.At(10, 13), clBlack);
    EXPECT_EQ(s.At(10, 8), clRed);
    EXPECT_EQ(s.At(10, 14), clWhite);
    s.Save("roundrect");
}

TEST(Canvas, PolygonFillsWithTheBrush)
{
    Sheet s;
    s.K().Pen().SetStyle(psClear);
    s.K().Brush().SetColor(clBlue);
    // The last point is joined to the first. The slanted side follows x + y = 18, so (4, 4) is
    // inside and (15, 15) well outside.
    s.K().Polygon({Point(2, 2), Point(16, 2), Point(2, 16)});
    EXPECT_EQ(s.At(4, 4), clBlue);
    EXPECT_EQ(s.At(15, 15), clWhite);
}
