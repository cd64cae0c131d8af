/*
 * Turns mouse, space bar and accelerator input into calls of the virtual Toggle, with FIsDown
 * holding the pressed look in between. For a radio button Toggle leads to SetChecked(true), which
 * moves the tab stop, turns the siblings off and then clicks. The LED button paints through
 * PaintLEDBuffered, which has DrawLED put background, caption and lamp on a bitmap first. The
 * setters return early on an unchanged value, which spares repaints and repeated clicks.
 */
#include "Toggler.h"

#include "PaintUtil.h"

// TTogglerBase

TTogglerBase::TTogglerBase(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetBounds(Left(), Top(), 113, 17);
    FControlStyle |= csOpaque;
    FEraseBackground = false;
    SetTabStop(true);
}

void TTogglerBase::SetIsDown(bool value)
{
    if (value == FIsDown)
        return;
    FIsDown = value;
    Invalidate();
}

void TTogglerBase::CMDialogChar(TCMDialogChar& Message)
{
    if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
        Toggle();
        SetFocus();
        Message.Result = 1;
        return;
    }
    TCustomControl::CMDialogChar(Message);
}

void TTogglerBase::CMTextChanged(TMessage& Message)
{
    TCustomControl::CMTextChanged(Message);
    Invalidate();
}

void TTogglerBase::CMEnabledChanged(TMessage&)
{
    Invalidate();
}

void TTogglerBase::WMEraseBkgnd(TWMEraseBkgnd& Message)
{
    if (FEraseBackground) {
        TCustomControl::WMEraseBkgnd(Message);
        return;
    }
    // A nonzero result reports the background as erased, so it is not cleared ahead of the
    // painting and the control does not flicker.
    Message.Result = 1;
}

void TTogglerBase::WMLButtonDown(TWMMouse& Message)
{
    if (CanFocus()) {
        SetFocus();
        SetIsDown(PtInRect(ClientRect(), Point(Message.XPos, Message.YPos)));
    }
    TCustomControl::WMLButtonDown(Message);
}

void TTogglerBase::WMLButtonUp(TWMMouse& Message)
{
    // The release is handled here in full, without the inherited handler, so capture, clicked flag
    // and MouseUp are dealt with by hand. The flag is cleared before Toggle, which may run a click
    // handler.
    if (FControlStyle & csCaptureMouse)
        SetMouseCapture(false);
    if (FControlState & csClicked) {
        FControlState &= ~csClicked;
        if (PtInRect(ClientRect(), Point(Message.XPos, Message.YPos)))
            Toggle();
    }
    SetIsDown(false);
    MouseUp(mbLeft, KeysToShiftState(Message.Keys), Message.XPos, Message.YPos);
}

void TTogglerBase::WMSetFocus(TWMSetFocus& Message)
{
    TCustomControl::WMSetFocus(Message);
    Invalidate();
}

void TTogglerBase::WMKillFocus(TWMKillFocus&)
{
    Invalidate();
}

void TTogglerBase::MouseMove(TShiftState Shift, int X, int Y)
{
    if (MouseCapture() && Focused())
        SetIsDown(PtInRect(ClientRect(), Point(X, Y)));
    TCustomControl::MouseMove(Shift, X, Y);
}

void TTogglerBase::KeyDown(int& Key, TShiftState Shift)
{
    // Another key during a press of the space bar cancels it: FIsDown goes false, and KeyUp then
    // finds nothing to complete.
    if (Key == VK_SPACE)
        SetIsDown(true);
    else if (FIsDown)
        SetIsDown(false);
    TCustomControl::KeyDown(Key, Shift);
}

void TTogglerBase::KeyUp(int& Key, TShiftState)
{
    if (Key == VK_SPACE && FIsDown) {
        SetIsDown(false);
        Toggle();
    }
}

void TTogglerBase::Paint()
{
    TCanvas& k = Canvas();
    k.SetFont(Font());
    k.Brush().SetColor(Color());
    if (HasState(csDesigning)) {
        k.Brush().SetStyle(bsSolid);
        k.FillRect(ClientRect());
        k.Pen().SetStyle(psDash);
        k.Brush().SetStyle(bsClear);
        k.Rectangle(0, 0, Width(), Height());
        TRect r = ClientRect();
        DrawText(k, Caption(), -1, r, DT_WORDBREAK);
        k.Pen().SetStyle(psSolid);
        k.Brush().SetStyle(bsSolid);
        return;
    }
    if (OnPaint)
        OnPaint(this);
}

// TRadioButtonBase

bool KeyIsPressed(const std::uint8_t state[256], int key)
{
    // The high bit means the key is down; the low bit is the toggle state of keys such as Caps
    // Lock. So 0x81 counts as pressed and 0x01 does not.
    return key >= 0 && key < 256 && (state[key] & 0x80) != 0;
}

TRadioButtonBase::TRadioButtonBase(TComponent* AOwner) : TRadioCheckBase(AOwner)
{
    FGroupIndex = 0;
}

void TRadioButtonBase::Toggle()
{
    SetChecked(true);
}

// Only turning on reaches the siblings, and they are set to false, so the calls cannot go round in
// circles. With A checked, B.SetChecked(true) sets B, turns A off and only then clicks B, so B's
// handler finds A already off.
void TRadioButtonBase::SetChecked(bool Value)
{
    if (Value == FChecked)
        return;
    FChecked = Value;
    SetTabStop(Value);
    Invalidate();
    if (Value) {
        TurnSiblingsOff();
        Click();
    }
}

// A checked button takes over the group it joins: a button checked there goes off, and no Click
// follows.
void TRadioButtonBase::SetGroupIndex(std::int16_t Value)
{
    if (Value == FGroupIndex)
        return;
    FGroupIndex = Value;
    if (FChecked)
        TurnSiblingsOff();
}

void TRadioButtonBase::TurnSiblingsOff()
{
    TWinControl* parent = Parent();
    if (!parent)
        return;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* sibling = dynamic_cast<TRadioButtonBase*>(parent->Controls(i));
        if (sibling && sibling != this && sibling->GroupIndex() == FGroupIndex)
            sibling->SetChecked(false);
    }
}

// The check follows the focus only if an arrow key is down as the focus arrives; focus that comes
// by Tab alone changes nothing here.
void TRadioButtonBase::WMSetFocus(TWMSetFocus& Message)
{
    std::uint8_t state[256];
    GetKeyboardState(state);
    for (int key : {VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN}) {
        if (KeyIsPressed(state, key)) {
            Toggle();
            break;
        }
    }
    TRadioCheckBase::WMSetFocus(Message);
}

// TLEDRadioButton

TLEDRadioButton::TLEDRadioButton(TComponent* AOwner) : TRadioButtonBase(AOwner)
{
    FIgnoreEnabled = false;
    FShape = shCircle;
    FLitColor = clRed;
    FUnlitColor = clMaroon;
}

void TLEDRadioButton::SetIgnoreEnabled(bool Value)
{
    if (Value == FIgnoreEnabled)
        return;
    FIgnoreEnabled = Value;
    if (!Enabled())
        Invalidate();
}

void TLEDRadioButton::SetLitColor(TColor Value)
{
    if (Value == FLitColor)
        return;
    FLitColor = Value;
    if (Checked())
        Invalidate();
}

void TLEDRadioButton::SetShape(TLEDShape Value)
{
    if (Value == FShape)
        return;
    FShape = Value;
    Invalidate();
}

void TLEDRadioButton::SetUnlitColor(TColor Value)
{
    if (Value == FUnlitColor)
        return;
    FUnlitColor = Value;
    if (!Checked())
        Invalidate();
}

void TLEDRadioButton::Paint()
{
    const TColor ledColor = Checked() ? FLitColor : FUnlitColor;
    Canvas().SetFont(Font());
    Canvas().Brush().SetColor(Color());
    PaintLEDBuffered(FShape, *this, Canvas(), FIgnoreEnabled, ledColor);
}

TRect LEDTextRect(TCanvas& canvas, const std::string& caption, int w, int h)
{
    TRect t = Rect(18, 0, w, 0);
    DrawText(canvas, caption, -1, t, DT_CALCRECT | DT_WORDBREAK);
    // Half the control less half the text: with h 17 and a text 13 high, 8 - 6 moves the top to 2
    // and the bottom to 15.
    OffsetRect(t, 0, h / 2 - (t.Bottom - t.Top) / 2);
    return t;
}

TRect LEDRect(int h)
{
    return Rect(1, h / 2 - 6, 14, h / 2 + 7);
}

void PaintLEDBuffered(TLEDShape shape, TCustomControl& control, TCanvas& canvas, bool ignoreEnabled, TColor ledColor)
{
    try {
        TBitmap bitmap;
        bitmap.SetSize(control.Width(), control.Height());
        // DrawLED fills and writes with whatever brush colour and font its canvas holds, so the
        // bitmap's canvas has to be given the control's first.
        bitmap.Canvas().Brush().SetColor(canvas.Brush().Color());
        bitmap.Canvas().SetFont(canvas.Font());
        DrawLED(shape, control, bitmap.Canvas(), ignoreEnabled, ledColor);
        canvas.Draw(0, 0, bitmap);
        return;
    } catch (const EOutOfResources&) {
        // no bitmap to be had: the same picture straight on the control
    }
    DrawLED(shape, control, canvas, ignoreEnabled, ledColor);
}

void DrawLED(TLEDShape shape, TCustomControl& control, TCanvas& canvas, bool ignoreEnabled, TColor ledColor)
{
    const int h = control.Height();
    canvas.Brush().SetStyle(bsSolid);
    canvas.FillRect(control.ClientRect());
    TRect t = LEDTextRect(canvas, control.Caption(), control.Width(), h);
    if (control.Focused())
        canvas.DrawFocusRect(Rect(t.Left - 1, t.Top, t.Right + 1, t.Bottom + 1));
    canvas.Brush().SetStyle(bsClear);
    // Half way to white: black text becomes $7F7F7F.
    if (!control.Enabled() && !ignoreEnabled)
        canvas.Font().SetColor(ScaleColor(canvas.Font().Color(), 50));
    DrawText(canvas, control.Caption(), -1, t, DT_WORDBREAK);
    canvas.Brush().SetStyle(bsSolid);

    const TColor light = ScaleColor(ledColor, 50);
    const TColor dark = ScaleColor(ledColor, -50);
    TRect l = LEDRect(h);
    canvas.Pen().SetStyle(psSolid);
    // The circle gets its bevel from one pair of arcs with a two-pixel pen, the square from two
    // nested one-pixel bevels.
    if (shape == shCircle) {
        canvas.Pen().SetWidth(2);
        DrawLEDBevel(shape, canvas, l, light, dark);
        canvas.Pen().SetWidth(1);
        InflateRect(l, -1, -1);
    } else {
        DrawLEDBevel(shape, canvas, l, light, dark);
        InflateRect(l, -1, -1);
        DrawLEDBevel(shape, canvas, l, light, dark);
    }
    canvas.Brush().SetColor(ledColor);
    canvas.Pen().SetStyle(psClear);
    if (shape == shCircle) {
        canvas.Ellipse(l);
    } else {
        // The inner bevel's left and top lines lie on l itself, (2, 3, 13, 14) for h 17; shifted
        // to (3, 4, 14, 15), the fill starts just inside them.
        OffsetRect(l, 1, 1);
        canvas.Rectangle(l);
    }
}

// Dark goes to the lower right, light to the upper left. Arcs run counterclockwise, so the first,
// from bottom left to top right, is the lower right half. LineTo leaves its end point out, hence
// Left - 1 and Bottom + 1; the light lines come last and so win the two corners they share with
// the dark ones.
void DrawLEDBevel(TLEDShape shape, TCanvas& canvas, TRect r, TColor lightColor, TColor darkColor)
{
    canvas.Pen().SetColor(darkColor);
    if (shape == shCircle) {
        canvas.Arc(r.Left, r.Top, r.Right, r.Bottom, r.Left, r.Bottom, r.Right, r.Top);
        canvas.Pen().SetColor(lightColor);
        canvas.Arc(r.Left, r.Top, r.Right, r.Bottom, r.Right, r.Top, r.Left, r.Bottom);
    } else {
        canvas.MoveTo(r.Right, r.Top);
        canvas.LineTo(r.Right, r.Bottom);
        canvas.LineTo(r.Left - 1, r.Bottom);
        canvas.Pen().SetColor(lightColor);
        canvas.MoveTo(r.Right, r.Top);
        canvas.LineTo(r.Left, r.Top);
        canvas.LineTo(r.Left, r.Bottom + 1);
    }
}
