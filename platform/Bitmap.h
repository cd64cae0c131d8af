#pragma once
// TGraphic and TBitmap: a picture with a change event; the bitmap keeps its
// pixels in a 32-bit RGB image and draws on them through its own canvas.
#include "Canvas.h"
#include "Exception.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

// Raised when a picture file cannot be read.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class TGraphic {
public:
    virtual ~TGraphic() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() == 0 || Height() == 0; }

    // Fired after the picture's size or content was replaced.
    std::function<void(TGraphic* Sender)> OnChange;

protected:
    void Changed()
    {
        if (OnChange)
            OnChange(this);
    }
};

class TBitmap : public TGraphic {
public:
    TBitmap();
    ~TBitmap() override;
    TBitmap(const TBitmap&) = delete;
    TBitmap& operator=(const TBitmap&) = delete;

    // A bitmap keeps each side it is given, also while the other is still 0
    // and it has no pixels.
    int Width() const override { return FImage.isNull() ? FWidth : FImage.width(); }
    int Height() const override { return FImage.isNull() ? FHeight : FImage.height(); }
    // Throws EOutOfResources when the pixels cannot be had; the content is
    // then unchanged. New pixels are white.
    void SetWidth(int value) { SetSize(value, Height()); }
    void SetHeight(int value) { SetSize(Width(), value); }
    void SetSize(int width, int height);

    TCanvas& Canvas();

    // Copies the picture of another bitmap (nullptr empties this one).
    void Assign(const TBitmap* source);
    // Reads a BMP file; throws EInvalidGraphic with the reason, leaving the
    // picture unchanged.
    void LoadFromFile(const std::string& fileName);
    void LoadFromBytes(std::span<const std::uint8_t> data);

    // The current pixels (drawing in progress on the canvas is finished first).
    const QImage& Image();
    bool SaveToPng(const std::string& fileName);

private:
    class TBitmapCanvas;
    void EndPainting();
    void Replace(QImage image);

    QImage FImage;
    int FWidth = 0;  // the sides of a bitmap without pixels
    int FHeight = 0;
    std::unique_ptr<TBitmapCanvas> FCanvas;
};

// Largest bitmap, in pixels, that the layer allocates; beyond it the drawing
// resources count as exhausted (EOutOfResources) and BMP files are refused.
std::uint64_t BitmapPixelLimit();
void SetBitmapPixelLimit(std::uint64_t pixels);
