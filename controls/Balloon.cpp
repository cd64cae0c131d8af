/*
 * Holds the state the balloon hints share, builds the settings used by default and manages the
 * checker bitmap. InitializeBalloon rebuilds the checker on each call but registers its release
 * once.
 */
#include "Balloon.h"

#include "Modules.h"

PBalloonProps ActiveBalloonProps = nullptr;
HHOOK BalloonHookHandle = 0;
HWND BalloonHintHandle = nullptr;
bool FirstMouseMoveSeen = false;
TBitmap* ShadeBitmap = nullptr;

const TBalloonProps& DefaultBalloonProps()
{
    static const TBalloonProps props = [] {
        TBalloonProps p;
        p.Position = bpAboveRight;
        p.ShadowDepth = 8;
        p.ShadowStyle = ssShaded;
        p.Shape = bsRoundRect;
        // A quarter of the screen width: 640 / 4 gives the 160 below, so change both together.
        p.MaxWidth = -4;
        p.MaxWidthPixels = 160;
        p.Color = 0x80FFFF;
        p.Style = hsDefault;
        p.Behavior = BehaviorSet({bbNoShowMouseDown, bbHideOnPaint});
        return p;
    }();
    return props;
}

void CreateShadeBitmap()
{
    // Frees the previous checker, so a pointer kept from before a second call is no longer valid.
    delete ShadeBitmap;
    ShadeBitmap = new TBitmap;
    ShadeBitmap->SetWidth(8);
    ShadeBitmap->SetHeight(8);
    TCanvas& c = ShadeBitmap->Canvas();
    c.FillRect(Rect(0, 0, 8, 8));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            if ((x + y) % 2 == 0)
                c.SetPixels(x, y, clBlack);
}

void FreeShadeBitmap()
{
    delete ShadeBitmap;
    ShadeBitmap = nullptr;
}

void InitializeBalloon()
{
    CreateShadeBitmap();
    static bool exitRegistered = false;
    if (!exitRegistered) {
        exitRegistered = true;
        AddExitProc(&FreeShadeBitmap);
    }
}
