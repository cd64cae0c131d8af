#pragma once
// Regions over QRegion, and giving a window a region (its mask).
#include "Types.h"

class QWidget;
class QRegion;

using HWND = QWidget*;
struct TRegionObject;
using HRGN = TRegionObject*;

constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

HRGN CreateRectRgn(int left, int top, int right, int bottom);
// Combines a and b into dest; returns 0 on a nil region, else 1.
int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode);
void DeleteObject(HRGN region);
const QRegion& RegionOf(HRGN region);

// The window takes the region over (0 removes its region); what lies
// outside the region is no longer part of the window.
int WidgetSetWindowRgn(HWND window, HRGN region, bool redraw);
