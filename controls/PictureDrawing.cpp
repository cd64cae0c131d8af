/*
 * Sets the pen or brush a step needs before drawing with it, so no picture depends on the state an
 * earlier step left; an icon is painted on a bitmap first and then assigned.
 */
#include "PictureDrawing.h"

#include "Bitmap.h"
#include "Icon.h"

void FillBox(TCanvas& canvas, int l, int t, int r, int b, TColor color)
{
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.FillRect(Rect(l, t, r, b));
}

void DrawLine(TCanvas& canvas, int x1, int y1, int x2, int y2, TColor color)
{
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(color);
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

void DrawIcon(TIcon& icon, const std::function<void(TCanvas& canvas)>& paint)
{
    TBitmap picture;
    picture.SetSize(32, 32);
    TCanvas& k = picture.Canvas();
    FillBox(k, 0, 0, 32, 32, IconClear);
    paint(k);
    icon.Assign(picture, IconClear);
}
