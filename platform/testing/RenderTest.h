#pragma once
// Helpers of the rendering tests: pixels as RGB values and PNG copies of
// every rendering under $TEST_OUTPUT_DIR for a person to look at.
#include "Graphics.h"

#include <QImage>

#include <set>
#include <string>

class QWidget;

// $00BBGGRR of one pixel, like the canvases give it.
TColor PixelAt(const QImage& image, int x, int y);
// Saves the image as <TEST_OUTPUT_DIR>/<name>.png (nothing when the variable is unset).
void SaveRendering(const QImage& image, const std::string& name);
// Paints the widget into an image of its size.
QImage RenderWidget(QWidget& widget);

// The distinct colours of the image's drawn pixels (see-through ones left out).
std::set<TColor> DrawnColours(const QImage& image);
// Whether the colour is one of the 16 of the classic palette.
bool InClassicPalette(TColor color);
// Contrast of two plain colours by their relative luminance: 1 (none) to 21
// (black on white); text reads well from about 3 up.
double ContrastRatio(TColor a, TColor b);
