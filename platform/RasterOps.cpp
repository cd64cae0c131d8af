/*
 * Turns raster operation codes into QPainter composition modes and draws with them. BitBlt takes
 * its pixels from another canvas's image, PatBlt from the destination's own brush; both use
 * CompositionOf and refuse the codes meant for the other. Painter settings change only between
 * save and restore, so the caller's settings survive.
 */
#include "RasterOps.h"

#include "Bitmap.h"
#include "Canvas.h"

#include <QImage>
#include <QPainter>

namespace {

// Leaves mode unset when it returns false, so test the result before reading it.
bool CompositionOf(std::uint32_t rop, QPainter::CompositionMode& mode)
{
    switch (rop) {
    case SRCCOPY:
    case PATCOPY:
        mode = QPainter::CompositionMode_Source;
        return true;
    case SRCPAINT:
        mode = QPainter::RasterOp_SourceOrDestination;
        return true;
    case SRCAND:
    case PATAND:
        mode = QPainter::RasterOp_SourceAndDestination;
        return true;
    case SRCINVERT:
    case PATINVERT:
        mode = QPainter::RasterOp_SourceXorDestination;
        return true;
    default:
        return false;
    }
}

} // namespace

bool BitBlt(TCanvas& dest, int x, int y, int width, int height, TCanvas& source, int sx, int sy, std::uint32_t rop)
{
    QPainter::CompositionMode mode;
    // CompositionOf accepts pattern codes too, but those have no source image and belong to
    // PatBlt.
    if (!CompositionOf(rop, mode) || rop == PATCOPY || rop == PATAND || rop == PATINVERT)
        return false;
    const QImage* image = source.SourceImage();
    if (!image)
        return false;
    // A copy when both canvases draw on the same pixels.
    const QImage part = image->copy(sx, sy, width, height);
    QPainter* p = dest.Painter();
    if (!p)
        return false;
    p->save();
    p->setCompositionMode(mode);
    p->drawImage(QPoint(x, y), part);
    p->restore();
    return true;
}

bool PatBlt(TCanvas& dest, int x, int y, int width, int height, std::uint32_t rop)
{
    QPainter* p = dest.Painter();
    if (!p)
        return false;
    const QRect area(x, y, width, height);
    if (rop == BLACKNESS || rop == WHITENESS) {
        p->save();
        p->setCompositionMode(QPainter::CompositionMode_Source);
        p->fillRect(area, rop == BLACKNESS ? Qt::black : Qt::white);
        p->restore();
        return true;
    }
    if (rop == DSTINVERT) {
        p->save();
        // XOR with white flips every colour bit: a channel of 0x30 becomes 0xCF.
        p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p->fillRect(area, Qt::white);
        p->restore();
        return true;
    }
    QPainter::CompositionMode mode;
    if (!CompositionOf(rop, mode) || rop == SRCCOPY || rop == SRCPAINT || rop == SRCAND || rop == SRCINVERT)
        return false;
    QBrush brush(ToQColor(ColorToRGB(dest.Brush().Color())));
    if (TBitmap* pattern = dest.Brush().Bitmap(); pattern && !pattern->Empty())
        brush = QBrush(pattern->Image());
    brush.setTransform(QTransform());
    p->save();
    // Anchors the pattern to the canvas, not to the filled area, so neighbouring fills join. With
    // a pattern 8 pixels wide, a fill from x = 10 starts at pattern column 2.
    p->setBrushOrigin(0, 0);
    p->setCompositionMode(mode);
    p->fillRect(area, brush);
    p->restore();
    return true;
}
