/*
 * Turns the drawing layer's colour and font descriptions into Qt values. Colours pass through
 * ColorToRGB, which resolves negative values in the fixed palette before ToQColor splits the
 * bytes. The font's setters here fire the change event only when a value differs; SetSize goes
 * through SetHeight and SetHandle through Assign, so they share that rule. ToQFont works out the
 * substitute face and the pixel size afresh on each call.
 */
#include "Graphics.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

// The classic desktop defaults, as $00BBGGRR.
constexpr std::array<TColor, SystemColorCount> SystemPalette = {
    0xC0C0C0, // scroll bar
    0x808000, // desktop (teal)
    0x800000, // active caption (navy)
    0x808080, // inactive caption
    0xC0C0C0, // menu
    0xFFFFFF, // window
    0x000000, // window frame
    0x000000, // menu text
    0x000000, // window text
    0xFFFFFF, // caption text
    0xC0C0C0, // active border
    0xC0C0C0, // inactive border
    0x808080, // application work space
    0x800000, // highlight
    0xFFFFFF, // highlight text
    0xC0C0C0, // button face
    0x808080, // button shadow
    0x808080, // grey text
    0x000000, // button text
    0xC0C0C0, // inactive caption text
    0xFFFFFF, // button highlight
    0x000000, // 3-D dark shadow
    0xC0C0C0, // 3-D light
    0x000000, // tool-tip text
    0xE1FFFF, // tool-tip background
};

struct FontSubstitute {
    const char* oldName;
    const char* installed;
    bool bold; // the old face has only a bold weight
};

// A face not listed here goes to Qt under its own name. The match ignores case but needs the whole
// name.
constexpr FontSubstitute FontSubstitutes[] = {
    {"Arial", "Liberation Sans", false},
    {"Helvetica", "Liberation Sans", false},
    {"MS Sans Serif", "DejaVu Sans", false},
    {"System", "DejaVu Sans", true},
    {"Small Fonts", "DejaVu Sans", false},
    {"Times New Roman", "Liberation Serif", false},
    {"MS Serif", "Liberation Serif", false},
    {"Courier New", "Liberation Mono", false},
    {"Courier", "Liberation Mono", false},
};

const FontSubstitute* FindSubstitute(const std::string& name)
{
    for (const auto& s : FontSubstitutes)
        if (strcasecmp(s.oldName, name.c_str()) == 0)
            return &s;
    return nullptr;
}

} // namespace

TColor GetSysColor(int index)
{
    if (index < 0 || index >= SystemColorCount)
        return clBlack;
    return SystemPalette[static_cast<size_t>(index)];
}

TColor ColorToRGB(TColor color)
{
    // clBtnFace is -16, which gives index 15 and so 0xC0C0C0.
    if (color < 0)
        return GetSysColor(-1 - color);
    return color;
}

QColor ToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    // Red sits in the lowest byte, so 0x800000 comes out as blue 128 with red and green 0.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

TColor FromQColor(QColor color)
{
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

// Works on absolute values in 64 bits, adds half the divisor before dividing and puts the sign
// back last. For 8 * 96 / 72 that is (768 + 36) / 72 = 11. A zero divisor gives -1.
int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long p = static_cast<long long>(a) * b;
    long long q = (std::llabs(p) + std::llabs(static_cast<long long>(c)) / 2) / std::llabs(static_cast<long long>(c));
    if ((p < 0) != (c < 0))
        q = -q;
    return static_cast<int>(q);
}

std::string SubstituteFontName(const std::string& name)
{
    const FontSubstitute* s = FindSubstitute(name);
    return s ? s->installed : name;
}

bool SubstituteFontIsBold(const std::string& name)
{
    const FontSubstitute* s = FindSubstitute(name);
    return s && s->bold;
}

void TFont::SetName(const std::string& value)
{
    if (value == FName)
        return;
    FName = value;
    Changed();
}

void TFont::SetHeight(int value)
{
    if (value == FHeight)
        return;
    FHeight = value;
    Changed();
}

int TFont::Size() const
{
    // The sign turns: a height of -11 at 96 pixels per inch gives 8 points, and a positive cell
    // height comes out as a negative size.
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int value)
{
    SetHeight(-MulDiv(value, FPixelsPerInch, 72));
}

void TFont::SetColor(TColor value)
{
    if (value == FColor)
        return;
    FColor = value;
    Changed();
}

void TFont::SetStyle(TFontStyles value)
{
    if (value == FStyle)
        return;
    FStyle = value;
    Changed();
}

// OnChange is left out, so a font keeps its own listener when assigned to, and a copy-constructed
// font starts with none.
void TFont::CopyFrom(const TFont& other)
{
    FName = other.FName;
    FHeight = other.FHeight;
    FColor = other.FColor;
    FStyle = other.FStyle;
    FPixelsPerInch = other.FPixelsPerInch;
}

bool TFont::SameAs(const TFont& other) const
{
    return FName == other.FName && FHeight == other.FHeight && FColor == other.FColor && FStyle == other.FStyle &&
           FPixelsPerInch == other.FPixelsPerInch;
}

void TFont::Assign(const TFont& other)
{
    if (&other == this || SameAs(other))
        return;
    CopyFrom(other);
    Changed();
}

HFONT CreateFontIndirect(const LOGFONT& logFont)
{
    return new TFontObject{logFont};
}

void DeleteObject(HFONT font)
{
    delete font;
}

void TFont::SetHandle(HFONT handle)
{
    if (!handle)
        return;
    const LOGFONT& lf = handle->LogFont;
    // The copy has no listener, so face, height and style arrive together in one Assign and fire
    // at most one change.
    TFont next(*this);
    // A face name that fills all 32 bytes has no terminating zero, so the length is bounded by the
    // field.
    next.FName = std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
    next.FHeight = lf.lfHeight;
    next.FStyle = (lf.lfWeight >= FW_BOLD ? fsBold : 0u) | (lf.lfItalic ? fsItalic : 0u) |
                  (lf.lfUnderline ? fsUnderline : 0u) | (lf.lfStrikeOut ? fsStrikeOut : 0u);
    // lf refers into the handle's record, so nothing may read it after this.
    DeleteObject(handle);
    Assign(next);
}

QFont TFont::ToQFont() const
{
    QFont f(QString::fromStdString(SubstituteFontName(FName)));
    // A positive height is the cell height; the character is about 4/5 of it.
    int pixels = FHeight < 0 ? -FHeight : FHeight == 0 ? 13 : (FHeight * 4 + 2) / 5;
    if (pixels < 1)
        pixels = 1;
    // A height of -11 gives 11 pixels, 16 gives (64 + 2) / 5 = 13, and 0 takes 13.
    f.setPixelSize(pixels);
    f.setBold((FStyle & fsBold) != 0 || SubstituteFontIsBold(FName));
    f.setItalic((FStyle & fsItalic) != 0);
    f.setUnderline((FStyle & fsUnderline) != 0);
    f.setStrikeOut((FStyle & fsStrikeOut) != 0);
    // Letter by letter as the old system drew them: no ligature ("fi" in
    // "fiches") nor other optional shaping.
    f.setStyleStrategy(QFont::StyleStrategy(QFont::NoAntialias | QFont::PreferNoShaping));
    f.setHintingPreference(QFont::PreferFullHinting);
    f.setKerning(false);
    return f;
}
