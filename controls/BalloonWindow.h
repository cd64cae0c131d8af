#pragma once
// TBalloonWindow: a hint window that measures, shapes and paints the hint as
// a speech balloon: a body, a tail whose tip points at the pointer, a shadow
// down and to the right, and the text inside the body, drawn over the screen
// beneath the window.
#include "Balloon.h"
#include "Hints.h"

#include <memory>

class TBalloonWindow : public THintWindow {
public:
    using THintWindow::THintWindow;
    ~TBalloonWindow() override;

    // The base sizes the window to the caption; the balloon then sizes itself.
    void CMTextChanged(TMessage& Message) override;
    // Erases nothing: the window keeps what lay on the screen under it.
    void WMEraseBkgnd(TWMEraseBkgnd& Message) override;
    // Hiding ends a showing: the hook goes and BalloonHintHandle is cleared.
    void WMShowWindow(TWMShowWindow& Message) override;
    void WMNCPaint(TMessage& Message) override;
    void WMNCHitTest(TMessage& Message) override;

    // Width and height from the caption in the canvas's font, the shadow,
    // MaxWidthPixels and the pointer's position.
    void CalcBounds();
    // Moves r (the client rectangle) to where the window stands for
    // FBalloonPosition and the pointer p.
    void AdjustPositionToPoint(TRect& r, TPoint p) const;
    void CalcDrawMetrics(TRect& text, TRect& body, TPoint tail[3]) const;
    // Body and tail joined, moved by the offset right and down when it is
    // above 0; the caller deletes it or hands it to the window.
    HRGN CreateBalloonRegion(const TRect& body, const TPoint tail[3], int offset) const;
    void DrawBalloon(TCanvas& canvas, const TRect& body, const TPoint tail[3], int offset, TColor fill,
                     TColor frame) const;
    // A bitmap of the window's size.
    void InitBitmap(std::unique_ptr<TBitmap>& bitmap) const;

    TBalloonPosition BalloonPosition() const { return FBalloonPosition; }
    TColor BackColor() const { return FBackColor; }
    TColor BorderColor() const { return FBorderColor; }

protected:
    // A popup without a border that takes no input.
    void CreateParams(TCreateParams& Params) override;
    // Shadow, balloon and text over a snapshot of the screen under the window.
    void Paint() override;
    // The settings in use: FProps, or a fresh component's values without one.
    const TBalloonProps& Props() const { return FProps ? *FProps : DefaultBalloonProps(); }

    PBalloonProps FProps = nullptr;
    TBalloonPosition FBalloonPosition = bpAboveLeft;
    TColor FBackColor = 0;
    TColor FBorderColor = 0;

private:
    void EndShowing();
};
