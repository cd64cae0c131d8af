#pragma once
// Colours, fonts, pens and brushes of the drawing layer.
// TColor is $00BBGGRR; a negative value names system colour index -1 - c,
// looked up in one fixed table of the classic desktop colours so that every
// picture comes out the same on every machine.
#include "Exception.h"

#include <QColor>
#include <QFont>

#include <cstdint>
#include <functional>
#include <string>

using TColor = std::int32_t;

// Plain colours.
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;

// System colour indexes (GetSysColor) and the colours that name them.
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int SystemColorCount = 25;

constexpr TColor SystemColor(int index) { return -1 - index; }
constexpr TColor clScrollBar = SystemColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = SystemColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = SystemColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = SystemColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = SystemColor(COLOR_MENU);
constexpr TColor clWindow = SystemColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = SystemColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = SystemColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = SystemColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = SystemColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = SystemColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = SystemColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = SystemColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = SystemColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = SystemColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = SystemColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = SystemColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = SystemColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = SystemColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = SystemColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = SystemColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = SystemColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = SystemColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = SystemColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = SystemColor(COLOR_INFOBK);

// RGB value of a system colour; an unknown index gives black.
TColor GetSysColor(int index);
// A system colour becomes its RGB value; any other value comes back unchanged.
TColor ColorToRGB(TColor color);
// The RGB value as Qt colour (the highest byte is ignored).
QColor ToQColor(TColor color);
TColor FromQColor(QColor color);

// Raised when drawing resources (bitmaps, painters) cannot be had.
class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// Windows rounding of a * b / c (half away from zero).
int MulDiv(int a, int b, int c);

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = unsigned;

// Installed face that stands in for an old face name.
std::string SubstituteFontName(const std::string& name);
// Whether the old face is bold whatever the style asks ("System").
bool SubstituteFontIsBold(const std::string& name);

// The 16-bit font description record, 50 bytes as stored.
struct LOGFONT {
    std::int16_t lfHeight;
    std::int16_t lfWidth;
    std::int16_t lfEscapement;
    std::int16_t lfOrientation;
    std::int16_t lfWeight;
    std::uint8_t lfItalic;
    std::uint8_t lfUnderline;
    std::uint8_t lfStrikeOut;
    std::uint8_t lfCharSet;
    std::uint8_t lfOutPrecision;
    std::uint8_t lfClipPrecision;
    std::uint8_t lfQuality;
    std::uint8_t lfPitchAndFamily;
    char lfFaceName[32];
};
static_assert(sizeof(LOGFONT) == 50);

constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// A font made from a description; the TFont that takes it over frees it.
struct TFontObject {
    LOGFONT LogFont;
};
using HFONT = TFontObject*;
HFONT CreateFontIndirect(const LOGFONT& logFont);
void DeleteObject(HFONT font);

// A font description. A negative height is the character height in pixels.
class TFont {
public:
    TFont() = default;
    TFont(const TFont& other) { CopyFrom(other); }
    TFont& operator=(const TFont& other)
    {
        Assign(other);
        return *this;
    }

    const std::string& Name() const { return FName; }
    void SetName(const std::string& value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    int Size() const;
    void SetSize(int value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value; }

    // Copies every attribute but the change event; fires it once when anything differs.
    void Assign(const TFont& other);
    bool SameAs(const TFont& other) const;
    // Takes over a font handle: the font gets its face, height and style,
    // and the handle is freed. A nil handle changes nothing.
    void SetHandle(HFONT handle);

    std::function<void()> OnChange;

    QFont ToQFont() const;

private:
    void CopyFrom(const TFont& other);
    void Changed()
    {
        if (OnChange)
            OnChange();
    }

    std::string FName = "MS Sans Serif";
    int FHeight = -11; // 8 points at 96 pixels per inch
    TColor FColor = clWindowText;
    TFontStyles FStyle = 0;
    int FPixelsPerInch = 96;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };

class TPen {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    int Width() const { return FWidth; }
    void SetWidth(int value) { FWidth = value < 1 ? 1 : value; }
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle value) { FStyle = value; }

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
};

enum TBrushStyle { bsSolid, bsClear };

class TBitmap;

class TBrush {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor value) { FColor = value; }
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle value) { FStyle = value; }
    // A pattern brush: the bitmap's pixels repeat from the canvas's origin
    // (PatBlt); nullptr goes back to the plain colour. Not owned.
    TBitmap* Bitmap() const { return FBitmap; }
    void SetBitmap(TBitmap* value) { FBitmap = value; }

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
    TBitmap* FBitmap = nullptr;
};
