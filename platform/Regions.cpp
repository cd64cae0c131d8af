#include "Regions.h"

#include <QRegion>
#include <QWidget>

struct TRegionObject {
    QRegion Region;
};

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    return new TRegionObject{QRegion(left, top, right - left, bottom - top)};
}

int CombineRgn(HRGN dest, HRGN a, HRGN b, int mode)
{
    if (!dest || !a || (mode != RGN_COPY && !b))
        return 0;
    switch (mode) {
    case RGN_AND:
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

const QRegion& RegionOf(HRGN region)
{
    static const QRegion empty;
    return region ? region->Region : empty;
}

int WidgetSetWindowRgn(HWND window, HRGN region, bool redraw)
{
    if (!window) {
        delete region;
        return 0;
    }
    if (region)
        window->setMask(region->Region);
    else
        window->clearMask();
    delete region;
    if (redraw)
        window->update();
    return 1;
}
