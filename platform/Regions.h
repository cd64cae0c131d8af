#pragma once
// Regions over QRegion, with the old pixel rules, painting them on a canvas,
// and giving a window a region (its mask).
// - CreateRectRgn covers (left, top) up to right and bottom, both exclusive.
// - CreateRoundRectRgn covers one pixel less at the right and at the bottom,
//   its corners cut along the ellipses of the given size.
// - CreatePolygonRgn holds the pixels whose position lies inside the polygon,
//   those on a left or top edge included, on a right or bottom edge left out.
#include "Types.h"

class QWidget;
class QRegion;
class TCanvas;
class TBrush;

using HWND = QWidget*;
struct TRegionObject;
using HRGN = TRegionObject*;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

// Polygon fill modes.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const TRect& r);
HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode);
// Combines a and b into dest; returns 0 on a nil region, else 1.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
void DeleteObject(HRGN region);
const QRegion& RegionOf(HRGN region);
bool PtInRegion(HRGN region, int x, int y);

// Fills the region with the canvas's brush colour.
bool PaintRgn(TCanvas& canvas, HRGN region);
// Paints the region's border inside it, width pixels wide at the sides and
// height pixels high at the top and bottom, in the brush's colour.
bool FrameRgn(TCanvas& canvas, HRGN region, const TBrush& brush, int width, int height);

// The window takes the region over (0 removes its region); what lies
// outside the region is no longer part of the window.
int WidgetSetWindowRgn(HWND window, HRGN region, bool redraw);
