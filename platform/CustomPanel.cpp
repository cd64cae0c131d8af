/*
 * Fills the whole client area with the panel's colour, then draws the caption over that fill.
 */
#include "CustomPanel.h"

#include "Canvas.h"

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetParentColor(false);
    SetColor(clBtnFace);
    SetControlStyle(ControlStyle() | csOpaque);
}

void TCustomPanel::Paint()
{
    TCanvas& canvas = Canvas();
    TRect r = ClientRect();
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(r);
    canvas.SetFont(Font());
    // Cleared only after FillRect, which needs the solid brush.
    canvas.Brush().SetStyle(bsClear);
    DrawText(canvas, Caption(), -1, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}
