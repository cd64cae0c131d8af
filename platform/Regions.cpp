/*
 * Builds pixel regions on the heap, combines and tests them, paints them, or makes them a window's
 * mask. The Create functions return a handle the caller owns; it ends either in DeleteObject or in
 * WidgetSetWindowRgn, which deletes it, and never in both. Rounded and polygon shapes are put
 * together from rows one pixel high. PaintRgn and FrameRgn both draw through FillRegion.
 */
#include "Regions.h"

#include "Canvas.h"
#include "Graphics.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

struct TRegionObject {
    QRegion Region;
};

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // QRegion wants a size, not a far corner: left 10 and right 15 give five columns, 10 to 14.
    return new TRegionObject{QRegion(left, top, right - left, bottom - top)};
}

HRGN CreateRectRgnIndirect(const TRect& r)
{
    return CreateRectRgn(r.Left, r.Top, r.Right, r.Bottom);
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    if (left > right)
        std::swap(left, right);
    if (top > bottom)
        std::swap(top, bottom);
    // The old rule: the region stops one pixel short at the right and bottom.
    --right;
    --bottom;
    // A corner ellipse cannot be larger than the shape itself. Below 2 pixels either way there is
    // nothing to cut, and the plain rectangle is returned.
    const int ew = std::min(right - left, std::abs(ellipseWidth));
    const int eh = std::min(bottom - top, std::abs(ellipseHeight));
    if (ew < 2 || eh < 2)
        return CreateRectRgn(left, top, right, bottom);
    auto* region = new TRegionObject;
    const double a = ew / 2.0, b = eh / 2.0;
    const int height = bottom - top;
    // Each row of the upper corners is cut where the corner ellipse passes
    // the pixel centres; the lower rows mirror the upper ones.
    auto inset = [&](int row) {
        // For an ellipse of 8 by 8, a and b are 4. Row 0 has dy 3.5 and a half width of about
        // 1.94, so 4 - 1.94 - 0.5 rounds up to a cut of 2; rows 1 to 3 are cut by 1, 0 and 0.
        const double dy = b - (row + 0.5);
        if (dy <= 0)
            return 0;
        const double halfWidth = a * std::sqrt(std::max(0.0, 1.0 - (dy / b) * (dy / b)));
        return std::max(0, static_cast<int>(std::ceil(a - halfWidth - 0.5)));
    };
    for (int row = 0; row < height; ++row) {
        const int fromTop = std::min(row, height - 1 - row);
        const int cut = fromTop < eh / 2 ? inset(fromTop) : 0;
        const int l = left + cut, r = right - cut;
        if (r > l)
            region->Region += QRect(l, top + row, r - l, 1);
    }
    return region;
}

HRGN CreatePolygonRgn(const TPoint* points, int count, int fillMode)
{
    auto* region = new TRegionObject;
    // Too few points give an empty region, not null, so the caller still has a handle to delete.
    if (!points || count < 3)
        return region;
    int minY = points[0].Y, maxY = points[0].Y;
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, points[i].Y);
        maxY = std::max(maxY, points[i].Y);
    }
    struct Crossing {
        double x;
        int dir;
    };
    std::vector<Crossing> crossings;
    for (int y = minY; y < maxY; ++y) {
        crossings.clear();
        for (int i = 0; i < count; ++i) {
            const TPoint& p = points[i];
            const TPoint& q = points[(i + 1) % count];
            // A level edge crosses no row; the edges that meet its ends bound the rows.
            if (p.Y == q.Y)
                continue;
            // An edge holds the rows from its upper end, not its lower end.
            const bool down = q.Y > p.Y;
            const TPoint& upper = down ? p : q;
            const TPoint& lower = down ? q : p;
            // Where two edges going the same way meet, the shared corner is counted once. Counting
            // it for both would add a crossing and swap inside and outside for the rest of the
            // row.
            if (y < upper.Y || y >= lower.Y)
                continue;
            // Multiplying as double keeps the fraction: the edge from (0, 0) to (10, 4) crosses
            // row 1 at 2.5, so a span starting there begins at column 3.
            const double x = upper.X + static_cast<double>(lower.X - upper.X) * (y - upper.Y) / (lower.Y - upper.Y);
            crossings.push_back({x, down ? 1 : -1});
        }
        std::sort(crossings.begin(), crossings.end(), [](const Crossing& c, const Crossing& d) { return c.x < d.x; });
        int winding = 0;
        for (size_t i = 0; i + 1 < crossings.size(); ++i) {
            winding += crossings[i].dir;
            // For two overlapping loops drawn in the same direction the winding sum runs 1, 2, 1,
            // 0, so the overlap is filled. The alternate rule takes gaps 0 and 2 and leaves gap 1,
            // the overlap, as a hole.
            const bool inside = fillMode == WINDING ? winding != 0 : (i % 2) == 0;
            if (!inside)
                continue;
            // Pixels from the left crossing on, up to the right one excluded.
            const int from = static_cast<int>(std::ceil(crossings[i].x));
            const int to = static_cast<int>(std::ceil(crossings[i + 1].x));
            if (to > from)
                region->Region += QRect(from, y, to - from, 1);
        }
    }
    return region;
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    if (!dest || !a || (mode != RGN_COPY && !b))
        return 0;
    switch (mode) {
    case RGN_AND:
        // Each operation builds a new QRegion before the assignment, so dest may be the same
        // handle as a or b.
        dest->Region = a->Region.intersected(b->Region);
        break;
    case RGN_OR:
        dest->Region = a->Region.united(b->Region);
        break;
    case RGN_XOR:
        dest->Region = a->Region.xored(b->Region);
        break;
    case RGN_DIFF:
        dest->Region = a->Region.subtracted(b->Region);
        break;
    default:
        dest->Region = a->Region;
        break;
    }
    return 1;
}

void DeleteObject(HRGN region)
{
    delete region;
}

// The reference points into the handle's object and is valid only until that is deleted. A null
// handle gives one shared empty region.
const QRegion& RegionOf(HRGN region)
{
    static const QRegion empty;
    return region ? region->Region : empty;
}

bool PtInRegion(HRGN region, int x, int y)
{
    return region && region->Region.contains(QPoint(x, y));
}

namespace {
void FillRegion(TCanvas& canvas, const QRegion& region, TColor color)
{
    QPainter* p = canvas.Painter();
    if (!p)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (const QRect& r : region)
        p->fillRect(r, ToQColor(ColorToRGB(color)));
    p->restore();
}
} // namespace

bool PaintRgn(TCanvas& canvas, HRGN region)
{
    if (!region)
        return false;
    FillRegion(canvas, region->Region, canvas.Brush().Color());
    return true;
}

bool FrameRgn(TCanvas& canvas, HRGN region, const TBrush& brush, int width, int height)
{
    if (!region || width < 0 || height < 0)
        return false;
    // What stays inside when the region is moved by the border's size in each
    // of the four directions is the interior; the rest is the border.
    const QRegion& r = region->Region;
    // With columns 0 to 9 and width 2, the copies cover 2 to 11 and -2 to 7, so columns 2 to 7 are
    // interior and 0, 1, 8 and 9 are border. A width of 0 leaves no border at the sides.
    QRegion interior = r.intersected(r.translated(width, 0));
    interior = interior.intersected(r.translated(-width, 0));
    interior = interior.intersected(r.translated(0, height));
    interior = interior.intersected(r.translated(0, -height));
    FillRegion(canvas, r.subtracted(interior), brush.Color());
    return true;
}

int WidgetSetWindowRgn(HWND window, HRGN region, bool redraw)
{
    if (!window) {
        // The region is taken over even when there is no window, so the caller must not delete it
        // after a result of 0 either.
        delete region;
        return 0;
    }
    if (region)
        window->setMask(region->Region);
    else
        window->clearMask();
    // The widget keeps its own copy of the mask, so the handle can go now.
    delete region;
    if (redraw)
        window->update();
    return 1;
}
