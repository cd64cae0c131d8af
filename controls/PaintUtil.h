#pragma once
// What the controls' painting and the hints share: colour scaling, bitmap
// tiling, the hint style, the system tool-tip font and colours, the default
// hint font, and two system functions bound by name at start-up.
#include "Bitmap.h"
#include "Canvas.h"
#include "Graphics.h"
#include "Registry.h"
#include "Regions.h"

#include <cstdint>

enum THintStyle : std::uint8_t { hsDefault = 0, hsCustom = 1, hsSystem = 2 };

using TRegQueryValueExProc = LONG (*)(HKEY key, const char* valueName, void* reserved, std::uint32_t* type,
                                      std::uint8_t* data, std::uint32_t* size);
using TSetWindowRgnProc = int (*)(HWND window, HRGN region, bool redraw);

// nil where the system lacks them; fixed at start-up.
extern TRegQueryValueExProc RegQueryValueEx;
extern TSetWindowRgnProc SetWindowRgn;
// "MS Sans Serif", 8 points; lives from start-up to program exit.
extern TFont* DefaultHintFont;

// A + ((B - A) * P) div 100 in 16-bit arithmetic, the division truncating toward zero.
std::int16_t ScaleNum(std::int16_t a, std::int16_t b, std::int16_t percent);
// Moves each channel of $00BBGGRR the percentage toward 255 (positive) or 0 (negative).
TColor ScaleRGB(TColor rgb, std::int16_t percent);
// ScaleRGB of the colour's RGB value: always a plain colour.
TColor ScaleColor(TColor color, std::int16_t percent);

// Covers r with unscaled copies of the bitmap from r's top-left corner; the
// last row and column are cut at r's edges.
void TileBitmap(TCanvas& canvas, TBitmap& bitmap, TRect r);

// The system tool-tip font (a handle for the caller, 0 when the registry has
// none) and colours.
void SetSystemToolTipProps(HFONT& font, std::int16_t pixelsPerInch, TColor& backColor, TColor& textColor);

// The unit's start-up: binds the two system functions, creates the default
// hint font and registers its release at program exit.
void BindOptionalApis();
void CreateDefaultHintFont();
void FreeDefaultHintFont();
