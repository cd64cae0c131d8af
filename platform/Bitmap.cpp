/*
 * Keeps a picture in a QImage that can be painted on, resized, copied, loaded from BMP data and
 * saved as PNG. The canvas opens its QPainter on the image at first use and leaves it open between
 * drawing calls. Code that reads or swaps the image therefore ends that painter first. New content
 * is built in a separate image and handed to Replace, so a failure before that point leaves the
 * old picture in place.
 */
#include "Bitmap.h"

#include "BmpReader.h"

#include <QPainter>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {
// 67,108,864 pixels: 8192 x 8192 just fits, as SetSize refuses only what is above the limit.
std::uint64_t gPixelLimit = 64ull * 1024 * 1024;
}

std::uint64_t BitmapPixelLimit()
{
    return gPixelLimit;
}

void SetBitmapPixelLimit(std::uint64_t pixels)
{
    gPixelLimit = pixels;
}

class TBitmap::TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* owner) : FOwner(owner) {}
    ~TBitmapCanvas() override { End(); }

    QPainter* Painter() override
    {
        if (FOwner->FImage.isNull())
            return nullptr;
        if (!FPainter.isActive() && !FPainter.begin(&FOwner->FImage))
            throw EOutOfResources("Out of system resources");
        return &FPainter;
    }

    const QImage* SourceImage() override
    {
        End();
        return FOwner->FImage.isNull() ? nullptr : &FOwner->FImage;
    }

    void End()
    {
        if (FPainter.isActive())
            FPainter.end();
    }

private:
    TBitmap* FOwner;
    QPainter FPainter;
};

TBitmap::TBitmap() : FCanvas(std::make_unique<TBitmapCanvas>(this)) {}

TBitmap::~TBitmap()
{
    // The canvas ends its painter as it is destroyed, so it must go while FImage still exists.
    FCanvas.reset();
}

TCanvas& TBitmap::Canvas()
{
    return *FCanvas;
}

void TBitmap::EndPainting()
{
    FCanvas->End();
}

void TBitmap::Replace(QImage image)
{
    EndPainting();
    FImage = std::move(image);
    FWidth = FImage.width();
    FHeight = FImage.height();
    Changed();
}

void TBitmap::SetSize(int width, int height)
{
    if (width < 0)
        width = 0;
    if (height < 0)
        height = 0;
    if (width == Width() && height == Height())
        return;
    // A size with one zero side has no pixels but is remembered: on a new bitmap, SetWidth(100)
    // stores 100 x 0, and SetHeight(50) then allocates 100 x 50.
    if (width == 0 || height == 0) {
        EndPainting();
        FImage = QImage();
        FWidth = width;
        FHeight = height;
        Changed();
        return;
    }
    // Widened before multiplying, since 65536 x 65536 would overflow an int.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > gPixelLimit)
        throw EOutOfResources("Out of system resources");
    QImage image(width, height, QImage::Format_RGB32);
    if (image.isNull())
        throw EOutOfResources("Out of system resources");
    image.fill(Qt::white);
    // The old picture keeps its top left corner: growing leaves white at the right and bottom,
    // shrinking crops. The local painter ends with this block, before the image is moved.
    if (!FImage.isNull()) {
        EndPainting();
        QPainter p(&image);
        p.drawImage(0, 0, FImage);
    }
    Replace(std::move(image));
}

void TBitmap::Assign(const TBitmap* source)
{
    if (source == this)
        return;
    if (!source || source->FImage.isNull()) {
        Replace(QImage());
        return;
    }
    // Finishes drawing still open on the source so that the copy includes it; the cast is needed
    // because ending the painter is a non-const call.
    const_cast<TBitmap*>(source)->EndPainting();
    QImage copy = source->FImage.copy();
    if (copy.isNull())
        throw EOutOfResources("Out of system resources");
    Replace(std::move(copy));
}

void TBitmap::LoadFromBytes(std::span<const std::uint8_t> data)
{
    TBmpResult r = DecodeBmp(data, gPixelLimit);
    if (!r.Ok)
        throw EInvalidGraphic(r.Error);
    QImage image(r.Image.Width, r.Image.Height, QImage::Format_RGB32);
    if (image.isNull())
        throw EOutOfResources("Out of system resources");
    for (int y = 0; y < r.Image.Height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Format_RGB32 expects the top byte to be 0xFF. Pixels are stored row by row: at width 10,
        // x 3 of row 2 is index 23.
        for (int x = 0; x < r.Image.Width; ++x)
            line[x] = 0xFF000000u | r.Image.Pixels[static_cast<size_t>(y) * r.Image.Width + x];
    }
    Replace(std::move(image));
}

void TBitmap::LoadFromFile(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        throw EInvalidGraphic("Cannot open file \"" + fileName + "\"");
    // No picture within the pixel limit needs more than 3 bytes a pixel, 3
    // bytes of padding a row, header and palette: a larger file is not read
    // into memory.
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(fileName, ec);
    if (!ec && size > gPixelLimit * 8 + 2048)
        throw EInvalidGraphic("Bitmap file too large");
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw EInvalidGraphic("Cannot read file \"" + fileName + "\"");
    LoadFromBytes(data);
}

const QImage& TBitmap::Image()
{
    EndPainting();
    return FImage;
}

bool TBitmap::SaveToPng(const std::string& fileName)
{
    EndPainting();
    return !FImage.isNull() && FImage.save(QString::fromStdString(fileName), "PNG");
}
