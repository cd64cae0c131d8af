#pragma once
// TCanvas: drawing with the old device-context rules over a QPainter.
// - Rectangles are (left, top, right, bottom) with right and bottom exclusive.
// - Rectangle and Ellipse draw a 1-pixel or inside-frame pen inside the
//   rectangle and fill the rest with the brush; with a clear pen the filled
//   figure loses its right column and bottom row, as on the old device
//   context. A solid pen wider than one pixel is centred on the 1-pixel
//   outline instead (Arc, RoundRect and LineTo too), an even width reaching
//   one pixel further up and left than down and right.
// - LineTo does not paint its end point.
// - DrawFocusRect inverts a dotted frame (a second call removes it).
// - No antialiasing, neither for figures nor for text.
// One implementation serves windows (a painter bound during a paint) and
// off-screen bitmaps (a 32-bit RGB image).
#include "Graphics.h"
#include "Types.h"

#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QImage;
class TBitmap;

class TCanvas {
public:
    TCanvas() = default;
    virtual ~TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TFont& Font() { return FFont; }
    void SetFont(const TFont& value) { FFont.Assign(value); }
    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }

    // Whether the canvas has something to draw on now.
    bool HasDevice() { return Painter() != nullptr; }

    void MoveTo(int x, int y) { FPenPos = {x, y}; }
    void LineTo(int x, int y);
    TPoint PenPos() const { return FPenPos; }

    void FillRect(const TRect& r);
    void FrameRect(const TRect& r);
    void Rectangle(int left, int top, int right, int bottom);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    void Ellipse(int left, int top, int right, int bottom);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
    // Counter-clockwise arc of the ellipse bounded by the rectangle, from the
    // ray through (x3, y3) to the ray through (x4, y4).
    void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    void RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
    void Polygon(const std::vector<TPoint>& points);
    void DrawFocusRect(const TRect& r);

    // Text at (x, y) as its top-left corner; an opaque background with a solid brush.
    void TextOut(int x, int y, const std::string& text);
    TSize TextExtent(const std::string& text);
    int TextWidth(const std::string& text) { return TextExtent(text).cx; }
    int TextHeight(const std::string& text) { return TextExtent(text).cy; }

    // Draws the bitmap with its top-left corner at (x, y).
    void Draw(int x, int y, TBitmap& bitmap);
    // Copies (and stretches when the sizes differ) a part of an image canvas.
    void CopyRect(const TRect& dest, TCanvas& source, const TRect& sourceRect);

    // Pixel of an image canvas as RGB value (-1 outside it or on a window).
    TColor Pixels(int x, int y);
    void SetPixels(int x, int y, TColor color);

    // The painter of the current device, nullptr when there is none.
    virtual QPainter* Painter() = 0;
    // The pixels behind the canvas when it is an image, else nullptr; the
    // canvas ends its own painting first so that the pixels are current.
    virtual const QImage* SourceImage() { return nullptr; }

private:
    friend int DrawText(TCanvas&, std::string_view, int, TRect&, unsigned);
    // The painter set for the old drawing rules (no antialiasing, plain
    // composition); nullptr when there is no device.
    QPainter* PreparedPainter();
    void FillPixels(QPainter* p, int x, int y, int w, int h, TColor color);
    // The ring's pixels are painted, or collected into ringPixels when given.
    void FillEllipseRing(QPainter* p, const TRect& outer, int ring, TColor ringColor, bool fill, TColor fillColor,
                         bool arcOnly, double startAngle, double endAngle, std::vector<TPoint>* ringPixels = nullptr);
    bool PenDrawsAt(int step) const;
    // Whether the pen is centred on the figure's outline rather than inside it.
    bool PenCentred() const;
    // Paints the pen's nib at each pixel of a 1-pixel outline.
    void StampNib(QPainter* p, const std::vector<TPoint>& outline);

    TFont FFont;
    TPen FPen;
    TBrush FBrush;
    TPoint FPenPos;
};

// A canvas bound to a painter from outside, for the time of a paint.
class TPainterCanvas : public TCanvas {
public:
    void Bind(QPainter* painter) { FPainter = painter; }
    QPainter* Painter() override { return FPainter; }

private:
    QPainter* FPainter = nullptr;
};

// Text drawing flags.
constexpr unsigned DT_LEFT = 0x0000;
constexpr unsigned DT_CENTER = 0x0001;
constexpr unsigned DT_RIGHT = 0x0002;
constexpr unsigned DT_VCENTER = 0x0004;
constexpr unsigned DT_BOTTOM = 0x0008;
constexpr unsigned DT_WORDBREAK = 0x0010;
constexpr unsigned DT_SINGLELINE = 0x0020;
constexpr unsigned DT_EXPANDTABS = 0x0040;
constexpr unsigned DT_NOCLIP = 0x0100;
constexpr unsigned DT_CALCRECT = 0x0400;
constexpr unsigned DT_NOPREFIX = 0x0800;

// Draws (or with DT_CALCRECT measures) text in a rectangle with the canvas's
// font; "&" underlines the next character and "&&" shows one "&" unless
// DT_NOPREFIX. A count of -1 takes the text up to its first NUL. Returns the
// height of the text block; with DT_CALCRECT the rectangle's bottom becomes the
// bottom of the text and its right the end of the widest line.
int DrawText(TCanvas& canvas, std::string_view text, int count, TRect& rect, unsigned format);

// One line of a text layout: what is shown, where, which character is underlined.
struct TTextLine {
    std::string Text;
    int Underline = -1; // index of the underlined character in Text (code points), -1 for none
    int Width = 0;
};
struct TTextLayout {
    std::vector<TTextLine> Lines;
    int LineHeight = 0;
    int Width = 0; // widest line
    int Height() const { return LineHeight * static_cast<int>(Lines.size()); }
};
// The line breaking DrawText uses, for a font and a width.
TTextLayout LayoutText(const TFont& font, std::string_view text, int width, unsigned format);
