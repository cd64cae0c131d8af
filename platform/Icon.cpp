/*
 * Keeps the icon as one QImage in which alpha 0 marks the see-through pixels; both Assign forms
 * end in Replace, so Changed follows each new picture.
 */
#include "Icon.h"

#include <QString>

void TIcon::Replace(QImage image)
{
    FImage = std::move(image);
    Changed();
}

void TIcon::Assign(TBitmap& picture, TColor transparentColor)
{
    if (picture.Empty()) {
        Replace(QImage());
        return;
    }
    // ARGB32 gives each pixel an alpha of its own that can be cleared.
    QImage image = picture.Image().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        throw EOutOfResources("Out of system resources");
    // Alpha is masked off on both sides, so only the colour decides: 0xFF00FF00 matches key
    // 0x0000FF00 and becomes 0.
    const QRgb key = ToQColor(ColorToRGB(transparentColor)).rgb() & 0x00FFFFFFu;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == key)
                line[x] = 0;
    }
    Replace(std::move(image));
}

void TIcon::Assign(const TIcon* source)
{
    if (source == this)
        return;
    Replace(source ? source->FImage : QImage());
}

bool TIcon::Opaque(int x, int y) const
{
    return FImage.rect().contains(x, y) && qAlpha(FImage.pixel(x, y)) != 0;
}

bool TIcon::SaveToPng(const std::string& fileName) const
{
    return !FImage.isNull() && FImage.save(QString::fromStdString(fileName), "PNG");
}
