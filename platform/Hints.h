#pragma once
// The class library's hints: THintWindow, the frameless popup that shows a
// control's hint, and the class the application makes its hint window of
// (HintWindowClass). The application's side (ShowHint, HintColor, the pauses,
// CancelHint) is in Application.h; what decides when a hint shows is here:
// - a control shows its hint when its ShowHint holds (with ParentShowHint,
//   its parent's), the application's ShowHint is on and the hint is not
//   empty; a control without a hint of its own shows its parent's;
// - the hint appears HintPause ms after the pointer came onto the control, at
//   the pointer, and goes after HintHidePause ms, when the pointer moves onto
//   another control or off the windows, on a button or key press, or by
//   CancelHint;
// - only the part before "|" shows; CR LF breaks the lines.
#include "Canvas.h"
#include "Controls.h"
#include "Regions.h"
#include "StdCtrls.h"

#include <QImage>

#include <string>

class QPaintEvent;

// Window styles of the creation parameters.
constexpr unsigned WS_POPUP = 0x80000000u;
constexpr unsigned WS_DISABLED = 0x08000000u;
constexpr unsigned WS_BORDER = 0x00800000u;
// Window class style: the system keeps the pixels under the window.
constexpr unsigned CS_SAVEBITS = 0x0800u;

struct TWMShowWindow {
    unsigned Msg = 0x0018; // WM_SHOWWINDOW
    bool Show = false;
    int Status = 0;
    std::intptr_t Result = 0;
};

// The text before the first "|", or the whole text.
std::string GetShortHint(const std::string& hint);
// The text after the first "|", or the whole text.
std::string GetLongHint(const std::string& hint);
// The control's ShowHint, taken from its parents while ParentShowHint holds.
bool ShowsHint(const TControl& control);
// The control's hint, or its nearest parent's when it has none.
std::string GetHint(const TControl* control);

class THintWindow : public TWinControl {
public:
    explicit THintWindow(TComponent* AOwner);
    ~THintWindow() override;

    // Shows the hint at the rectangle: the caption becomes the hint, the
    // window takes the rectangle and shows above all windows without taking
    // the focus.
    virtual void ActivateHint(const TRect& rect, const std::string& hint);

    // The window's canvas: its font and brush stay between paints.
    TCanvas& Canvas();
    // The window; made with the creation parameters on first use.
    HWND Handle();
    bool HandleAllocated() const { return FHandleAllocated; }

    // The picture of the screen under the window, which its canvas shows
    // until the window paints over it. It is taken from the window system
    // when the window shows, where the system allows it (X11); elsewhere the
    // window is translucent and what it leaves unpainted shows what lies
    // beneath. A picture handed in here is used instead, until an empty one
    // is handed in.
    void SetScreenBeneath(const QImage& picture);
    const QImage& ScreenBeneath() const { return FBeneath; }
    // Whether pixels beneath come from the window system (else translucency).
    static bool ScreenCanBeRead();

    // Sizes the window to the caption: its text width + 6, text height + 4.
    void CMTextChanged(TMessage& Message) override;
    virtual void WMShowWindow(TWMShowWindow& Message);
    virtual void WMNCPaint(TMessage& Message);
    virtual void WMNCHitTest(TMessage& Message);

    void setVisible(bool visible) override;

protected:
    // WS_POPUP | WS_BORDER, class style CS_SAVEBITS.
    virtual void CreateParams(TCreateParams& Params);
    // The caption on the window's colour, inside a 1-pixel frame when the
    // style has WS_BORDER.
    virtual void Paint();

    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class THintCanvas;
    void PaintOnto(QPainter& painter, const QImage* beneath);

    THintCanvas* FCanvas;
    bool FHandleAllocated = false;
    bool FBorder = false;
    QImage FBeneath;
    bool FBeneathHandedIn = false;
};

// The class the application makes its hint window of: a routine that creates
// a window of that class with the given owner.
using THintWindowClass = THintWindow* (*)(TComponent* AOwner);
template <class T>
THintWindow* HintWindowOf(TComponent* AOwner)
{
    return new T(AOwner);
}
// Initially THintWindow.
extern THintWindowClass HintWindowClass;

// The control under a point of the screen, hint windows left out; nullptr
// when the point is on none of the program's windows.
TControl* FindControlAt(TPoint screenPoint);
