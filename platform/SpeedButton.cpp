/*
 * Draws a button with a glyph and follows the left mouse button over it. MouseDown starts a press,
 * MouseMove switches FDown as the pointer leaves and returns while FPressed stays set, and MouseUp
 * clears both. Paint takes the bevel and the glyph's offset from FDown, so each change of it is
 * followed by Invalidate.
 */
#include "SpeedButton.h"

#include <algorithm>

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner)
{
    // Glyph() hands out a writable reference, so this callback is how the button learns that its
    // image changed.
    FGlyph.OnChange = [this](TGraphic*) { Invalidate(); };
}

void TSpeedButton::SetGlyph(const TBitmap* value) { FGlyph.Assign(value); }

void TSpeedButton::SetNumGlyphs(int value)
{
    // Paint divides by this count, so it must never be 0.
    value = std::clamp(value, 1, 4);
    if (value == FNumGlyphs)
        return;
    FNumGlyphs = value;
    Invalidate();
}

void TSpeedButton::Paint()
{
    TCanvas& canvas = Canvas();
    const int r = Width() - 1, b = Height() - 1;
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(clBtnFace);
    canvas.FillRect(ClientRect());
    canvas.Pen().SetColor(clBlack);
    canvas.Brush().SetStyle(bsClear);
    canvas.Rectangle(0, 0, r + 1, b + 1);
    canvas.Pen().SetColor(FDown ? clBtnShadow : clBtnHighlight);
    canvas.MoveTo(1, b - 1);
    canvas.LineTo(1, 1);
    canvas.LineTo(r - 1, 1);
    canvas.Pen().SetColor(FDown ? clBtnHighlight : clBtnShadow);
    canvas.LineTo(r - 1, b - 1);
    canvas.LineTo(0, b - 1);
    if (FGlyph.Empty())
        return;
    const int w = FGlyph.Width() / FNumGlyphs, h = FGlyph.Height();
    // A glyph 32 pixels wide with two images gives w = 16, and a disabled button copies from x =
    // 16. With a single image the normal one is used.
    const int part = (!Enabled() && FNumGlyphs > 1) ? 1 : 0;
    TBitmap image;
    image.SetSize(w, h);
    image.Canvas().CopyRect(Rect(0, 0, w, h), FGlyph.Canvas(), Rect(part * w, 0, part * w + w, h));
    const int off = FDown ? 1 : 0;
    canvas.Draw((Width() - w) / 2 + off, (Height() - h) / 2 + off, image);
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && Enabled()) {
        FPressed = true;
        FDown = true;
        Invalidate();
    }
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FPressed)
        return;
    const bool inside = PtInRect(ClientRect(), Point(X, Y));
    if (inside != FDown) {
        FDown = inside;
        Invalidate();
    }
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    // Tests FPressed, not FDown, so that a release outside the button ends the press too.
    if (Button == mbLeft && FPressed) {
        FPressed = false;
        FDown = false;
        Invalidate();
    }
}
