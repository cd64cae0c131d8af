/*
 * Computes balloon sizes and positions with plain arithmetic, touching no window. A caption is
 * wrapped at BalloonTextWidth, its measured rectangle goes through BalloonSize, and the resulting
 * size feeds both PlaceBalloon and BalloonDrawMetrics. The margins in these functions depend on
 * one another and must change together.
 */
#include "BalloonGeometry.h"

#include <algorithm>

int BalloonTextWidth(int shadowDepth, int maxWidthPixels, int pointerX, int screenWidth)
{
    const int d = shadowDepth + 33;
    const int room = std::max(pointerX, screenWidth - pointerX);
    return std::min(maxWidthPixels, room) - d;
}

TSize BalloonSize(const TRect& measured, int shadowDepth)
{
    // The 33 is the 15 beside the body plus 9 of padding on both sides. A 100 x 13 caption with
    // shadow 8 gives a 141 x 59 window, a 118 x 32 body and a 100 x 14 text rectangle.
    int width = measured.Right + shadowDepth + 33;
    if (width < BalloonMinWidth)
        width = BalloonMinWidth;
    return {width, measured.Bottom + shadowDepth + 38};
}

TBalloonMetrics BalloonDrawMetrics(TBalloonPosition position, int w, int h, int sd)
{
    TBalloonMetrics m;
    // Laid out at the top left first; the cases shift it by 15 or 19 to leave the tail's side
    // free.
    m.Body = Rect(0, 0, w - sd - 15, h - sd - 19);
    switch (position) {
    case bpAboveLeft:
        m.Tail[0] = Point(w - sd, h - sd);
        m.Tail[1] = Point(w - sd - 21, h - sd - 20);
        m.Tail[2] = Point(w - sd - 41, h - sd - 20);
        break;
    case bpAboveRight:
        OffsetRect(m.Body, 15, 0);
        m.Tail[0] = Point(0, h - sd);
        m.Tail[1] = Point(21, h - sd - 20);
        m.Tail[2] = Point(41, h - sd - 20);
        break;
    case bpBelowLeft:
        OffsetRect(m.Body, 0, 19);
        m.Tail[0] = Point(w - sd, 0);
        m.Tail[1] = Point(w - sd - 21, 19);
        m.Tail[2] = Point(w - sd - 41, 19);
        break;
    case bpBelowRight:
    default:
        OffsetRect(m.Body, 15, 19);
        m.Tail[0] = Point(0, 0);
        m.Tail[1] = Point(21, 19);
        m.Tail[2] = Point(41, 19);
        break;
    }
    m.Text = m.Body;
    InflateRect(m.Text, -9, -9);
    return m;
}

void AdjustRectToPoint(TBalloonPosition position, TRect& r, TPoint p)
{
    switch (position) {
    case bpAboveLeft:
        OffsetRect(r, p.X - r.Right, p.Y - r.Bottom);
        break;
    case bpAboveRight:
        OffsetRect(r, p.X, p.Y - r.Bottom);
        break;
    case bpBelowLeft:
        OffsetRect(r, p.X - r.Right, p.Y);
        break;
    case bpBelowRight:
    default:
        OffsetRect(r, p.X + 1, p.Y + 1);
        break;
    }
}

void SplitBalloonPosition(TBalloonPosition position, std::uint8_t& vertical, std::uint8_t& horizontal)
{
    vertical = static_cast<std::uint8_t>(position >> 1);
    horizontal = static_cast<std::uint8_t>(position % 2);
}

TBalloonPosition JoinBalloonPosition(std::uint8_t vertical, std::uint8_t horizontal)
{
    return static_cast<TBalloonPosition>(vertical * 2 + horizontal);
}

TBalloonPlacement PlaceBalloon(TBalloonPosition wanted, int w, int h, TPoint p, int screenWidth, int screenHeight)
{
    TRect r = Rect(0, 0, w, h);
    AdjustRectToPoint(wanted, r, p);
    std::uint8_t vertical, horizontal;
    SplitBalloonPosition(wanted, vertical, horizontal);
    // The later tests win: a balloon too tall both ways goes below, one too wide goes right. With
    // a 141 x 59 balloon wanted above right of (600, 30) on 640 x 480, Top is -29 and the right
    // edge 741, so it turns to below left at (459, 30).
    if (r.Top + h > screenHeight)
        vertical = 0;
    if (r.Top < 0)
        vertical = 1;
    if (r.Left + w > screenWidth)
        horizontal = 0;
    if (r.Left < 0)
        horizontal = 1;
    const TBalloonPosition position = JoinBalloonPosition(vertical, horizontal);
    if (position != wanted) {
        // AdjustRectToPoint shifts by the pointer's coordinates, so the rectangle must start from
        // the origin again.
        r = Rect(0, 0, w, h);
        AdjustRectToPoint(position, r, p);
    }
    return {position, r};
}
