#pragma once
// TBalloonHintWindow: the balloon as the application's hint window. Each
// activation picks font and colours by the hint style, sizes the balloon,
// places it at the pointer (turned round at the screen's edges), shows it
// above all windows without taking the focus, and then either clips the
// window to the balloon and its shadow (bbUseRegions) or installs a message
// hook that cancels the hint on presses, moves and repaints under it.
#include "BalloonWindow.h"

class TBalloonHintWindow : public TBalloonWindow {
public:
    // Takes the live component's settings (ActiveBalloonProps), once.
    explicit TBalloonHintWindow(TComponent* AOwner);

    // The rectangle the class library computed is not used.
    void ActivateHint(const TRect& rect, const std::string& hint) override;

    const TBalloonProps* Settings() const { return FProps; }
};

// The high bit of GetKeyState for the key.
bool IsKeyDown(int virtualKey);
// The left, else the right, else the middle button is down.
bool IsMouseButtonDown();

// The hook of a showing without a window region: cancels the hint on a button
// press, on the second mouse move where the system lacks SetWindowRgn, and
// with bbHideOnPaint on a repaint of another window under the balloon; then
// passes the message on.
LRESULT BalloonMessageHook(int code, WPARAM wParam, LPARAM lParam);
