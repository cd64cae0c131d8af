/*
 * Checks colour scaling, bitmap tiling, start-up binding and the tooltip font lookup against exact
 * values. Two tables drive the parameterized colour and tile tests; the other tests call the
 * functions directly. The bound function pointers, the registry file name and DefaultHintFont
 * outlive a single test, so they are changed through Bind and RegistryFile, and a test that
 * unbinds a function binds everything again at its end. Bind comes before the tooltip lookup,
 * which reads the registry file through the bound query.
 */
#include "PaintUtil.h"

#include "Modules.h"
#include "RenderTest.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <fstream>

// A channel moves toward white for a positive percentage and toward black for a negative one, by
// the truncated share of the distance: 0x80 at 50 becomes 128 + 127 * 50 / 100 = 191, or 0xBF, and
// at -50 it becomes 128 - 64 = 0x40.
struct ScaleColorCase {
    TColor color;
    int percent;
    TColor expected;
};

class ScaleColorTable : public ::testing::TestWithParam<ScaleColorCase> {};

TEST_P(ScaleColorTable, GivesThePlainColour)
{
    const auto& c = GetParam();
    EXPECT_EQ(ScaleColor(c.color, static_cast<std::int16_t>(c.percent)), c.expected)
        << std::hex << "colour " << c.color << " percent " << std::dec << c.percent;
}

// In the last row pair, black at 300 gives 255 * 300 = 76500, which wraps to 10964 and ends as
// 109, or 0x6D. For 0x0000C8 at 200 the red channel reaches 200 + 110 = 310 and keeps its low
// byte, 0x36, while the zero channels wrap to -145, whose low byte is 0x6F.
INSTANTIATE_TEST_SUITE_P(
    PaintUtil, ScaleColorTable,
    ::testing::Values(ScaleColorCase{0x000000, 50, 0x7F7F7F}, ScaleColorCase{0xFFFFFF, -50, 0x808080},
                      ScaleColorCase{0x808080, 50, 0xBFBFBF}, ScaleColorCase{0x808080, -50, 0x404040},
                      ScaleColorCase{0x0000FF, 50, 0x7F7FFF},
                      // percentage 0 clears the highest byte and nothing else
                      ScaleColorCase{0x0200FF00, 0, 0x0000FF00},
                      // white stays white, black stays black
                      ScaleColorCase{0xFFFFFF, 50, 0xFFFFFF}, ScaleColorCase{0x000000, -50, 0x000000},
                      ScaleColorCase{0x123456, 100, 0xFFFFFF}, ScaleColorCase{0x123456, -100, 0x000000},
                      // the LED's default colours and their bevels
                      ScaleColorCase{clRed, 50, 0x7F7FFF}, ScaleColorCase{clRed, -50, 0x000080},
                      ScaleColorCase{clMaroon, 50, 0x7F7FBF}, ScaleColorCase{clMaroon, -50, 0x000040},
                      // system colours: their current RGB value is scaled
                      ScaleColorCase{clBtnShadow, 50, 0xBFBFBF}, ScaleColorCase{clBtnShadow, -50, 0x404040},
                      ScaleColorCase{clBtnFace, 50, 0xDFDFDF}, ScaleColorCase{clWindowText, 50, 0x7F7F7F},
                      ScaleColorCase{clWindow, -50, 0x808080},
                      // outside -128..128 the 16-bit product wraps
                      ScaleColorCase{0x000000, 300, 0x6D6D6D}, ScaleColorCase{0x0000C8, 200, 0x6F6F36}));

struct ScaleNumCase {
    int a, b, p, expected;
};

TEST(PaintUtil, ScaleNumTruncatesTowardZeroIn16Bits)
{
    // The result is a + (b - a) * p / 100 with a truncating division: from 201 to 0 at 50, -10050
    // / 100 gives -100 and so 101, where rounding down would give 100. The midpoint depends on the
    // direction: 0 to 255 gives 127, 255 to 0 gives 128.
    const ScaleNumCase cases[] = {
        {201, 0, 50, 101}, {200, 255, 50, 227}, {0, 255, 50, 127}, {255, 0, 50, 128},
        {100, 0, -50, 150}, // a negative percentage moves away from the target
        {0, 255, 128, 326}, {0, 255, 129, -326}, // 255 * 129 wraps to -32641
        {-32768, 32767, 1, -32768}, // B - A wraps to -1
        {10, 10, 77, 10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleNum(static_cast<std::int16_t>(c.a), static_cast<std::int16_t>(c.b), static_cast<std::int16_t>(c.p)),
                  c.expected)
            << c.a << " " << c.b << " " << c.p;
}

TEST(PaintUtil, ScaleRGBIgnoresTheHighestByteAndNeverGivesANegativeColour)
{
    EXPECT_EQ(ScaleRGB(static_cast<TColor>(0xFF000000u), 0), 0);
    EXPECT_EQ(ScaleRGB(static_cast<TColor>(0x80808080u), 50), 0xBFBFBF);
    for (int index = 0; index < SystemColorCount; ++index)
        EXPECT_GE(ScaleColor(SystemColor(index), -50), 0) << index;
}

namespace {

// A picture whose every pixel tells its own position.
void FillPattern(TBitmap& b)
{
    // x goes into the low byte and y into the next, in steps of 20, so up to 13 pixels a side stay
    // within a byte (12 * 20 = 240). The fixed 0x40 above them keeps every pixel distinct from the
    // target's black.
    for (int y = 0; y < b.Height(); ++y)
        for (int x = 0; x < b.Width(); ++x)
            b.Canvas().SetPixels(x, y, (x * 20) | ((y * 20) << 8) | (0x40 << 16));
}

struct TileCase {
    const char* name;
    int bw, bh;
    TRect r;
};

} // namespace

class TileBitmapTable : public ::testing::TestWithParam<TileCase> {};

TEST_P(TileBitmapTable, CoversTheRectangleAndNothingElse)
{
    const TileCase& c = GetParam();
    TBitmap tile;
    tile.SetSize(c.bw, c.bh);
    FillPattern(tile);
    TBitmap target;
    target.SetSize(40, 30);
    target.Canvas().Brush().SetColor(clBlack);
    target.Canvas().FillRect(Rect(0, 0, 40, 30));
    TileBitmap(target.Canvas(), tile, c.r);
    const QImage& img = target.Image();
    SaveRendering(img, std::string("tilebitmap_") + c.name);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            // PtInRect leaves out the right and bottom edges, so an empty or inverted rectangle
            // contains no point and the whole target must still be black.
            const bool inside = PtInRect(c.r, Point(x, y));
            // The pattern starts at the rectangle's corner, not at the canvas origin: in the cut
            // case x = 27 maps to tile column (27 - 5) % 10 = 2.
            const TColor expected = inside ? tile.Canvas().Pixels((x - c.r.Left) % c.bw, (y - c.r.Top) % c.bh) : clBlack;
            ASSERT_EQ(PixelAt(img, x, y), expected) << c.name << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(PaintUtil, TileBitmapTable,
                         ::testing::Values(
                             // 2 rows and 3 columns, the last column 5 wide, the last row 2 high
                             TileCase{"cut", 10, 10, Rect(5, 5, 30, 17)},
                             TileCase{"exact", 10, 5, Rect(0, 0, 40, 30)},
                             TileCase{"smaller", 12, 12, Rect(3, 4, 10, 9)},
                             TileCase{"empty", 10, 10, Rect(5, 5, 5, 20)},
                             TileCase{"inverted", 10, 10, Rect(20, 20, 5, 5)}),
                         [](const auto& info) { return std::string(info.param.name); });

namespace {

// Points the registry lookups at a temporary file for the length of a scope. The destructor first
// switches to a name that is not created here; only then do the members go, and QTemporaryDir
// removes the directory with its contents.
class RegistryFile {
public:
    explicit RegistryFile(const std::string& content)
    {
        FName = FDir.filePath("registry.ini").toStdString();
        // The unnamed stream is closed at the end of this statement, so the content is written out
        // before the file name is handed over.
        std::ofstream(FName) << content;
        SetRegistryFileName(FName);
    }
    ~RegistryFile() { SetRegistryFileName(FDir.filePath("none.ini").toStdString()); }

private:
    QTemporaryDir FDir;
    std::string FName;
};

// Writes the leading bytes of a LOGFONT as a comma-separated hex value. Fifty bytes make a usable
// entry; 49 cuts it short, and 51 appends a zero instead of reading past byte 50.
std::string StatusFontEntry(int height, const char* face, int bytes = 50)
{
    LOGFONT lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = static_cast<std::int16_t>(height);
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    const auto* p = reinterpret_cast<const unsigned char*>(&lf);
    std::string hex = "hex:";
    char buf[4];
    for (int i = 0; i < bytes; ++i) {
        std::snprintf(buf, sizeof buf, "%02x", i < 50 ? p[i] : 0);
        if (i)
            hex += ',';
        hex += buf;
    }
    return "[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]\nStatusFont=" + hex + "\n";
}

// Binds the system functions with the given ones left out.
void Bind(const char* unbound)
{
    if (unbound)
        setenv("UNBOUND_SYSTEM_FUNCTIONS", unbound, 1);
    else
        unsetenv("UNBOUND_SYSTEM_FUNCTIONS");
    // The variable has to be set before this call and is removed right after it, so the choice
    // does not reach a later binding.
    BindOptionalApis();
    unsetenv("UNBOUND_SYSTEM_FUNCTIONS");
}

} // namespace

TEST(PaintUtil, StartUpBindsBothFunctionsAndCreatesTheHintFont)
{
    Bind(nullptr);
    EXPECT_NE(RegQueryValueEx, nullptr);
    EXPECT_NE(SetWindowRgn, nullptr);
    ASSERT_NE(DefaultHintFont, nullptr);
    EXPECT_EQ(DefaultHintFont->Name(), "MS Sans Serif");
    EXPECT_EQ(DefaultHintFont->Size(), 8);
    EXPECT_EQ(DefaultHintFont->Height(), -11);
}

TEST(PaintUtil, StartUpWithoutEitherFunctionLeavesBothNil)
{
    Bind("RegQueryValueEx,SetWindowRgn");
    EXPECT_EQ(RegQueryValueEx, nullptr);
    EXPECT_EQ(SetWindowRgn, nullptr);
    ASSERT_NE(DefaultHintFont, nullptr);
    EXPECT_EQ(DefaultHintFont->Name(), "MS Sans Serif");
    Bind("SetWindowRgn");
    EXPECT_NE(RegQueryValueEx, nullptr);
    EXPECT_EQ(SetWindowRgn, nullptr);
    Bind(nullptr);
}

TEST(PaintUtil, ExitFreesTheHintFont)
{
    Bind(nullptr);
    FreeDefaultHintFont();
    EXPECT_EQ(DefaultHintFont, nullptr);
    FreeDefaultHintFont(); // a second run is harmless
    Bind(nullptr);
    EXPECT_NE(DefaultHintFont, nullptr);
}

TEST(PaintUtil, SystemToolTipFontIsScaledToThePixelsPerInch)
{
    Bind(nullptr);
    RegistryFile file(StatusFontEntry(-11, "MS Sans Serif"));
    HFONT font = nullptr;
    TColor back = 1, text = 1;
    SetSystemToolTipProps(font, 96, back, text);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->LogFont.lfHeight, 14);
    EXPECT_STREQ(font->LogFont.lfFaceName, "MS Sans Serif");
    EXPECT_EQ(back, 0xE1FFFF);
    EXPECT_EQ(text, 0x000000);
    TFont f;
    f.SetHandle(font); // the font takes the handle over and frees it
    EXPECT_EQ(f.Height(), 14);
}

TEST(PaintUtil, SystemToolTipWithoutAUsableValueGivesNoFontButTheColours)
{
    Bind(nullptr);
    const std::string cases[] = {
        "",                                                        // no file at all
        "[HKEY_CURRENT_USER\\Control Panel\\Other]\nStatusFont=hex:00\n", // no key
        "[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]\nMenuFont=hex:00\n", // no value
        StatusFontEntry(-11, "Arial", 49),                         // too short
        StatusFontEntry(-11, "Arial", 51),                         // too long
        "[HKEY_CURRENT_USER\\Control Panel\\Desktop\\WindowMetrics]\nStatusFont=hex:zz\n", // damaged
    };
    for (const std::string& content : cases) {
        RegistryFile file(content);
        // The non-null start value shows that the call itself writes nullptr when it has no font.
        // It also shows that the parameter is output only, since 1 is no address that could be
        // read.
        HFONT font = reinterpret_cast<HFONT>(1);
        TColor back = 1, text = 1;
        SetSystemToolTipProps(font, 96, back, text);
        EXPECT_EQ(font, nullptr) << content;
        EXPECT_EQ(back, 0xE1FFFF);
        EXPECT_EQ(text, 0x000000);
    }
}

TEST(PaintUtil, SystemToolTipWithTheQueryUnboundGivesNoFont)
{
    Bind("RegQueryValueEx");
    RegistryFile file(StatusFontEntry(-11, "MS Sans Serif"));
    HFONT font = reinterpret_cast<HFONT>(1);
    TColor back = 1, text = 1;
    SetSystemToolTipProps(font, 96, back, text);
    EXPECT_EQ(font, nullptr);
    EXPECT_EQ(back, 0xE1FFFF);
    Bind(nullptr);
}
