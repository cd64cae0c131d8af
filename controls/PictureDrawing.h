#pragma once
// Small drawing steps of the pictures both programs draw in code (glyphs,
// icons, face pictures): a filled box, a one-colour line, and the frame of
// a program's icon.
#include "Canvas.h"

#include <functional>

class TIcon;

// Fills (l, t, r, b), right and bottom exclusive, with the colour.
void FillBox(TCanvas& canvas, int l, int t, int r, int b, TColor color);
// A solid one-pixel line; as LineTo, the end point is not painted.
void DrawLine(TCanvas& canvas, int x1, int y1, int x2, int y2, TColor color);

// Not one of the icons' colours: what a picture leaves in it stays see-through.
constexpr TColor IconClear = clFuchsia;
// A 32 x 32 icon: paint draws its picture over a ground of IconClear.
void DrawIcon(TIcon& icon, const std::function<void(TCanvas& canvas)>& paint);
