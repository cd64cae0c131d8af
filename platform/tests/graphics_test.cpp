/*
 * Checks colours, rounding, fonts and bitmaps by calling the drawing classes directly, without a
 * window. Several tests count OnChange calls, since a setter must report a real change once and
 * stay quiet when the value is already there. The font tests follow a TFont through ToQFont to the
 * Qt font, where the face name may be substituted and the letters must stay separate. They depend
 * on the installed fonts.
 */
#include "Bitmap.h"
#include "Graphics.h"

#include <QFontInfo>
#include <QGlyphRun>
#include <QTextLayout>
#include <gtest/gtest.h>

TEST(Graphics, SystemColoursComeFromTheFixedClassicPalette)
{
    // Colours hold blue in the high byte and red in the low one, so 0xE1FFFF is red 255, green
    // 255, blue 225.
    struct Case {
        TColor color;
        TColor rgb;
    } cases[] = {
        {clBtnFace, 0xC0C0C0},  {clBtnShadow, 0x808080}, {clBtnHighlight, 0xFFFFFF}, {clWindowText, 0x000000},
        {clWindow, 0xFFFFFF},   {clWindowFrame, 0},      {clInfoBk, 0xE1FFFF},       {clInfoText, 0},
        {clHighlight, 0x800000}, {clBackground, 0x808000}, {-17, 0x808080},
        // plain colours come back unchanged, highest byte included
        {clRed, 0x0000FF}, {0x0200FF00, 0x0200FF00},
        // an index outside the table gives black
        {-26, 0}, {static_cast<TColor>(0x80000000u), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColorToRGB(c.color), c.rgb) << c.color;
    EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), 0x808080);
}

TEST(Graphics, QtColourConversionKeepsTheChannels)
{
    // 0x123456 splits into blue 0x12, green 0x34 and red 0x56, the reverse of the order QColor
    // takes.
    EXPECT_EQ(ToQColor(0x123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(ToQColor(clBtnShadow), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(FromQColor(QColor(0x56, 0x34, 0x12)), 0x123456);
}

TEST(Graphics, MulDivRoundsHalfAwayFromZero)
{
    // 8 * 96 / 72 is 10.67 and rounds to 11; -11 * 72 / 96 is -8.25 and rounds to -8; 3 / 2 is an
    // exact half and goes up to 2. A divisor of zero gives -1 instead of a division fault.
    EXPECT_EQ(MulDiv(8, 96, 72), 11);
    EXPECT_EQ(MulDiv(-8, 96, 72), -11);
    EXPECT_EQ(MulDiv(-11, 72, 96), -8);
    EXPECT_EQ(MulDiv(3, 1, 2), 2);
    EXPECT_EQ(MulDiv(1, 1, 0), -1);
}

TEST(Graphics, FontSizeAndHeightFollowThePixelsPerInch)
{
    TFont f;
    int changes = 0;
    f.OnChange = [&] { ++changes; };
    f.SetSize(8);
    // A size in points is stored as a negative pixel height: 8 points at 96 pixels per inch give
    // -11. The way back rounds too, so -19 gives 19 * 72 / 96 = 14.25, read as 14.
    EXPECT_EQ(f.Height(), -11);
    EXPECT_EQ(f.Size(), 8);
    EXPECT_EQ(changes, 0); // already 8 points
    f.SetHeight(-19);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(f.Size(), 14);
    f.SetName("Arial");
    f.SetName("Arial");
    f.SetStyle(fsBold);
    f.SetColor(clRed);
    // Height, name, style and colour make four changes; the second "Arial" adds none.
    EXPECT_EQ(changes, 4);
}

TEST(Graphics, AssignCopiesTheAttributesButNotTheChangeEvent)
{
    TFont a, b;
    int aChanges = 0, bChanges = 0;
    a.OnChange = [&] { ++aChanges; };
    b.OnChange = [&] { ++bChanges; };
    b.SetName("Arial");
    b.SetHeight(-19);
    b.SetStyle(fsBold);
    // Setting b up has already raised its own event, so the count restarts here to show that being
    // copied from raises none.
    bChanges = 0;
    a.Assign(b);
    EXPECT_TRUE(a.SameAs(b));
    // Name, height and style all differ, yet the copy reports them as one change.
    EXPECT_EQ(aChanges, 1);
    a.Assign(b);
    EXPECT_EQ(aChanges, 1); // nothing differs
    EXPECT_EQ(bChanges, 0);
    TFont c(b);
    EXPECT_FALSE(static_cast<bool>(c.OnChange));
}

TEST(Graphics, OldFaceNamesMapToInstalledFonts)
{
    EXPECT_EQ(SubstituteFontName("Arial"), "Liberation Sans");
    EXPECT_EQ(SubstituteFontName("MS Sans Serif"), "DejaVu Sans");
    EXPECT_EQ(SubstituteFontName("system"), "DejaVu Sans");
    // A name that has no substitute passes through unchanged.
    EXPECT_EQ(SubstituteFontName("DejaVu Serif"), "DejaVu Serif");
    TFont f;
    f.SetName("Arial");
    f.SetHeight(-19);
    f.SetStyle(fsBold | fsItalic);
    const QFont q = f.ToQFont();
    EXPECT_EQ(q.family(), "Liberation Sans");
    EXPECT_EQ(q.pixelSize(), 19);
    EXPECT_TRUE(q.bold());
    EXPECT_TRUE(q.italic());
    // Masked because the strategy may carry other flags besides this one.
    EXPECT_EQ(q.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
}

TEST(Graphics, TheSystemFaceMapsToABoldFaceOfTheSameSize)
{
    const struct {
        const char* name;
        int height;
        TFontStyles style;
        bool bold;
    } cases[] = {
        {"System", -13, 0, true},
        {"system", -16, 0, true},
        {"System", -13, fsBold, true},
        {"MS Sans Serif", -11, 0, false},
        {"Arial", -13, 0, false},
        {"Arial", -19, fsBold, true},
    };
    for (const auto& c : cases) {
        TFont f;
        f.SetName(c.name);
        f.SetHeight(c.height);
        f.SetStyle(c.style);
        // The bold look of "System" comes from the face and not from the style: a style of 0 still
        // gives a bold QFont, while the same style leaves "Arial" plain.
        const QFont q = f.ToQFont();
        EXPECT_EQ(q.bold(), c.bold) << c.name << " " << c.height;
        EXPECT_EQ(q.pixelSize(), -c.height) << c.name;
        EXPECT_EQ(f.Style(), c.style) << "the style itself stays as stored";
        // The installed face really is a bold one.
        EXPECT_EQ(QFontInfo(q).bold(), c.bold) << c.name;
    }
}

TEST(Graphics, FontTakesOverAHandle)
{
    LOGFONT lf{};
    lf.lfHeight = -13;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = 1;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", "Arial");
    TFont f;
    int changes = 0;
    f.OnChange = [&] { ++changes; };
    // All attributes of the handle arrive as a single change. A null handle leaves the font alone
    // and raises no event.
    f.SetHandle(CreateFontIndirect(lf));
    EXPECT_EQ(f.Name(), "Arial");
    EXPECT_EQ(f.Height(), -13);
    EXPECT_EQ(f.Style(), fsBold | fsItalic);
    EXPECT_EQ(changes, 1);
    f.SetHandle(nullptr);
    EXPECT_EQ(changes, 1);
}

TEST(Bitmap, KeepsEachSideWhileTheOtherIsStillZero)
{
    TBitmap b;
    // A bitmap with one side at zero has no pixels but must remember the other side, so that width
    // and height can be set in either order.
    b.SetHeight(30);
    EXPECT_EQ(b.Height(), 30);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_TRUE(b.Empty());
    b.SetWidth(40);
    EXPECT_EQ(b.Width(), 40);
    EXPECT_EQ(b.Height(), 30);
    EXPECT_FALSE(b.Empty());
    // The last pixel of a 40 x 30 bitmap; new pixels start white.
    EXPECT_EQ(b.Canvas().Pixels(39, 29), clWhite);
    b.SetWidth(0);
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(b.Height(), 30);
    // Unlike SetWidth(0), which keeps the height of 30, assigning null clears both sides.
    b.Assign(nullptr);
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
}

namespace {
// Glyphs that laying out the text in that font gives.
int GlyphCount(const QFont& font, const QString& text)
{
    QTextLayout layout(text, font);
    // The layout yields glyph runs only for lines created between beginLayout and endLayout.
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    int n = 0;
    for (const QGlyphRun& run : layout.glyphRuns())
        n += static_cast<int>(run.glyphIndexes().size());
    return n;
}
} // namespace

TEST(Graphics, TextIsDrawnLetterByLetter)
{
    TFont hintFont;
    hintFont.SetName("MS Sans Serif");
    QFont shaped = hintFont.ToQFont();
    // Replaces the whole strategy that ToQFont chose. The assertion below then proves that this
    // face has joined letters; without such a face the loop could pass while showing nothing.
    shaped.setStyleStrategy(QFont::NoAntialias);
    ASSERT_LT(GlyphCount(shaped, "fiches"), 6) << "the installed face joins \"fi\" when it may";
    for (const char* face : {"MS Sans Serif", "System", "Arial", "Times New Roman"})
        for (const char* word : {"fiches", "définitivement", "ffl"}) {
            TFont f;
            f.SetName(face);
            f.SetHeight(-13);
            const QString text = QString::fromUtf8(word);
            // One glyph per QChar. The text is decoded from UTF-8 first, so an accented letter
            // such as "é" counts once and not as two bytes.
            EXPECT_EQ(GlyphCount(f.ToQFont(), text), text.size()) << face << " " << word;
        }
}
