/*
 * Draws the bevel over what the base class painted, highlight at the left and top, then shadow at
 * the right and bottom.
 */
#include "Panel.h"

void TPanel::Paint()
{
    TCustomPanel::Paint();
    TCanvas& canvas = Canvas();
    const int r = Width() - 1, b = Height() - 1;
    canvas.Pen().SetColor(clBtnHighlight);
    canvas.MoveTo(0, b);
    canvas.LineTo(0, 0);
    canvas.LineTo(r, 0);
    canvas.Pen().SetColor(clBtnShadow);
    canvas.MoveTo(r, 0);
    canvas.LineTo(r, b);
    canvas.LineTo(-1, b);
}
