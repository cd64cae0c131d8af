/*
 * Supplies colour scaling, bitmap tiling, the system's tooltip look and the functions that may be
 * absent from the system. BindOptionalApis looks those functions up and creates the default hint
 * font, so it has to run before code that depends on either. Until then the three globals are
 * null, and a null function pointer is how callers learn to take another way.
 */
#include "PaintUtil.h"

#include "Modules.h"

#include <cstring>

TRegQueryValueExProc RegQueryValueEx = nullptr;
TSetWindowRgnProc SetWindowRgn = nullptr;
TFont* DefaultHintFont = nullptr;

// Moves a towards b by a percentage in 16-bit arithmetic: 100 towards 255 by 50 is 155 * 50 / 100
// = 77, giving 177. For a difference of 255 the product fits up to 128 percent.
std::int16_t ScaleNum(std::int16_t a, std::int16_t b, std::int16_t percent)
{
    const auto diff = static_cast<std::int16_t>(b - a);
    const auto product = static_cast<std::int16_t>(diff * percent);
    return static_cast<std::int16_t>(a + product / 100);
}

TColor ScaleRGB(TColor rgb, std::int16_t percent)
{
    const auto magnitude = static_cast<std::int16_t>(percent < 0 ? -percent : percent);
    // The sign picks the direction, white for positive and black for negative. At 0 the magnitude
    // is 0 too, so the colour's channels stay unchanged.
    const std::int16_t target = percent > 0 ? 255 : 0;
    const auto v = static_cast<std::uint32_t>(rgb);
    auto channel = [&](int shift) {
        const auto c = static_cast<std::int16_t>((v >> shift) & 0xFF);
        return static_cast<std::uint32_t>(ScaleNum(c, target, magnitude)) & 0xFF;
    };
    return static_cast<TColor>(channel(0) | (channel(8) << 8) | (channel(16) << 16));
}

TColor ScaleColor(TColor color, std::int16_t percent)
{
    // System colours such as clBtnShadow are indexes, not channel values, and must be resolved
    // before ScaleRGB takes the bytes apart.
    return ScaleRGB(ColorToRGB(color), percent);
}

void TileBitmap(TCanvas& canvas, TBitmap& bitmap, TRect r)
{
    const int w = r.Right - r.Left, h = r.Bottom - r.Top;
    const int bw = bitmap.Width(), bh = bitmap.Height();
    // An empty or inverted rectangle, or an empty picture, draws nothing.
    if (w <= 0 || h <= 0 || bw <= 0 || bh <= 0)
        return;
    // Counts a partial tile as a row of its own: height 25 with a picture 10 high makes 3 rows,
    // the last cut to 5. The check above also keeps both divisors from being 0.
    int rows = h / bh;
    if (h % bh > 0 || rows == 0)
        ++rows;
    int columns = w / bw;
    if (w % bw > 0 || columns == 0)
        ++columns;
    for (int i = 1; i <= rows; ++i) {
        const int y = r.Top + (i - 1) * bh;
        const int th = (i - 1) * bh + bh > h ? h - (i - 1) * bh : bh;
        for (int j = 1; j <= columns; ++j) {
            const int x = r.Left + (j - 1) * bw;
            const int tw = (j - 1) * bw + bw > w ? w - (j - 1) * bw : bw;
            canvas.CopyRect(Rect(x, y, x + tw, y + th), bitmap.Canvas(), Rect(0, 0, tw, th));
        }
    }
}

void SetSystemToolTipProps(HFONT& font, std::int16_t pixelsPerInch, TColor& backColor, TColor& textColor)
{
    // Null stands for "no font read", and the caller then keeps its own.
    font = nullptr;
    HKEY key = 0;
    if (RegQueryValueEx && RegOpenKey(HKEY_CURRENT_USER, "Control Panel\\Desktop\\WindowMetrics", &key) == ERROR_SUCCESS) {
        LOGFONT lf;
        std::memset(&lf, 0, sizeof lf);
        std::uint32_t size = sizeof lf;
        const LONG status =
            RegQueryValueEx(key, "StatusFont", nullptr, nullptr, reinterpret_cast<std::uint8_t*>(&lf), &size);
        RegCloseKey(key);
        // The call writes the stored length back into size; a value shorter than the whole record
        // is not used.
        if (status == ERROR_SUCCESS && size == sizeof lf) {
            // Converts points to pixels, 72 points to the inch: height 9 at 96 pixels per inch
            // gives -864 / 72 = -12.
            const auto product = static_cast<std::int16_t>(-lf.lfHeight * pixelsPerInch);
            lf.lfHeight = static_cast<std::int16_t>(product / 72);
            // The name comes from stored data and might fill the array without a terminator.
            lf.lfFaceName[sizeof lf.lfFaceName - 1] = '\0';
            font = CreateFontIndirect(lf);
        }
    }
    // Set whether or not the font was found, so the caller can use both colours in any case.
    textColor = GetSysColor(COLOR_INFOTEXT);
    backColor = GetSysColor(COLOR_INFOBK);
}

void CreateDefaultHintFont()
{
    // Lets BindOptionalApis run again without leaking the former font; deleting null does nothing.
    delete DefaultHintFont;
    DefaultHintFont = new TFont;
    DefaultHintFont->SetName("MS Sans Serif");
    DefaultHintFont->SetSize(8);
}

void FreeDefaultHintFont()
{
    delete DefaultHintFont;
    // Cleared so that a later activation skips the font instead of using a deleted one.
    DefaultHintFont = nullptr;
}

void BindOptionalApis()
{
    HMODULE module = LoadLibrary("krnl386.exe");
    // A function the module does not export leaves the pointer null.
    RegQueryValueEx = reinterpret_cast<TRegQueryValueExProc>(GetProcAddress(module, "RegQueryValueEx"));
    FreeLibrary(module);
    module = LoadLibrary("user.exe");
    SetWindowRgn = reinterpret_cast<TSetWindowRgnProc>(GetProcAddress(module, "SetWindowRgn"));
    FreeLibrary(module);
    CreateDefaultHintFont();
    static bool exitRegistered = false;
    // The exit procedure is registered once, however often the binding is repeated.
    if (!exitRegistered) {
        exitRegistered = true;
        AddExitProc(&FreeDefaultHintFont);
    }
}
