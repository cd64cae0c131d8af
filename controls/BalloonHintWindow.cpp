/*
 * Shows one hint as a balloon and takes it away when the user does something else. ActivateHint
 * goes through a fixed order: font and colours, size, placement, showing, then clipping or
 * hooking, and each step uses results of the one before. Without clipping, BalloonMessageHook
 * watches the messages and cancels the hint. The two share BalloonHookHandle, BalloonHintHandle
 * and FirstMouseMoveSeen, which belong to the showing rather than to a window object.
 */
#include "BalloonHintWindow.h"

#include "Application.h"
#include "Regions.h"
#include "Screen.h"
#include "WindowApi.h"

TBalloonHintWindow::TBalloonHintWindow(TComponent* AOwner) : TBalloonWindow(AOwner)
{
    // Only the pointer is taken, so later changes to the component's settings show at the next
    // activation. When it is null, Props() falls back to the defaults.
    FProps = ActiveBalloonProps;
}

bool IsKeyDown(int virtualKey)
{
    // The result is a signed 16-bit value, so its high bit set means a negative number.
    return GetKeyState(virtualKey) < 0;
}

bool IsMouseButtonDown()
{
    return IsKeyDown(VK_LBUTTON) || IsKeyDown(VK_RBUTTON) || IsKeyDown(VK_MBUTTON);
}

void TBalloonHintWindow::ActivateHint(const TRect&, const std::string& hint)
{
    const TBalloonProps& props = Props();
    // Tested before the caption or the window is touched, so a refused hint leaves nothing to
    // undo.
    if (InBehaviors(props.Behavior, bbNoShowMouseDown) && IsMouseButtonDown()) {
        Application->CancelHint();
        return;
    }
    SetCaption(hint);
    switch (props.Style) {
    case hsDefault:
        if (DefaultHintFont)
            Canvas().SetFont(*DefaultHintFont);
        FBackColor = Application->HintColor();
        FBorderColor = clWindowFrame;
        break;
    case hsCustom:
        if (props.Font)
            Canvas().SetFont(*props.Font);
        FBackColor = props.Color;
        FBorderColor = props.BorderColor;
        break;
    case hsSystem: {
        HFONT font = nullptr;
        TColor back = 0, text = 0;
        SetSystemToolTipProps(font, static_cast<std::int16_t>(Canvas().Font().PixelsPerInch()), back, text);
        // The handle stays null when the system font could not be read; the canvas then keeps its
        // font and only the colour changes.
        if (font)
            Canvas().Font().SetHandle(font);
        Canvas().Font().SetColor(text);
        FBackColor = back;
        FBorderColor = clWindowFrame;
        break;
    }
    default:
        break;
    }
    // Must follow the switch, because the text is measured in the canvas's font, and precede the
    // placement, which needs the final width and height.
    CalcBounds();
    TPoint p;
    GetCursorPos(p);
    const TBalloonPlacement placement = PlaceBalloon(props.Position, Width(), Height(), p, Screen->Width(), Screen->Height());
    // The placement may differ from the position asked for. CalcDrawMetrics reads this field, so
    // it has to be set before the region is built or the balloon painted.
    FBalloonPosition = placement.Position;
    const TRect& r = placement.Rect;
    SetWindowPos(Handle(), HWND_TOPMOST, r.Left, r.Top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    update();
    if (InBehaviors(props.Behavior, bbUseRegions)) {
        TRect text, body;
        TPoint tail[3];
        CalcDrawMetrics(text, body, tail);
        HRGN shadow = props.ShadowDepth > 0 ? CreateBalloonRegion(body, tail, props.ShadowDepth) : nullptr;
        HRGN balloon = CreateBalloonRegion(body, tail, 0);
        if (shadow) {
            // CombineRgn needs an existing region as its destination; the 1 by 1 rectangle is only
            // a holder that gets overwritten.
            HRGN both = CreateRectRgn(0, 0, 1, 1);
            CombineRgn(both, balloon, shadow, RGN_OR);
            DeleteObject(balloon);
            DeleteObject(shadow);
            balloon = both;
        }
        // The window owns the region from here on.
        if (SetWindowRgn)
            SetWindowRgn(Handle(), balloon, true);
        else
            DeleteObject(balloon);
        return;
    }
    // Takes off a region that an earlier showing may have left on the window, which would
    // otherwise clip this one.
    if (SetWindowRgn)
        SetWindowRgn(Handle(), nullptr, true);
    // One hook at a time: a showing still hooked gives its hook up.
    if (BalloonHookHandle != 0)
        UnhookWindowsHookEx(BalloonHookHandle);
    BalloonHookHandle = SetWindowsHookEx(WH_GETMESSAGE, &BalloonMessageHook, HInstance, GetCurrentTask());
    FirstMouseMoveSeen = false;
    BalloonHintHandle = Handle();
}

LRESULT BalloonMessageHook(int code, WPARAM wParam, LPARAM lParam)
{
    // A negative code must be passed on without looking at the message.
    if (code >= 0) {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        switch (msg->message) {
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_NCMBUTTONDOWN:
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            Application->CancelHint();
            break;
        case WM_MOUSEMOVE:
            // Where SetWindowRgn exists the flag stays false, so moves do not cancel the hint
            // here. Elsewhere the first move only sets the flag and the second cancels.
            if (FirstMouseMoveSeen)
                Application->CancelHint();
            else if (!SetWindowRgn)
                FirstMouseMoveSeen = true;
            break;
        case WM_PAINT:
            // ActiveBalloonProps is null once the component is gone. The balloon's own repaints
            // are left out, or it would cancel itself by being drawn.
            if (msg->hwnd != BalloonHintHandle && ActiveBalloonProps &&
                InBehaviors(ActiveBalloonProps->Behavior, bbHideOnPaint)) {
                TRect update;
                // The update rectangle is in client coordinates and the balloon's in screen
                // coordinates, so both corners are converted first. With the client area at (100,
                // 100), an update of (0, 0, 50, 20) becomes (100, 100, 150, 120).
                GetUpdateRect(msg->hwnd, &update, false);
                TPoint topLeft = Point(update.Left, update.Top), bottomRight = Point(update.Right, update.Bottom);
                ClientToScreen(msg->hwnd, topLeft);
                ClientToScreen(msg->hwnd, bottomRight);
                const TRect onScreen = Rect(topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y);
                TRect balloon, overlap;
                GetWindowRect(BalloonHintHandle, balloon);
                if (IntersectRect(overlap, onScreen, balloon))
                    Application->CancelHint();
            }
            break;
        default:
            break;
        }
    }
    return CallNextHookEx(BalloonHookHandle, code, wParam, lParam);
}
