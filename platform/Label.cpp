/*
 * Draws a caption and keeps the label's size in step with it. Changes of text, font or AutoSize go
 * through AdjustBounds, while alignment and transparency leave the size alone and only repaint.
 */
#include "Label.h"

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) {}

void TLabel::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Invalidate();
}

void TLabel::SetAutoSize(bool value)
{
    if (value == FAutoSize)
        return;
    FAutoSize = value;
    // Switching AutoSize off leaves the label at its present size, since AdjustBounds then returns
    // at once.
    AdjustBounds();
}

void TLabel::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    Invalidate();
}

void TLabel::AdjustBounds()
{
    if (!FAutoSize)
        return;
    // Measured as painted, line breaks and "&" included; an empty caption
    // keeps the height of one line.
    const TTextLayout layout = LayoutText(Font(), Caption().empty() ? " " : Caption(), 0, DT_EXPANDTABS);
    setGeometry(Left(), Top(), layout.Width, layout.Height());
}

void TLabel::CMTextChanged(TMessage& Message)
{
    // The inherited handler runs first, then the label is measured and repainted.
    TGraphicControl::CMTextChanged(Message);
    AdjustBounds();
    Invalidate();
}

void TLabel::CMFontChanged(TMessage& Message)
{
    TGraphicControl::CMFontChanged(Message);
    AdjustBounds();
    Invalidate();
}

void TLabel::Paint()
{
    TCanvas& canvas = Canvas();
    TRect r = ClientRect();
    if (!FTransparent) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(Color());
        canvas.FillRect(r);
    }
    // The background is already filled, or meant to show through, so the text is drawn with a
    // clear brush.
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(Font());
    const unsigned align = FAlignment == taCenter ? DT_CENTER : FAlignment == taRightJustify ? DT_RIGHT : DT_LEFT;
    DrawText(canvas, Caption(), -1, r, align | DT_WORDBREAK | DT_EXPANDTABS);
}
