#pragma once
// The window system's functions that the hints call by their old names:
// placing and showing windows, their rectangles on the screen, the pointer
// and the mouse buttons.
#include "Regions.h"
#include "Types.h"

#include <cstdint>

// SetWindowPos: where in the stacking order (HWND_TOPMOST: above all windows).
extern const HWND HWND_TOP;
extern const HWND HWND_TOPMOST;

constexpr unsigned SWP_NOSIZE = 0x0001;
constexpr unsigned SWP_NOMOVE = 0x0002;
constexpr unsigned SWP_NOZORDER = 0x0004;
constexpr unsigned SWP_NOACTIVATE = 0x0010;
constexpr unsigned SWP_SHOWWINDOW = 0x0040;
constexpr unsigned SWP_HIDEWINDOW = 0x0080;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNA = 8;

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;

// Moves, sizes and shows or hides a top-level window by the flags; a window
// shown without SWP_NOACTIVATE takes the focus.
bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, unsigned flags);
// SW_HIDE hides the window; the other commands show it. Returns whether it was visible.
bool ShowWindow(HWND window, int command);
// The window's whole rectangle in screen coordinates.
bool GetWindowRect(HWND window, TRect& rect);
// A point of the window's client area in screen coordinates.
bool ClientToScreen(HWND window, TPoint& point);
// The pointer's position on the screen.
bool GetCursorPos(TPoint& point);
// The state of a key or mouse button: the high bit is set while it is down.
std::int16_t GetKeyState(int virtualKey);
// The overlap of a and b; false (and an empty dest) when they do not overlap.
bool IntersectRect(TRect& dest, const TRect& a, const TRect& b);
