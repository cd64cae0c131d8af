/*
 * Measures, shapes and paints the balloon, and ends a showing when its window hides or is
 * destroyed. CalcBounds sets the window's size from the text; CalcDrawMetrics later splits that
 * size into text area, body and tail for the side in FBalloonPosition. Both the window region and
 * the painting take their outline from CreateBalloonRegion with those metrics, so the clipped edge
 * and the drawn edge agree. Paint composes everything in bitmaps and copies the result to the
 * window once.
 */
#include "BalloonWindow.h"

#include "RasterOps.h"
#include "Regions.h"
#include "Screen.h"
#include "WindowApi.h"

TBalloonWindow::~TBalloonWindow()
{
    // The hook and the handle never outlive the window.
    if (BalloonHintHandle == this)
        EndShowing();
}

void TBalloonWindow::CreateParams(TCreateParams& Params)
{
    THintWindow::CreateParams(Params);
    // Assigned rather than combined, so the style bits the base chose are dropped.
    Params.Style = WS_POPUP | WS_DISABLED;
}

void TBalloonWindow::CMTextChanged(TMessage& Message)
{
    THintWindow::CMTextChanged(Message);
    CalcBounds();
}

void TBalloonWindow::WMEraseBkgnd(TWMEraseBkgnd& Message)
{
    // A result of 1 tells Windows that the background is done, which keeps the screen contents in
    // place for Paint to copy.
    Message.Result = 1;
}

void TBalloonWindow::EndShowing()
{
    BalloonHintHandle = nullptr;
    // The handle is set to 0 after unhooking, so a second call, such as hiding and then
    // destroying, does not unhook twice.
    if (BalloonHookHandle != 0) {
        UnhookWindowsHookEx(BalloonHookHandle);
        BalloonHookHandle = 0;
    }
}

void TBalloonWindow::WMShowWindow(TWMShowWindow& Message)
{
    THintWindow::WMShowWindow(Message);
    if (!Message.Show)
        EndShowing();
}

void TBalloonWindow::WMNCPaint(TMessage&) {}

void TBalloonWindow::WMNCHitTest(TMessage& Message)
{
    THintWindow::WMNCHitTest(Message);
}

void TBalloonWindow::CalcBounds()
{
    const TBalloonProps& props = Props();
    TPoint p;
    GetCursorPos(p);
    // The width is the limit for wrapping and the height starts at 0; DT_CALCRECT draws nothing
    // and puts the measured size into r.
    TRect r = Rect(0, 0, BalloonTextWidth(props.ShadowDepth, props.MaxWidthPixels, p.X, Screen->Width()), 0);
    DrawText(Canvas(), Caption(), static_cast<int>(Caption().size()), r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    const TSize size = BalloonSize(r, props.ShadowDepth);
    // Only the size changes here; ActivateHint moves the window afterwards.
    SetBounds(Left(), Top(), size.cx, size.cy);
}

void TBalloonWindow::AdjustPositionToPoint(TRect& r, TPoint p) const
{
    AdjustRectToPoint(FBalloonPosition, r, p);
}

void TBalloonWindow::CalcDrawMetrics(TRect& text, TRect& body, TPoint tail[3]) const
{
    const TBalloonMetrics m = BalloonDrawMetrics(FBalloonPosition, Width(), Height(), Props().ShadowDepth);
    text = m.Text;
    body = m.Body;
    for (int i = 0; i < 3; ++i)
        tail[i] = m.Tail[i];
}

HRGN TBalloonWindow::CreateBalloonRegion(const TRect& body, const TPoint tail[3], int offset) const
{
    // Copies are shifted, so the caller can use the same body and tail again for another offset.
    TRect b = body;
    TPoint t[3] = {tail[0], tail[1], tail[2]};
    if (offset > 0) {
        OffsetRect(b, offset, offset);
        // The tail moves with the body: at offset 8 a point (10, 40) becomes (18, 48).
        for (TPoint& p : t) {
            p.X += offset;
            p.Y += offset;
        }
    }
    HRGN bodyRegion = Props().Shape == bsRoundRect
                          ? CreateRoundRectRgn(b.Left, b.Top, b.Right, b.Bottom, BalloonCornerSize, BalloonCornerSize)
                          : CreateRectRgnIndirect(b);
    HRGN tailRegion = CreatePolygonRgn(t, 3, ALTERNATE);
    HRGN result = CreateRectRgn(0, 0, 1, 1);
    CombineRgn(result, tailRegion, bodyRegion, RGN_OR);
    // CombineRgn copies the shapes into the result, so both sources must be deleted here.
    DeleteObject(bodyRegion);
    DeleteObject(tailRegion);
    return result;
}

void TBalloonWindow::DrawBalloon(TCanvas& canvas, const TRect& body, const TPoint tail[3], int offset, TColor fill,
                                 TColor frame) const
{
    HRGN region = CreateBalloonRegion(body, tail, offset);
    canvas.Brush().SetColor(fill);
    canvas.Brush().SetStyle(bsSolid);
    PaintRgn(canvas, region);
    canvas.Brush().SetColor(frame);
    // Framed after the filling, since the one-pixel frame lies inside the region and would be
    // painted over.
    FrameRgn(canvas, region, canvas.Brush(), 1, 1);
    DeleteObject(region);
}

void TBalloonWindow::InitBitmap(std::unique_ptr<TBitmap>& bitmap) const
{
    auto b = std::make_unique<TBitmap>();
    b->SetHeight(Height());
    b->SetWidth(Width());
    // Handed over only once its size is set, so an exception leaves the caller's pointer as it
    // was.
    bitmap = std::move(b);
}

void TBalloonWindow::Paint()
{
    TRect text, body;
    TPoint tail[3];
    CalcDrawMetrics(text, body, tail);
    // Freed however Paint ends.
    std::unique_ptr<TBitmap> snapshot, shaded, mask;
    InitBitmap(snapshot);
    InitBitmap(shaded);
    InitBitmap(mask);
    const int w = Width(), h = Height();
    const TRect r = Rect(0, 0, w, h);
    TCanvas& picture = snapshot->Canvas();
    // Copies what the window shows now, as the ground for shadow and balloon.
    picture.CopyRect(r, Canvas(), r);
    const int sd = Props().ShadowDepth;
    if (sd > 0) {
        if (Props().ShadowStyle == ssShaded) {
            TCanvas& dark = shaded->Canvas();
            dark.Draw(0, 0, *snapshot);
            dark.Brush().SetBitmap(ShadeBitmap);
            // ANDs the pattern into the copy: black pattern pixels turn the picture black, white
            // ones leave it alone.
            PatBlt(dark, 0, 0, w, h, PATAND);
            dark.Brush().SetBitmap(nullptr);
            TCanvas& m = mask->Canvas();
            m.Brush().SetColor(clWhite);
            m.Brush().SetStyle(bsSolid);
            m.FillRect(r);
            // Balloon and shadow go into the mask in black, both shapes on a white ground.
            DrawBalloon(m, body, tail, 0, clBlack, clBlack);
            DrawBalloon(m, body, tail, sd, clBlack, clBlack);
            // White outside the balloon and its shadow, the checker inside.
            BitBlt(dark, 0, 0, w, h, m, 0, 0, SRCPAINT);
            // Outside the shapes dark is white, and ANDing with white keeps the picture; inside,
            // the darkened copy comes through.
            BitBlt(picture, 0, 0, w, h, dark, 0, 0, SRCAND);
        } else {
            DrawBalloon(picture, body, tail, sd, clBlack, clBlack);
        }
    }
    // Drawn after the shadow, so it covers the part of the shadow that lies beneath it.
    DrawBalloon(picture, body, tail, 0, FBackColor, FBorderColor);
    // The bitmap's canvas has its own font. Without this copy the text could wrap differently from
    // what CalcBounds measured.
    picture.SetFont(Canvas().Font());
    picture.Brush().SetStyle(bsClear);
    DrawText(picture, Caption(), static_cast<int>(Caption().size()), text, DT_WORDBREAK | DT_NOPREFIX);
    Canvas().Draw(0, 0, *snapshot);
}
