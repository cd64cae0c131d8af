#pragma once
// Block transfers with the old raster operations, between image canvases
// (bitmaps) and onto window canvases. A pattern is the destination canvas's
// brush: its bitmap, repeated from the canvas's origin, or its colour.
#include <cstdint>

class TCanvas;

constexpr std::uint32_t SRCCOPY = 0x00CC0020;
constexpr std::uint32_t SRCPAINT = 0x00EE0086;  // source OR destination
constexpr std::uint32_t SRCAND = 0x008800C6;    // source AND destination
constexpr std::uint32_t SRCINVERT = 0x00660046; // source XOR destination
constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t PATINVERT = 0x005A0049; // pattern XOR destination
constexpr std::uint32_t PATAND = 0x00A000C9;    // pattern AND destination
constexpr std::uint32_t DSTINVERT = 0x00550009;
constexpr std::uint32_t BLACKNESS = 0x00000042;
constexpr std::uint32_t WHITENESS = 0x00FF0062;

// Combines (x, y, width, height) of dest with the source canvas's pixels from
// (sx, sy); the source must be an image canvas. False for an operation the
// layer does not know or when either canvas has nothing to draw on.
bool BitBlt(TCanvas& dest, int x, int y, int width, int height, TCanvas& source, int sx, int sy, std::uint32_t rop);
// Combines (x, y, width, height) of the canvas with its brush's pattern.
bool PatBlt(TCanvas& dest, int x, int y, int width, int height, std::uint32_t rop);
