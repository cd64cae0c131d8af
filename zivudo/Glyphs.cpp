// The two speed-button pictures, drawn in the 16 colours of the classic
// palette: the normal image at x 0..15, the greyed one at x 16..31.
#include "Unit1.h"

namespace {

void Box(TCanvas& k, int l, int t, int r, int b, TColor c)
{
    k.Brush().SetStyle(bsSolid);
    k.Brush().SetColor(c);
    k.FillRect(Rect(l, t, r, b));
}

void Line(TCanvas& k, int x1, int y1, int x2, int y2, TColor c)
{
    k.Pen().SetColor(c);
    k.MoveTo(x1, y1);
    k.LineTo(x2, y2);
}

// The greyed image: every drawn pixel of the normal one becomes grey, with
// a white copy one pixel down and right, as disabled glyphs look.
void MakeGreyed(TBitmap& b, TColor background)
{
    TCanvas& k = b.Canvas();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (k.Pixels(x, y) != background && x < 15 && y < 15)
                k.SetPixels(16 + x + 1, y + 1, clWhite);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (k.Pixels(x, y) != background)
                k.SetPixels(16 + x, y, clGray);
}

void Start(TBitmap& b, TColor background)
{
    b.SetSize(32, 16);
    Box(b.Canvas(), 0, 0, 32, 16, background);
}

} // namespace

void DrawDoorGlyph(TBitmap& b)
{
    const TColor bg = clSilver; // shown as the button face
    Start(b, bg);
    TCanvas& k = b.Canvas();
    // Door frame, the dark opening, and the door swung open toward the viewer.
    Box(k, 3, 1, 12, 15, clMaroon);
    Box(k, 4, 2, 11, 15, clBlack);
    k.Brush().SetColor(clOlive);
    k.Polygon({{4, 2}, {9, 4}, {9, 15}, {4, 14}});
    Line(k, 4, 2, 9, 4, clYellow);
    Line(k, 9, 4, 9, 15, clYellow);
    k.SetPixels(8, 9, clYellow);
    Line(k, 1, 15, 15, 15, clGray);
    MakeGreyed(b, bg);
}

void DrawBookGlyph(TBitmap& b)
{
    const TColor bg = clSilver;
    Start(b, bg);
    TCanvas& k = b.Canvas();
    // Two open pages over a blue cover, the binding in the middle.
    Box(k, 1, 4, 15, 14, clNavy);
    Box(k, 2, 3, 8, 12, clWhite);
    Box(k, 8, 3, 14, 12, clWhite);
    Line(k, 8, 3, 8, 13, clNavy);
    for (int y = 5; y <= 10; y += 2) {
        Line(k, 3, y, 7, y, clGray);
        Line(k, 9, y, 13, y, clGray);
    }
    MakeGreyed(b, bg);
}
