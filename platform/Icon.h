#pragma once
// TIcon: a small picture with a see-through part, shown as the icon of the
// application and of its windows. It is made from a bitmap whose pixels of
// one colour are the see-through part, as an icon's mask leaves them.
#include "Bitmap.h"

#include <QImage>

#include <string>

class TIcon : public TGraphic {
public:
    int Width() const override { return FImage.width(); }
    int Height() const override { return FImage.height(); }

    // The picture's pixels; those of transparentColor become see-through.
    void Assign(TBitmap& picture, TColor transparentColor);
    // Copies another icon (nullptr empties this one).
    void Assign(const TIcon* source);

    // Whether the pixel at (x, y) is drawn (false outside the icon).
    bool Opaque(int x, int y) const;
    // ARGB pixels, the see-through ones with alpha 0.
    const QImage& Image() const { return FImage; }
    bool SaveToPng(const std::string& fileName) const;

private:
    void Replace(QImage image);

    QImage FImage;
};
