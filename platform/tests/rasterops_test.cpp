#include "Bitmap.h"
#include "Canvas.h"
#include "RasterOps.h"

#include <gtest/gtest.h>

namespace {

void Fill(TBitmap& b, int w, int h, TColor c)
{
    b.SetSize(w, h);
    b.Canvas().Brush().SetColor(c);
    b.Canvas().FillRect(Rect(0, 0, w, h));
}

} // namespace

struct BlitCase {
    std::uint32_t rop;
    TColor source, dest, expected;
};

TEST(RasterOps, BitBltCombinesSourceAndDestination)
{
    const BlitCase cases[] = {
        {SRCCOPY, 0x123456, 0xABCDEF, 0x123456},
        {SRCPAINT, 0x0F0F00, 0x00F0F0, 0x0FFFF0},
        {SRCAND, 0x0F0FFF, 0xFFF0F0, 0x0F00F0},
        {SRCINVERT, 0xFFFFFF, 0x123456, 0xEDCBA9},
    };
    for (const BlitCase& c : cases) {
        TBitmap src, dst;
        Fill(src, 4, 4, c.source);
        Fill(dst, 6, 6, c.dest);
        EXPECT_TRUE(BitBlt(dst.Canvas(), 1, 1, 4, 4, src.Canvas(), 0, 0, c.rop));
        EXPECT_EQ(dst.Canvas().Pixels(2, 2), c.expected) << std::hex << c.rop;
        EXPECT_EQ(dst.Canvas().Pixels(0, 0), c.dest) << std::hex << c.rop;
        EXPECT_EQ(dst.Canvas().Pixels(5, 5), c.dest) << std::hex << c.rop;
        // Every pixel stays opaque.
        EXPECT_EQ(qAlpha(dst.Image().pixel(2, 2)), 255) << std::hex << c.rop;
    }
    TBitmap a, b;
    Fill(a, 2, 2, clRed);
    Fill(b, 2, 2, clRed);
    EXPECT_FALSE(BitBlt(a.Canvas(), 0, 0, 2, 2, b.Canvas(), 0, 0, PATAND));
}

TEST(RasterOps, PatBltRepeatsTheBrushBitmapFromTheCanvasOrigin)
{
    // A 2 x 2 checker, black at (0, 0), ANDed into grey.
    TBitmap pattern;
    Fill(pattern, 2, 2, clWhite);
    pattern.Canvas().SetPixels(0, 0, clBlack);
    pattern.Canvas().SetPixels(1, 1, clBlack);
    TBitmap b;
    Fill(b, 7, 5, 0x808080);
    b.Canvas().Brush().SetBitmap(&pattern);
    EXPECT_TRUE(PatBlt(b.Canvas(), 1, 1, 6, 4, PATAND));
    b.Canvas().Brush().SetBitmap(nullptr);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) {
            const bool inside = x >= 1 && y >= 1;
            const TColor expected = inside && (x + y) % 2 == 0 ? clBlack : 0x808080;
            EXPECT_EQ(b.Canvas().Pixels(x, y), expected) << x << "," << y;
        }
}

TEST(RasterOps, PatBltWithoutABitmapUsesTheBrushColour)
{
    TBitmap b;
    Fill(b, 4, 4, 0x00FFFF);
    b.Canvas().Brush().SetColor(0x0000F0);
    EXPECT_TRUE(PatBlt(b.Canvas(), 0, 0, 2, 2, PATAND));
    EXPECT_TRUE(PatBlt(b.Canvas(), 2, 2, 2, 2, PATCOPY));
    EXPECT_TRUE(PatBlt(b.Canvas(), 2, 0, 2, 2, BLACKNESS));
    EXPECT_TRUE(PatBlt(b.Canvas(), 0, 2, 2, 2, DSTINVERT));
    EXPECT_EQ(b.Canvas().Pixels(0, 0), 0x0000F0);
    EXPECT_EQ(b.Canvas().Pixels(3, 3), 0x0000F0);
    EXPECT_EQ(b.Canvas().Pixels(3, 0), clBlack);
    EXPECT_EQ(b.Canvas().Pixels(0, 3), 0xFF0000);
    EXPECT_FALSE(PatBlt(b.Canvas(), 0, 0, 2, 2, SRCAND));
}
