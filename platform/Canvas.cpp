/*
 * Draws lines, figures, text and images by deciding itself which whole pixels belong to a figure
 * and filling them as small rectangles, so that the result does not depend on Qt's own
 * rasterising; polygons, glyphs and image copies are the exceptions handed to Qt. A drawing call
 * gets the current painter, puts it into the plain pixel mode and quietly does nothing when there
 * is no painter. Wide centred pens work in two steps: a 1-pixel outline is collected first and the
 * nib is stamped on it after the fill. Text is first split into measured lines by LayoutText,
 * which DrawText then either measures or paints.
 */
#include "Canvas.h"

#include "Bitmap.h"
#include "LineBreaks.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Run at the start of the drawing calls because a painter bound from outside may carry other
// settings. Without smoothing, a stretched image also keeps hard pixel edges.
void Prepare(QPainter* p)
{
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setRenderHint(QPainter::TextAntialiasing, false);
    p->setRenderHint(QPainter::SmoothPixmapTransform, false);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Lets callers give the corners in either order; an empty rectangle stays empty.
TRect Normalized(int left, int top, int right, int bottom)
{
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    return {left, top, right, bottom};
}

// A pen wider than one pixel is a square nib centred on each pixel of the
// 1-pixel figure; an even width puts its extra pixel above and to the left.
int NibOrigin(int width)
{
    // Width 3 gives -1 and covers -1 to 1; width 4 gives -2 and covers -2 to 1.
    return -(width / 2);
}

// Angle in radians from 0 up to a full turn, counter-clockwise as seen on screen. Since y grows
// downwards its difference is negated: a point straight above the centre gives pi / 2.
double AngleOf(double x, double y, double cx, double cy)
{
    double a = std::atan2(-(y - cy), x - cx);
    if (a < 0)
        a += 2 * std::numbers::pi;
    return a;
}

bool InEllipse(double px, double py, double cx, double cy, double rx, double ry)
{
    // Besides avoiding a division by zero, this makes a ring thicker than the figure cover it
    // whole, as no pixel then counts as inner.
    if (rx <= 0 || ry <= 0)
        return false;
    const double dx = (px - cx) / rx;
    const double dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
}

// Fills a row pixel by pixel decisions in runs of one colour (-1: leave).
class RowRuns {
public:
    RowRuns(QPainter* p, int y) : FPainter(p), FY(y) {}
    // The last run of a row is still pending when the loop ends, so it is painted here; the object
    // must go out of scope before anything is drawn over that row.
    ~RowRuns() { Flush(); }
    void Put(int x, TColor c)
    {
        // A gap ends the run just as a new colour does: x of 3, 4 and 6 in one colour become a
        // fill of two pixels and a fill of one.
        if (c != FColor || x != FEnd) {
            Flush();
            FStart = x;
            FColor = c;
        }
        FEnd = x + 1;
    }

private:
    void Flush()
    {
        // A negative colour paints nothing, which is why callers pass theirs through ColorToRGB
        // first.
        if (FColor >= 0 && FEnd > FStart)
            FPainter->fillRect(QRect(FStart, FY, FEnd - FStart, 1), ToQColor(FColor));
        FColor = -1;
    }
    QPainter* FPainter;
    int FY;
    int FStart = 0;
    int FEnd = 0;
    TColor FColor = -1;
};

struct PrefixedText {
    QString Text;
    int Underline = -1; // index in Text
};

// Removes the "&" marks and remembers which character to underline. "Save && &Exit" becomes "Save
// & Exit" with index 7. When several characters are marked the last one wins, since each mark
// overwrites the index.
PrefixedText StripPrefix(const QString& raw, bool prefix)
{
    PrefixedText out;
    for (int i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (prefix && c == u'&') {
            if (i + 1 >= raw.size())
                break; // a lone "&" at the end shows nothing
            if (raw[i + 1] == u'&') {
                out.Text += u'&';
                ++i;
                continue;
            }
            out.Underline = static_cast<int>(out.Text.size());
            continue;
        }
        out.Text += c;
    }
    return out;
}

} // namespace

QPainter* TCanvas::PreparedPainter()
{
    QPainter* p = Painter();
    if (p)
        Prepare(p);
    return p;
}

// Markers are stripped before the text is measured, so they take no width and cannot shift a
// break. Empty text gives no lines but still a line height, so its total height is 0.
TTextLayout LayoutText(const TFont& font, std::string_view text, int width, unsigned format)
{
    TTextLayout layout;
    const QFontMetrics fm(font.ToQFont());
    layout.LineHeight = fm.height();
    if (text.empty())
        return layout;
    // Every form of line break ends a line the same way.
    const std::string raw = format & DT_SINGLELINE ? std::string(text) : NormalizeLineBreaks(text);
    const PrefixedText shown = StripPrefix(QString::fromStdString(raw), (format & DT_NOPREFIX) == 0);

    struct RawLine {
        QString text;
        int underline;
    };
    std::vector<RawLine> lines;
    // The underline index counts from the start of the whole text; the line that contains it gets
    // it relative to its own start, the others get -1.
    auto addLine = [&](int from, int to) {
        RawLine l{shown.Text.mid(from, to - from), -1};
        if (shown.Underline >= from && shown.Underline < to)
            l.underline = shown.Underline - from;
        lines.push_back(l);
    };

    const QString& s = shown.Text;
    if (format & DT_SINGLELINE) {
        addLine(0, static_cast<int>(s.size()));
    } else {
        int paraStart = 0;
        const int n = static_cast<int>(s.size());
        // Runs one step past the end so that the last paragraph is added without a closing line
        // break. Text that ends with a break therefore gets an empty last line.
        for (int i = 0; i <= n; ++i) {
            if (i < n && s[i] != u'\n')
                continue;
            const int paraEnd = i;
            if (!(format & DT_WORDBREAK)) {
                addLine(paraStart, paraEnd);
            } else {
                // Greedy breaking at blanks; a word wider than the line stays whole.
                int lineStart = paraStart;
                // Each pass takes at least one word, so the loop ends. If five characters fit, "aa
                // bb cc" gives "aa bb" and then "cc".
                while (true) {
                    int pos = lineStart;
                    int lastFit = -1; // end of the last word that fits
                    while (pos < paraEnd) {
                        // A word is measured together with the blanks before it, from the start of
                        // the line. A paragraph's leading blanks thus stay in its first line.
                        int wordEnd = pos;
                        while (wordEnd < paraEnd && s[wordEnd] == u' ')
                            ++wordEnd;
                        while (wordEnd < paraEnd && s[wordEnd] != u' ')
                            ++wordEnd;
                        // The first word is accepted whatever its width, because lastFit is still
                        // -1 then; without that test a word that is too wide would never be
                        // placed.
                        if (fm.horizontalAdvance(s.mid(lineStart, wordEnd - lineStart)) > width && lastFit >= 0)
                            break;
                        lastFit = wordEnd;
                        pos = wordEnd;
                    }
                    // Reached only for an empty paragraph, which still has to yield one empty
                    // line.
                    if (lastFit < 0)
                        lastFit = paraEnd;
                    addLine(lineStart, lastFit);
                    // Blanks at the break belong to neither line. If only blanks remain, the
                    // paragraph ends without a further line.
                    int next = lastFit;
                    while (next < paraEnd && s[next] == u' ')
                        ++next;
                    if (next >= paraEnd)
                        break;
                    lineStart = next;
                }
            }
            paraStart = i + 1;
        }
    }

    for (const RawLine& l : lines) {
        TTextLine line;
        line.Text = l.text.toStdString();
        line.Underline = l.underline;
        line.Width = fm.horizontalAdvance(l.text);
        layout.Width = std::max(layout.Width, line.Width);
        layout.Lines.push_back(std::move(line));
    }
    return layout;
}

int DrawText(TCanvas& canvas, std::string_view text, int count, TRect& rect, unsigned format)
{
    // A negative count stops at the first NUL, or takes everything if there is none. A count
    // beyond the text's length leaves the text as it is.
    if (count < 0) {
        const size_t nul = text.find('\0');
        if (nul != std::string_view::npos)
            text = text.substr(0, nul);
    } else if (static_cast<size_t>(count) < text.size()) {
        text = text.substr(0, static_cast<size_t>(count));
    }
    const TTextLayout layout = LayoutText(canvas.Font(), text, rect.Right - rect.Left, format);
    const int height = layout.Height();
    // Answered before the painter is asked for, so measuring also works on a canvas without a
    // device.
    if (format & DT_CALCRECT) {
        // The rectangle ends with the widest line, narrower than the width
        // given when the text wraps, wider for a word that does not fit.
        rect.Right = rect.Left + layout.Width;
        rect.Bottom = rect.Top + height;
        return height;
    }
    QPainter* p = canvas.Painter();
    if (!p || layout.Lines.empty())
        return height;
    Prepare(p);
    p->save();
    // Intersecting keeps a clip already set on the painter in force; restore() below brings that
    // one back.
    if (!(format & DT_NOCLIP))
        p->setClipRect(QRect(rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height())),
                       Qt::IntersectClip);
    const QFont qf = canvas.Font().ToQFont();
    const QFontMetrics fm(qf);
    p->setFont(qf);
    p->setPen(ToQColor(canvas.Font().Color()));
    int y = rect.Top;
    // Vertical placement applies to single-line text only; wrapped text starts at the top whatever
    // the flags say. Centring wins when both flags are set.
    if ((format & DT_SINGLELINE) && (format & DT_VCENTER))
        y = rect.Top + (rect.Height() - layout.LineHeight) / 2;
    else if ((format & DT_SINGLELINE) && (format & DT_BOTTOM))
        y = rect.Bottom - layout.LineHeight;
    for (const TTextLine& line : layout.Lines) {
        int x = rect.Left;
        if (format & DT_CENTER)
            x = rect.Left + (rect.Width() - line.Width) / 2;
        else if (format & DT_RIGHT)
            x = rect.Right - line.Width;
        // Converted back because the underline index counts QString positions, not the UTF-8 bytes
        // held in Text.
        const QString qs = QString::fromStdString(line.Text);
        if (canvas.Brush().Style() == bsSolid)
            p->fillRect(QRect(x, y, line.Width, layout.LineHeight), ToQColor(canvas.Brush().Color()));
        // Qt takes the baseline as y, hence the ascent added to the top of the line.
        p->drawText(x, y + fm.ascent(), qs);
        if (line.Underline >= 0 && line.Underline < qs.size()) {
            const int ux = x + fm.horizontalAdvance(qs.left(line.Underline));
            const int uw = fm.horizontalAdvance(qs.mid(line.Underline, 1));
            const int uy = y + fm.ascent() + std::max(1, fm.underlinePos());
            p->fillRect(QRect(ux, uy, uw, std::max(1, static_cast<int>(fm.lineWidth()))),
                        ToQColor(canvas.Font().Color()));
        }
        y += layout.LineHeight;
    }
    p->restore();
    return height;
}

// Callers rely on empty and negative sizes being skipped: the inside of a 1-pixel-wide rectangle,
// for instance, comes out with a width of -1.
void TCanvas::FillPixels(QPainter* p, int x, int y, int w, int h, TColor color)
{
    if (w <= 0 || h <= 0)
        return;
    p->fillRect(QRect(x, y, w, h), ToQColor(color));
}

// The step counts pixels along the line, and each pattern repeats. For psDashDot the period of 30
// is 18 drawn, 6 skipped, 3 drawn, 3 skipped, so step 25 is drawn and step 28 is not.
bool TCanvas::PenDrawsAt(int step) const
{
    switch (FPen.Style()) {
    case psClear:
        return false;
    case psDash:
        return step % 24 < 18;
    case psDot:
        return step % 6 < 3;
    case psDashDot:
        return step % 30 < 18 || (step % 30 >= 24 && step % 30 < 27);
    case psDashDotDot:
        return step % 36 < 18 || (step % 36 >= 24 && step % 36 < 27) || (step % 36 >= 30 && step % 36 < 33);
    default:
        return true;
    }
}

bool TCanvas::PenCentred() const
{
    return FPen.Width() > 1 && FPen.Style() != psInsideFrame && FPen.Style() != psClear;
}

// Neighbouring nibs overlap, so the outline may be in any order and hold duplicates. The dash
// pattern is not consulted here.
void TCanvas::StampNib(QPainter* p, const std::vector<TPoint>& outline)
{
    const int w = FPen.Width();
    const int lo = NibOrigin(w);
    for (const TPoint& pt : outline)
        FillPixels(p, pt.X + lo, pt.Y + lo, w, w, FPen.Color());
}

void TCanvas::LineTo(int x, int y)
{
    QPainter* p = Painter();
    const TPoint from = FPenPos;
    // The position moves even when nothing can be drawn, so a chain of LineTo calls stays
    // connected; the old position has to be saved first.
    FPenPos = {x, y};
    if (!p || FPen.Style() == psClear)
        return;
    Prepare(p);
    // Bresenham from the pen position, the end point left out.
    int x0 = from.X, y0 = from.Y;
    const int dx = std::abs(x - x0), dy = -std::abs(y - y0);
    const int sx = x0 < x ? 1 : -1, sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    const int w = FPen.Width();
    const int lo = NibOrigin(w);
    // From (0, 0) to (4, 2) this paints (0, 0), (1, 1), (2, 1) and (3, 2). A line of no length
    // paints nothing, and the pattern starts afresh with each call.
    for (int step = 0; !(x0 == x && y0 == y); ++step) {
        if (PenDrawsAt(step))
            FillPixels(p, x0 + lo, y0 + lo, w, w, FPen.Color());
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void TCanvas::FillRect(const TRect& r)
{
    QPainter* p = Painter();
    if (!p || FBrush.Style() == bsClear)
        return;
    Prepare(p);
    const TRect n = Normalized(r.Left, r.Top, r.Right, r.Bottom);
    FillPixels(p, n.Left, n.Top, n.Width(), n.Height(), FBrush.Color());
}

// The frame is one pixel thick and takes the brush's colour whatever the brush's style; the pen
// plays no part.
void TCanvas::FrameRect(const TRect& r)
{
    QPainter* p = PreparedPainter();
    const TRect n = Normalized(r.Left, r.Top, r.Right, r.Bottom);
    if (!p || IsRectEmpty(n))
        return;
    const TColor c = FBrush.Color();
    FillPixels(p, n.Left, n.Top, n.Width(), 1, c);
    FillPixels(p, n.Left, n.Bottom - 1, n.Width(), 1, c);
    FillPixels(p, n.Left, n.Top, 1, n.Height(), c);
    FillPixels(p, n.Right - 1, n.Top, 1, n.Height(), c);
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    QPainter* p = PreparedPainter();
    if (!p)
        return;
    TRect n = Normalized(left, top, right, bottom);
    if (FPen.Style() == psClear) {
        if (FBrush.Style() == bsSolid)
            FillPixels(p, n.Left, n.Top, n.Width() - 1, n.Height() - 1, FBrush.Color());
        return;
    }
    if (PenCentred()) {
        if (IsRectEmpty(n))
            return;
        // The fill stays inside the 1-pixel outline and comes first, so that the inner half of the
        // nib lies over it.
        if (FBrush.Style() == bsSolid)
            FillPixels(p, n.Left + 1, n.Top + 1, n.Width() - 2, n.Height() - 2, FBrush.Color());
        std::vector<TPoint> outline;
        for (int x = n.Left; x < n.Right; ++x)
            outline.insert(outline.end(), {TPoint{x, n.Top}, TPoint{x, n.Bottom - 1}});
        // The corners are already in from the top and bottom rows, so both ends are left out.
        for (int y = n.Top + 1; y < n.Bottom - 1; ++y)
            outline.insert(outline.end(), {TPoint{n.Left, y}, TPoint{n.Right - 1, y}});
        StampNib(p, outline);
        return;
    }
    // Limits the border to half the shorter side, so that opposite bars do not cross: a pen of 10
    // in an 8 by 6 rectangle is cut to 3. The minimum of 1 keeps a one-pixel-thin rectangle
    // visible.
    const int w = std::min(FPen.Width(), std::max(1, std::min(n.Width(), n.Height()) / 2));
    if (FBrush.Style() == bsSolid)
        FillPixels(p, n.Left + w, n.Top + w, n.Width() - 2 * w, n.Height() - 2 * w, FBrush.Color());
    if (FPen.Style() == psSolid || FPen.Style() == psInsideFrame) {
        FillPixels(p, n.Left, n.Top, n.Width(), w, FPen.Color());
        FillPixels(p, n.Left, n.Bottom - w, n.Width(), w, FPen.Color());
        FillPixels(p, n.Left, n.Top + w, w, n.Height() - 2 * w, FPen.Color());
        FillPixels(p, n.Right - w, n.Top + w, w, n.Height() - 2 * w, FPen.Color());
        return;
    }
    // Styled pens: one pattern walked clockwise round the frame.
    if (n.Width() <= 0 || n.Height() <= 0)
        return;
    // The step runs on round the corners and also counts skipped pixels. A 4 by 3 frame takes 4 +
    // 2 + 3 + 1 = 10 steps. The fill above leaves the frame free, so the gaps show what was there
    // before.
    int step = 0;
    auto plot = [&](int x, int y) {
        if (PenDrawsAt(step++))
            FillPixels(p, x, y, 1, 1, FPen.Color());
    };
    for (int x = n.Left; x < n.Right; ++x)
        plot(x, n.Top);
    for (int y = n.Top + 1; y < n.Bottom; ++y)
        plot(n.Right - 1, y);
    for (int x = n.Right - 2; x >= n.Left; --x)
        plot(x, n.Bottom - 1);
    for (int y = n.Bottom - 2; y > n.Top; --y)
        plot(n.Left, y);
}

// Tests each pixel's centre against the outer ellipse and one smaller by ring on all sides; what
// lies between is ring, the rest is inner. In a 4 by 4 square with ring 1 the corner pixel gives
// 1.125 and is left out, its neighbour in the top row is ring, and the middle four are inner. A
// ring of 0 makes everything inner.
void TCanvas::FillEllipseRing(QPainter* p, const TRect& outer, int ring, TColor ringColor, bool fill,
                              TColor fillColor, bool arcOnly, double startAngle, double endAngle,
                              std::vector<TPoint>* ringPixels)
{
    const double cx = (outer.Left + outer.Right) / 2.0, cy = (outer.Top + outer.Bottom) / 2.0;
    const double rx = outer.Width() / 2.0, ry = outer.Height() / 2.0;
    const double irx = rx - ring, iry = ry - ring;
    const double twoPi = 2 * std::numbers::pi;
    // Adding a full turn keeps the value positive when the arc passes angle 0: from 270 to 90
    // degrees gives 180. Equal angles mean the whole ellipse, not an empty arc.
    double sweep = std::fmod(endAngle - startAngle + twoPi, twoPi);
    if (sweep == 0)
        sweep = twoPi;
    for (int y = outer.Top; y < outer.Bottom; ++y) {
        RowRuns row(p, y);
        for (int x = outer.Left; x < outer.Right; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (!InEllipse(px, py, cx, cy, rx, ry))
                continue;
            const bool inner = ring > 0 ? InEllipse(px, py, cx, cy, irx, iry) : true;
            if (!inner) {
                if (arcOnly) {
                    // Measured from the start of the arc in the same way, so one comparison with
                    // the sweep is enough.
                    const double a = std::fmod(AngleOf(px, py, cx, cy) - startAngle + twoPi, twoPi);
                    if (a > sweep)
                        continue;
                }
                if (ringPixels)
                    ringPixels->push_back({x, y});
                else
                    row.Put(x, ColorToRGB(ringColor));
            } else if (fill) {
                row.Put(x, ColorToRGB(fillColor));
            }
        }
    }
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    QPainter* p = PreparedPainter();
    if (!p)
        return;
    TRect n = Normalized(left, top, right, bottom);
    const bool fill = FBrush.Style() == bsSolid;
    if (FPen.Style() == psClear) {
        // The ring is 0 here, so the ring colour passed is never used.
        if (fill)
            FillEllipseRing(p, {n.Left, n.Top, n.Right - 1, n.Bottom - 1}, 0, 0, true, FBrush.Color(), false, 0, 0);
        return;
    }
    if (PenCentred()) {
        std::vector<TPoint> outline;
        // The inner part is painted during this call while the ring is only collected, so the nib
        // stamped next ends up on top.
        FillEllipseRing(p, n, 1, FPen.Color(), fill, FBrush.Color(), false, 0, 0, &outline);
        StampNib(p, outline);
        return;
    }
    FillEllipseRing(p, n, FPen.Width(), FPen.Color(), fill, FBrush.Color(), false, 0, 0);
}

void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    QPainter* p = Painter();
    if (!p || FPen.Style() == psClear)
        return;
    Prepare(p);
    const TRect n = Normalized(x1, y1, x2, y2);
    const double cx = (n.Left + n.Right) / 2.0, cy = (n.Top + n.Bottom) / 2.0;
    // Only the direction from the centre matters, so the two points need not lie on the ellipse.
    const double start = AngleOf(x3, y3, cx, cy), end = AngleOf(x4, y4, cx, cy);
    if (PenCentred()) {
        std::vector<TPoint> outline;
        FillEllipseRing(p, n, 1, FPen.Color(), false, 0, true, start, end, &outline);
        StampNib(p, outline);
        return;
    }
    FillEllipseRing(p, n, FPen.Width(), FPen.Color(), false, 0, true, start, end);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight)
{
    QPainter* p = PreparedPainter();
    if (!p)
        return;
    TRect n = Normalized(left, top, right, bottom);
    const bool clearPen = FPen.Style() == psClear;
    if (clearPen) {
        --n.Right;
        --n.Bottom;
    }
    // A corner ellipse larger than the rectangle is cut to its size; at that limit the corners
    // meet in the middle and the straight edges vanish.
    const int ew = std::min(std::max(ellipseWidth, 0), n.Width());
    const int eh = std::min(std::max(ellipseHeight, 0), n.Height());
    const bool centred = !clearPen && PenCentred();
    const int ring = clearPen ? 0 : centred ? 1 : FPen.Width();
    std::vector<TPoint> outline;
    const bool fill = FBrush.Style() == bsSolid;
    // Inside test of a rounded rectangle at a pixel centre, for an inset d.
    auto inside = [&](double px, double py, double d) {
        const double l = n.Left + d, t = n.Top + d, r = n.Right - d, b = n.Bottom - d;
        if (px < l || px > r || py < t || py > b)
            return false;
        // The inset shortens the radius by as much as it moves the edge, so the corner centres
        // stay put and the ring keeps its thickness. With corners of 10 by 10 at the origin, pixel
        // (2, 1) gives 0.74 for inset 0 and about 1.16 for inset 1, so it is ring. An inset that
        // uses up the radius has square corners.
        const double rx = ew / 2.0 - d, ry = eh / 2.0 - d;
        if (rx <= 0 || ry <= 0)
            return true;
        const double cx = px < l + rx ? l + rx : px > r - rx ? r - rx : px;
        const double cy = py < t + ry ? t + ry : py > b - ry ? b - ry : py;
        // Beside a straight edge the bounds test above has already decided; only a pixel in a
        // corner area needs the ellipse.
        if (cx == px || cy == py)
            return true;
        return InEllipse(px, py, cx, cy, rx, ry);
    };
    for (int y = n.Top; y < n.Bottom; ++y) {
        RowRuns row(p, y);
        for (int x = n.Left; x < n.Right; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (!inside(px, py, 0))
                continue;
            if (ring > 0 && !inside(px, py, ring)) {
                if (centred)
                    outline.push_back({x, y});
                else
                    row.Put(x, ColorToRGB(FPen.Color()));
            } else if (fill) {
                row.Put(x, ColorToRGB(FBrush.Color()));
            }
        }
    }
    // The outline is empty unless the pen is centred, and then nothing is stamped.
    StampNib(p, outline);
}

void TCanvas::Polygon(const std::vector<TPoint>& points)
{
    QPainter* p = Painter();
    if (!p || points.empty())
        return;
    Prepare(p);
    QPolygon poly;
    for (const TPoint& pt : points)
        poly << QPoint(pt.X, pt.Y);
    p->save();
    if (FPen.Style() == psClear)
        p->setPen(Qt::NoPen);
    else
        p->setPen(QPen(ToQColor(FPen.Color()), FPen.Width() == 1 ? 0 : FPen.Width()));
    if (FBrush.Style() == bsSolid)
        p->setBrush(ToQColor(FBrush.Color()));
    else
        p->setBrush(Qt::NoBrush);
    p->drawPolygon(poly);
    p->restore();
}

void TCanvas::DrawFocusRect(const TRect& r)
{
    QPainter* p = PreparedPainter();
    const TRect n = Normalized(r.Left, r.Top, r.Right, r.Bottom);
    if (!p || IsRectEmpty(n))
        return;
    p->save();
    // XOR with white flips every colour bit: 0x2040FF turns into 0xDFBF00, and a second pass turns
    // it back. The pattern is counted from the rectangle's own corner, so the same rectangle hits
    // the same pixels again.
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // Every other pixel of the frame, each corner once.
    auto invert = [&](int x, int y) {
        if (((x - n.Left) + (y - n.Top)) % 2 == 0)
            p->fillRect(QRect(x, y, 1, 1), Qt::white);
    };
    for (int x = n.Left; x < n.Right; ++x) {
        invert(x, n.Top);
        // In a frame one pixel high both edges are the same row, and inverting it twice would
        // leave nothing visible.
        if (n.Bottom - 1 > n.Top)
            invert(x, n.Bottom - 1);
    }
    for (int y = n.Top + 1; y < n.Bottom - 1; ++y) {
        invert(n.Left, y);
        if (n.Right - 1 > n.Left)
            invert(n.Right - 1, y);
    }
    p->restore();
}

void TCanvas::TextOut(int x, int y, const std::string& text)
{
    QPainter* p = PreparedPainter();
    if (!p)
        return;
    const QFont qf = FFont.ToQFont();
    const QFontMetrics fm(qf);
    const QString qs = QString::fromStdString(text);
    if (FBrush.Style() == bsSolid)
        p->fillRect(QRect(x, y, fm.horizontalAdvance(qs), fm.height()), ToQColor(FBrush.Color()));
    p->save();
    p->setFont(qf);
    p->setPen(ToQColor(FFont.Color()));
    p->drawText(x, y + fm.ascent(), qs);
    p->restore();
    // Unlike LineTo, this moves the pen position only when there was a painter to draw with.
    FPenPos = {x, y};
}

// Needs only the font, not a device. Empty text has no width but keeps the full line height.
TSize TCanvas::TextExtent(const std::string& text)
{
    const QFontMetrics fm(FFont.ToQFont());
    return {fm.horizontalAdvance(QString::fromStdString(text)), fm.height()};
}

void TCanvas::Draw(int x, int y, TBitmap& bitmap)
{
    if (&bitmap.Canvas() == this || bitmap.Empty())
        return;
    // The source image is fetched before the target's painter, because fetching ends the source's
    // own painting. That is also why a canvas is refused as its own source.
    const QImage* image = bitmap.Canvas().SourceImage();
    QPainter* p = Painter();
    if (!p || !image)
        return;
    Prepare(p);
    p->drawImage(x, y, *image);
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect)
{
    if (&source == this)
        return;
    const QImage* image = source.SourceImage();
    QPainter* p = Painter();
    if (!p || !image)
        return;
    Prepare(p);
    const QRect d(dest.Left, dest.Top, dest.Width(), dest.Height());
    const QRect s(sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height());
    if (d.isEmpty() || s.isEmpty())
        return;
    if (d.size() == s.size()) {
        // Parts of the source outside the image copy nothing.
        const QRect clipped = s.intersected(image->rect());
        if (clipped.isEmpty())
            return;
        p->drawImage(d.topLeft() + (clipped.topLeft() - s.topLeft()), *image, clipped);
    } else {
        p->drawImage(d, *image, s);
    }
}

TColor TCanvas::Pixels(int x, int y)
{
    const QImage* image = SourceImage();
    if (!image || !image->rect().contains(x, y))
        return -1;
    // The image is read through SourceImage, so pixels painted just before are already in it.
    return FromQColor(QColor(image->pixel(x, y)));
}

void TCanvas::SetPixels(int x, int y, TColor color)
{
    QPainter* p = PreparedPainter();
    if (!p)
        return;
    FillPixels(p, x, y, 1, 1, color);
}
