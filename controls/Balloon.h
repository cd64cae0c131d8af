#pragma once
// The balloon hints' shared part: the settings record, the unit's state and
// its start-up (the 8 x 8 checker that shades the shadow).
#include "BalloonGeometry.h"
#include "Bitmap.h"
#include "Graphics.h"
#include "MessageHook.h"
#include "PaintUtil.h"

#include <cstdint>

struct TBalloonProps {
    TColor BorderColor = 0;
    TColor Color = 0;
    TFont* Font = nullptr; // created and freed by the record's owner
    // A width in pixels (at most the screen width), or -n for the screen
    // width divided by n.
    std::int16_t MaxWidth = 0;
    std::int16_t MaxWidthPixels = 0; // MaxWidth in pixels
    TBalloonBehaviors Behavior = 0;
    TBalloonPosition Position = bpAboveLeft;
    TShadowDepth ShadowDepth = 0;
    TBalloonShadowStyle ShadowStyle = ssShaded;
    TBalloonShape Shape = bsRoundRect;
    THintStyle Style = hsDefault;
};
using PBalloonProps = TBalloonProps*;

// The live balloon component's settings; nil while there is none.
extern PBalloonProps ActiveBalloonProps;
// The message hook of a balloon shown without a window region, 0 when none.
extern HHOOK BalloonHookHandle;
// The balloon window that hook watches for.
extern HWND BalloonHintHandle;
extern bool FirstMouseMoveSeen;
// 8 x 8, black where x + y is even.
extern TBitmap* ShadeBitmap;

// What a balloon window without settings uses: the stored form's values,
// with the width of a 640-pixel screen and the hook, not a window region.
const TBalloonProps& DefaultBalloonProps();

void CreateShadeBitmap();
void FreeShadeBitmap();
// The unit's start-up, after PaintUtil's: the checker, freed at program exit.
void InitializeBalloon();
