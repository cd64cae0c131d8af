/*
 * Renders widgets to images and measures the pixels for tests. RenderWidget makes the image,
 * PixelAt converts a pixel to TColor, and DrawnColours collects those values for checks such as
 * InClassicPalette and ContrastRatio. SaveRendering writes a copy only on request through the
 * environment.
 */
#include "RenderTest.h"

#include <QDir>
#include <QWidget>

#include <algorithm>
#include <cmath>

TColor PixelAt(const QImage& image, int x, int y)
{
    // -1 lies outside the $00BBGGRR range, so it cannot be mistaken for a pixel's colour.
    if (!image.rect().contains(x, y))
        return -1;
    return FromQColor(QColor(image.pixel(x, y)));
}

void SaveRendering(const QImage& image, const std::string& name)
{
    const QByteArray dir = qgetenv("TEST_OUTPUT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromStdString(name) + ".png"), "PNG");
}

QImage RenderWidget(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    // Spots that nothing paints stay magenta; this format has no transparency, so DrawnColours
    // counts them.
    image.fill(Qt::magenta);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

std::set<TColor> DrawnColours(const QImage& image)
{
    std::set<TColor> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                colours.insert(PixelAt(image, x, y));
    return colours;
}

bool InClassicPalette(TColor color)
{
    static const TColor palette[] = {clBlack, clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, clGray,
                                     clSilver, clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clWhite};
    return std::find(std::begin(palette), std::end(palette), color) != std::end(palette);
}

namespace {
double Luminance(TColor c)
{
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // TColor keeps red in the low byte, hence the unshifted value takes the red weight.
    return 0.2126 * channel(c & 0xFF) + 0.7152 * channel((c >> 8) & 0xFF) + 0.0722 * channel((c >> 16) & 0xFF);
}
} // namespace

double ContrastRatio(TColor a, TColor b)
{
    const double la = Luminance(a), lb = Luminance(b);
    // White on black gives (1 + 0.05) / (0 + 0.05) = 21; max and min make the argument order
    // irrelevant.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
