#pragma once
// Small drawing steps of the pictures both programs draw in code (glyphs,
// icons, face pictures): a filled box and a one-colour line.
#include "Canvas.h"

// Fills (l, t, r, b), right and bottom exclusive, with the colour.
void FillBox(TCanvas& canvas, int l, int t, int r, int b, TColor color);
// A solid one-pixel line; as LineTo, the end point is not painted.
void DrawLine(TCanvas& canvas, int x1, int y1, int x2, int y2, TColor color);
