/*
 * Turns a push button into one drawn by its own code, and draws the shadow button on top of that.
 * Each draw request reaches CNDrawItem, which binds the canvas to the request's device, records
 * the pressed state and calls Paint. TShadowButton paints through an off-screen bitmap, taking its
 * rectangles from ShadowButtonLayout and ShadowButtonCaptionRect. The property setters only store
 * a value and invalidate, so drawing happens in the next request.
 */
#include "Custbtn.h"

#include "PaintUtil.h"

// TButtonBase

TButtonBase::TButtonBase(TComponent* AOwner) : TButton(AOwner), FCanvas(std::make_unique<TPainterCanvas>())
{
    FEraseBackground = false;
}

TButtonBase::~TButtonBase() = default;

void TButtonBase::CreateParams(TCreateParams& Params)
{
    TButton::CreateParams(Params);
    // With this style Windows leaves the drawing to the program and sends draw requests, which
    // arrive in CNDrawItem.
    Params.Style |= BS_OWNERDRAW;
}

void TButtonBase::SetButtonStyle(bool)
{
    // The window stays owner-drawn; only the look may change.
    Invalidate();
}

void TButtonBase::CNMeasureItem(TMeasureItemStruct& Message)
{
    TButton::CNMeasureItem(Message);
    Message.itemWidth = static_cast<unsigned>(Width());
    Message.itemHeight = static_cast<unsigned>(Height());
}

void TButtonBase::CNDrawItem(TDrawItemStruct& Message)
{
    // The device is valid only during this request, so the canvas is bound here and released on
    // both ways out, by return and by exception.
    FCanvas->Bind(Message.hDC ? Message.hDC->Painter() : nullptr);
    FCanvas->SetFont(Font());
    FCanvas->Brush().SetColor(Color());
    // Must be set before Paint, which reads it through IsDown.
    FIsDown = (Message.itemState & ODS_SELECTED) != 0;
    try {
        Paint();
    } catch (...) {
        FCanvas->Bind(nullptr);
        throw;
    }
    FCanvas->Bind(nullptr);
}

// The coordinates are packed as the message expects, y in the high and x in the low 16 bits: x 10
// and y 5 give 5 * 65536 + 10 = 327690. Masking keeps the sign bits of a negative x out of y's
// half.
void TButtonBase::WMLButtonDblClk(TWMMouse& Message)
{
    // A double click presses the button once more.
    Perform(WM_LBUTTONDOWN, Message.Keys,
            static_cast<std::intptr_t>((static_cast<std::uint32_t>(Message.YPos & 0xFFFF) << 16) |
                                       static_cast<std::uint32_t>(Message.XPos & 0xFFFF)));
}

void TButtonBase::WMEraseBkgnd(TWMEraseBkgnd& Message)
{
    if (FEraseBackground) {
        TButton::WMEraseBkgnd(Message);
        return;
    }
    Message.Result = 1;
}

// Layout

TShadowButtonLayout ShadowButtonLayout(int width, int height, int offset, bool down, bool isDefault, bool focused)
{
    // For 100 by 40 with offset 4, the raised button has its shadow at (4, 4, 100, 40) and its
    // face at (0, 0, 96, 36). Pressed, the face takes the shadow's place and Shadow stays empty.
    TShadowButtonLayout l;
    TRect r = Rect(offset, offset, width, height);
    if (!down) {
        l.Shadow = r;
        OffsetRect(r, -offset, -offset);
    }
    l.Face = r;
    InflateRect(r, -1, -1);
    if (isDefault)
        InflateRect(r, -1, -1);
    l.Picture = r;
    if (focused) {
        InflateRect(r, -2, -2);
        l.Focus = r;
        InflateRect(r, -2, -2);
    } else {
        // Shrinks by the same 4 pixels as the two steps of the focused case, so the caption does
        // not jump when the focus comes or goes.
        InflateRect(r, -4, -4);
    }
    l.Caption = r;
    return l;
}

namespace {
unsigned AlignmentFlag(TAlignment a)
{
    switch (a) {
    case taLeftJustify:
        return DT_LEFT;
    case taRightJustify:
        return DT_RIGHT;
    default:
        return DT_CENTER;
    }
}
} // namespace

TRect ShadowButtonCaptionRect(TCanvas& canvas, const std::string& caption, const TRect& area, TAlignment alignment)
{
    TRect t = area;
    DrawText(canvas, caption, -1, t, AlignmentFlag(alignment) | DT_WORDBREAK | DT_CALCRECT);
    // Centres by height: in an area from 5 to 31, text 13 high moves down 13 - 6 = 7 and stands
    // from 12 to 25.
    OffsetRect(t, 0, (area.Bottom - area.Top) / 2 - (t.Bottom - t.Top) / 2);
    // Measuring can narrow the rectangle to the text. The full width is put back so that left,
    // right and centre alignment work across the whole area.
    t.Left = area.Left;
    t.Right = area.Right;
    // Text taller than the area would start above it; the limits make it start at the top and lose
    // its end instead.
    if (t.Top < area.Top)
        t.Top = area.Top;
    if (t.Bottom > area.Bottom)
        t.Bottom = area.Bottom;
    return t;
}

// TShadowButton

TShadowButton::TShadowButton(TComponent* AOwner) : TButtonBase(AOwner), FBitmap(std::make_unique<TBitmap>())
{
    // SetBitmap does not invalidate by itself; the repaint after a picture change comes through
    // this handler.
    FBitmap->OnChange = [this](TGraphic* sender) { BitmapChange(sender); };
    FBorderColor = clBlack;
    FFaceColor = clWhite;
    FShadowColor = clBtnShadow;
    FShadowOffset = 4;
    FTextAlignment = taCenter;
}

TShadowButton::~TShadowButton()
{
    // The handler captures this, so it is removed before the members are destroyed.
    FBitmap->OnChange = nullptr;
}

void TShadowButton::BitmapChange(TGraphic*)
{
    Invalidate();
}

void TShadowButton::SetBitmap(const TBitmap* Value)
{
    FBitmap->Assign(Value);
}

void TShadowButton::SetBorderColor(TColor Value)
{
    // An unchanged value costs no repaint; the other setters do the same.
    if (Value == FBorderColor)
        return;
    FBorderColor = Value;
    Invalidate();
}

void TShadowButton::SetFaceColor(TColor Value)
{
    if (Value == FFaceColor)
        return;
    FFaceColor = Value;
    Invalidate();
}

void TShadowButton::SetShadowColor(TColor Value)
{
    if (Value == FShadowColor)
        return;
    FShadowColor = Value;
    Invalidate();
}

void TShadowButton::SetShadowOffset(std::int16_t Value)
{
    // Limited before the comparison, so -3 on a button whose offset is already 0 changes nothing.
    if (Value < 0)
        Value = 0;
    if (Value == FShadowOffset)
        return;
    FShadowOffset = Value;
    Invalidate();
}

void TShadowButton::SetTextAlignment(TAlignment Value)
{
    if (Value == FTextAlignment)
        return;
    FTextAlignment = Value;
    Invalidate();
}

void TShadowButton::Paint()
{
    try {
        // Drawing into a bitmap and copying it once avoids flicker. DoPaint starts with the full
        // background, so it can be run again from the beginning on the button itself.
        TBitmap buffer;
        buffer.SetSize(Width(), Height());
        DoPaint(buffer.Canvas());
        Canvas().Draw(0, 0, buffer);
        return;
    } catch (const EOutOfResources&) {
        // no bitmap to be had: the same drawing straight on the button
    }
    DoPaint(Canvas());
}

void TShadowButton::DoPaint(TCanvas& K)
{
    const int w = Width(), h = Height(), o = FShadowOffset;
    K.SetFont(Font());
    TColor border = FBorderColor, face = FFaceColor;
    if (!Enabled()) {
        // Fifty percent goes halfway to white: a black border becomes 127 in each channel, while a
        // white face stays white.
        border = ScaleColor(FBorderColor, 50);
        face = ScaleColor(FFaceColor, 50);
        K.Font().SetColor(ScaleColor(Font().Color(), 50));
    }
    K.Brush().SetStyle(bsSolid);
    K.Brush().SetColor(Color());
    K.FillRect(Rect(0, 0, w, h));

    const TShadowButtonLayout l = ShadowButtonLayout(w, h, o, IsDown(), Default(), Focused());
    if (!IsDown()) {
        K.Brush().SetColor(FShadowColor);
        // Painted before the face, which covers all but a strip at the right and bottom as wide as
        // the offset.
        K.FillRect(l.Shadow);
    }
    K.Brush().SetColor(face);
    K.Pen().SetStyle(psSolid);
    K.Pen().SetWidth(1);
    K.Pen().SetColor(border);
    K.Rectangle(l.Face);
    if (Default()) {
        TRect second = l.Face;
        InflateRect(second, -1, -1);
        K.Rectangle(second);
    }
    // Comes after the borders and stays inside them, because l.Picture already leaves out one or
    // two border pixels.
    if (!FBitmap->Empty())
        TileBitmap(K, *FBitmap, l.Picture);
    if (Focused())
        K.DrawFocusRect(l.Focus);

    TRect t = ShadowButtonCaptionRect(K, Caption(), l.Caption, FTextAlignment);
    // A clear brush keeps the text from painting a box over the picture; solid is restored for
    // later drawing.
    K.Brush().SetStyle(bsClear);
    DrawText(K, Caption(), -1, t, AlignmentFlag(FTextAlignment) | DT_WORDBREAK);
    K.Brush().SetStyle(bsSolid);
}
