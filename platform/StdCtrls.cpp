/*
 * Runs a push button: mouse, keyboard and dialog keys lead to Click, and paintEvent packs the
 * state into a draw item for CNDrawItem. FSelected is the pressed look, while FTracking and
 * FSpaceDown tell whether the mouse or the space bar holds the button. FWindowStyle is filled by
 * HandleNeeded at first need, so the code that uses it calls that first.
 */
#include "StdCtrls.h"

#include <QApplication>
#include <QPainter>

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner)
{
    // The system window does the capture and the click itself.
    FControlStyle = csSetCaption | csOpaque | csDoubleClicks;
    // Qt no longer clears the background, so CNDrawItem must cover the whole client area, as its
    // first rectangle does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetBounds(0, 0, 89, 33);
    SetTabStop(true);
}

void TButton::HandleNeeded()
{
    if (FHandleCreated)
        return;
    // Set before the calls below, so that a call back into HandleNeeded from them returns at once.
    FHandleCreated = true;
    TCreateParams params;
    CreateParams(params);
    FWindowStyle = params.Style;
    if ((FWindowStyle & BS_TYPEMASK) == BS_OWNERDRAW) {
        TMeasureItemStruct measure;
        CNMeasureItem(measure);
    }
}

unsigned TButton::WindowStyle()
{
    HandleNeeded();
    return FWindowStyle;
}

void TButton::CreateParams(TCreateParams& Params)
{
    Params.Style = WS_CHILD | WS_TABSTOP | (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::SetDefault(bool value)
{
    if (value == FDefault)
        return;
    // Must be stored first: SetButtonStyle may create the handle, and CreateParams reads FDefault.
    FDefault = value;
    // A focused button keeps the default style even when value is false; WMKillFocus later brings
    // it back to FDefault.
    SetButtonStyle(value || Focused());
}

void TButton::SetButtonStyle(bool ADefault)
{
    HandleNeeded();
    // Only the type bits are exchanged, so WS_CHILD and WS_TABSTOP stay. An owner-drawn button
    // keeps its type.
    if ((FWindowStyle & BS_TYPEMASK) != BS_OWNERDRAW)
        FWindowStyle = (FWindowStyle & ~BS_TYPEMASK) | (ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    Invalidate();
}

void TButton::CNMeasureItem(TMeasureItemStruct&) {}

void TButton::SetSelected(bool value)
{
    if (value == FSelected)
        return;
    FSelected = value;
    Invalidate();
}

void TButton::WMLButtonDown(TWMMouse& Message)
{
    if (CanFocus())
        SetFocus();
    FTracking = true;
    SetSelected(PtInRect(ClientRect(), Point(Message.XPos, Message.YPos)));
    TWinControl::WMLButtonDown(Message);
}

void TButton::WMMouseMove(TWMMouse& Message)
{
    // Dragging off the button lifts it and dragging back presses it again, with tracking kept on
    // throughout.
    if (FTracking)
        SetSelected(PtInRect(ClientRect(), Point(Message.XPos, Message.YPos)));
    TWinControl::WMMouseMove(Message);
}

void TButton::WMLButtonUp(TWMMouse& Message)
{
    const bool click = FTracking && PtInRect(ClientRect(), Point(Message.XPos, Message.YPos));
    // The press ends before Click, so whatever Click runs finds the button up and no longer
    // tracking.
    FTracking = false;
    SetSelected(false);
    if (click)
        Click();
    TWinControl::WMLButtonUp(Message);
}

void TButton::KeyDown(int& Key, TShiftState Shift)
{
    // Key is passed by reference, so a change made by the base class counts in the test below.
    TWinControl::KeyDown(Key, Shift);
    if (Key == VK_SPACE && !FTracking) {
        FSpaceDown = true;
        SetSelected(true);
    }
}

void TButton::KeyUp(int& Key, TShiftState Shift)
{
    TWinControl::KeyUp(Key, Shift);
    // Only a space pressed on this button clicks; one held down while the focus arrives does
    // nothing on release.
    if (Key == VK_SPACE && FSpaceDown) {
        FSpaceDown = false;
        SetSelected(false);
        Click();
    }
}

void TButton::WMSetFocus(TWMSetFocus& Message)
{
    TWinControl::WMSetFocus(Message);
    SetButtonStyle(true);
}

void TButton::WMKillFocus(TWMKillFocus& Message)
{
    // Losing the focus cancels the press without a click, since a later release finds both flags
    // cleared.
    FTracking = false;
    FSpaceDown = false;
    SetSelected(false);
    TWinControl::WMKillFocus(Message);
    SetButtonStyle(FDefault);
}

void TButton::CMDialogKey(TCMDialogKey& Message)
{
    const TShiftState shift = static_cast<TShiftState>(Message.KeyData);
    if (shift == 0 && CanFocus()) {
        bool active = false;
        if (Message.CharCode == VK_RETURN) {
            // The focused button, else the default one when no button has the focus.
            auto* focused = dynamic_cast<TButton*>(QApplication::focusWidget());
            // With the focus on a Cancel button, Return clicks that one and not the default OK;
            // with the focus in a text field, the default button answers.
            active = focused ? focused == this : FDefault;
        }
        // Escape does not depend on the focused button, only on FCancel.
        if (active || (Message.CharCode == VK_ESCAPE && FCancel)) {
            Click();
            Message.Result = 1;
            return;
        }
    }
    TWinControl::CMDialogKey(Message);
}

void TButton::CMDialogChar(TCMDialogChar& Message)
{
    if (IsAccel(Message.CharCode, Caption()) && CanFocus()) {
        Click();
        // Marks the key as handled; the return keeps it from the base class.
        Message.Result = 1;
        return;
    }
    TWinControl::CMDialogChar(Message);
}

void TButton::CNDrawItem(TDrawItemStruct& Message)
{
    // The plain system look: a grey face with a raised rim.
    TCanvas& k = *Message.hDC;
    const TRect r = Message.rcItem;
    const bool down = Message.itemState & ODS_SELECTED;
    k.Brush().SetColor(clBtnFace);
    k.Pen().SetColor(clWindowFrame);
    k.Rectangle(r);
    k.Pen().SetColor(down ? clBtnShadow : clBtnHighlight);
    k.MoveTo(r.Left + 1, r.Bottom - 2);
    k.LineTo(r.Left + 1, r.Top + 1);
    k.LineTo(r.Right - 1, r.Top + 1);
    k.Pen().SetColor(down ? clBtnHighlight : clBtnShadow);
    k.MoveTo(r.Right - 2, r.Top + 2);
    k.LineTo(r.Right - 2, r.Bottom - 2);
    k.LineTo(r.Left + 1, r.Bottom - 2);
    k.Font().Assign(Font());
    // A clear brush keeps the text from painting over the face; the solid style is put back after
    // it for later drawing.
    k.Brush().SetStyle(bsClear);
    TRect t = r;
    // Only the copy t moves, so the caption shifts with the press while the focus rectangle stays
    // in place.
    if (down)
        OffsetRect(t, 1, 1);
    DrawText(k, Caption(), -1, t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    k.Brush().SetStyle(bsSolid);
    if (Message.itemState & ODS_FOCUS) {
        TRect f = r;
        InflateRect(f, -4, -4);
        k.DrawFocusRect(f);
    }
}

void TButton::paintEvent(QPaintEvent*)
{
    HandleNeeded();
    QPainter painter(this);
    TPainterCanvas dc;
    dc.Bind(&painter);
    TDrawItemStruct item;
    item.hDC = &dc;
    item.rcItem = ClientRect();
    item.itemState = (FSelected ? ODS_SELECTED : 0u) | (Focused() ? ODS_FOCUS : 0u) | (Enabled() ? 0u : ODS_DISABLED);
    // An exception must not pass through Qt's event handling, so a failed paint is logged and the
    // program goes on.
    try {
        CNDrawItem(item);
    } catch (const std::exception& e) {
        qWarning("Paint failed: %s", e.what());
    }
    // Detaches the canvas while the painter still exists, after a caught failure as well.
    dc.Bind(nullptr);
}
