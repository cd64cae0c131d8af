// The two speed-button pictures, drawn in the 16 colours of the classic
// palette: the normal image at x 0..15, the greyed one at x 16..31.
#include "PictureDrawing.h"
#include "Unit1.h"

namespace {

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
    FillBox(b.Canvas(), 0, 0, 32, 16, background);
}

} // namespace

void DrawDoorGlyph(TBitmap& b)
{
    const TColor bg = clSilver; // shown as the button face
    Start(b, bg);
    TCanvas& k = b.Canvas();
    // Door frame, the dark opening, and the door swung open toward the viewer.
    FillBox(k, 3, 1, 12, 15, clMaroon);
    FillBox(k, 4, 2, 11, 15, clBlack);
    k.Brush().SetColor(clOlive);
    k.Polygon({{4, 2}, {9, 4}, {9, 15}, {4, 14}});
    DrawLine(k, 4, 2, 9, 4, clYellow);
    DrawLine(k, 9, 4, 9, 15, clYellow);
    k.SetPixels(8, 9, clYellow);
    DrawLine(k, 1, 15, 15, 15, clGray);
    MakeGreyed(b, bg);
}

void DrawBookGlyph(TBitmap& b)
{
    const TColor bg = clSilver;
    Start(b, bg);
    TCanvas& k = b.Canvas();
    // Two open pages over a blue cover, the binding in the middle.
    FillBox(k, 1, 4, 15, 14, clNavy);
    FillBox(k, 2, 3, 8, 12, clWhite);
    FillBox(k, 8, 3, 14, 12, clWhite);
    DrawLine(k, 8, 3, 8, 13, clNavy);
    for (int y = 5; y <= 10; y += 2) {
        DrawLine(k, 3, y, 7, y, clGray);
        DrawLine(k, 9, y, 13, y, clGray);
    }
    MakeGreyed(b, bg);
}
