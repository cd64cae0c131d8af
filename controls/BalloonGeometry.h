#pragma once
// The balloon's types and its geometry, apart from any window: the window's
// size for a measured caption, the body, text rectangle and tail in window
// coordinates, and where the window stands at the pointer, turned round at
// the screen's edges.
#include "Types.h"

#include <cstdint>
#include <initializer_list>

enum TBalloonShape : std::uint8_t { bsRoundRect, bsRectangle };
enum TBalloonShadowStyle : std::uint8_t { ssShaded, ssSolid };
// Vertical x 2 + horizontal: vertical 0 above the pointer, 1 below;
// horizontal 0 to its left, 1 to its right.
enum TBalloonPosition : std::uint8_t { bpAboveLeft, bpAboveRight, bpBelowLeft, bpBelowRight };
enum TBalloonBehavior : std::uint8_t { bbNoShowMouseDown, bbUseRegions, bbHideOnPaint };
// A set of TBalloonBehavior: bit n for value n.
using TBalloonBehaviors = std::uint8_t;
// 0..16: the shadow's offset right and down, 0 for none.
using TShadowDepth = std::int8_t;

constexpr TBalloonBehaviors BehaviorSet(std::initializer_list<TBalloonBehavior> values)
{
    TBalloonBehaviors set = 0;
    for (TBalloonBehavior b : values)
        set = static_cast<TBalloonBehaviors>(set | (1u << b));
    return set;
}
constexpr bool InBehaviors(TBalloonBehaviors set, TBalloonBehavior b) { return (set >> b) & 1u; }

// Corners of a bsRoundRect body.
constexpr int BalloonCornerSize = 18;
// No balloon is narrower.
constexpr int BalloonMinWidth = 59;

// The width the caption is wrapped at: the smaller of MaxWidthPixels and the
// room on the wider side of the pointer, less SD + 33 (may be negative).
int BalloonTextWidth(int shadowDepth, int maxWidthPixels, int pointerX, int screenWidth);
// Window size for the caption's measured rectangle (from (0, 0)).
TSize BalloonSize(const TRect& measured, int shadowDepth);

struct TBalloonMetrics {
    TRect Text;
    TRect Body;
    TPoint Tail[3]; // the tip, then the two points on the body
};
// Body, text rectangle and tail of a window of width w and height h.
TBalloonMetrics BalloonDrawMetrics(TBalloonPosition position, int w, int h, int shadowDepth);

// Moves the window's rectangle r (from (0, 0)) to where it stands for the
// position and the pointer p.
void AdjustRectToPoint(TBalloonPosition position, TRect& r, TPoint p);

void SplitBalloonPosition(TBalloonPosition position, std::uint8_t& vertical, std::uint8_t& horizontal);
TBalloonPosition JoinBalloonPosition(std::uint8_t vertical, std::uint8_t horizontal);

struct TBalloonPlacement {
    TBalloonPosition Position; // after the corrections at the screen's edges
    TRect Rect;                // the window on the screen
};
// Where a w x h balloon stands for the wanted position and the pointer: it
// turns below (above) or right (left) when it would leave the screen, and the
// turned place is not tested again.
TBalloonPlacement PlaceBalloon(TBalloonPosition wanted, int w, int h, TPoint p, int screenWidth, int screenHeight);
