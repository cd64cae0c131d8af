#pragma once
// Helpers of the rendering tests: pixels as RGB values and PNG copies of
// every rendering under $TEST_OUTPUT_DIR for a person to look at.
#include "Graphics.h"

#include <QImage>

#include <string>

class QWidget;

// $00BBGGRR of one pixel, like the canvases give it.
TColor PixelAt(const QImage& image, int x, int y);
// Saves the image as <TEST_OUTPUT_DIR>/<name>.png (nothing when the variable is unset).
void SaveRendering(const QImage& image, const std::string& name);
// Paints the widget into an image of its size.
QImage RenderWidget(QWidget& widget);
