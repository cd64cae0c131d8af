// TDBText on a real table: the text it shows as the table moves, opens and
// closes, and where its painting goes for each alignment.
#include "DBText.h"

#include "OneColumnForm.h"
#include "RenderTest.h"

#include <gtest/gtest.h>

#include <functional>

using namespace dbase;

namespace {

constexpr TColor FormColor = 0xF0CAA6;
constexpr TColor TextBack = 0xE4FEFD;

// Counts the repaint requests and still passes them on. A test can then see that a table movement
// reached the control even when the text shown stays the same, as after a refresh.
class TCountingText : public TDBText {
public:
    using TDBText::TDBText;
    void Invalidate() override
    {
        ++Invalidations;
        TDBText::Invalidate();
    }
    int Invalidations = 0;
};

// The table is created here but not opened, so a test decides when data arrives. The text's
// background differs from FormColor and its font is red, which lets the pixel checks tell form,
// control and letters apart.
struct TextForm : TOneColumnForm {
    TCountingText* text = nullptr;

    explicit TextForm(const std::vector<std::string>& titles)
    {
        MakeTable("livres.dbf", "TITRE", 40, titles);
        form.Font().SetName("Arial");
        form.Font().SetHeight(-13);
        text = Place<TCountingText>(&form, 16, 43, 325, 17);
        text->SetDataSource(source);
        text->SetDataField("TITRE");
        text->SetColor(TextBack);
        text->Font().SetColor(clRed);
    }
};

// Whether every pixel of the area outside `inside` has the colour.
bool OnlyColourOutside(const QImage& image, const TRect& area, const TRect& inside, TColor colour)
{
    // Right and Bottom are exclusive. An empty `inside` shields nothing, so the whole area must
    // then have the colour.
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (!PtInRect(inside, Point(x, y)) && PixelAt(image, x, y) != colour)
                return false;
    return true;
}

// An empty rectangle gives false, so a text that was given no room fails the check instead of
// passing unseen.
bool AnyOtherColourInside(const QImage& image, const TRect& inside, TColor colour)
{
    for (int y = inside.Top; y < inside.Bottom; ++y)
        for (int x = inside.Left; x < inside.Right; ++x)
            if (PixelAt(image, x, y) != colour)
                return true;
    return false;
}

// Moves a rectangle from the control's own coordinates to those of the form, the ones a rendering
// of the form uses.
TRect Offset(TRect r, int dx, int dy)
{
    return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

} // namespace

TEST(DBText, CreationDefaults)
{
    TDBText t(nullptr);
    EXPECT_EQ(t.Width(), 65);
    EXPECT_EQ(t.Height(), 17);
    EXPECT_EQ(t.Alignment(), taLeftJustify);
    EXPECT_FALSE(t.Transparent());
    EXPECT_EQ(t.DataSource(), nullptr);
    EXPECT_EQ(t.DataField(), "");
    EXPECT_EQ(t.Field(), nullptr);
    EXPECT_EQ(t.FieldText(), "");
}

// The steps share one table, and each starts where the one before it ended. Deleting "Bravo & Cie"
// moves on to "Charlie"; deleting "Delta", the last record, falls back to "Charlie"; prior then
// passes over the deleted record and lands on "Alpha". Reordering the steps changes the expected
// texts.
TEST(DBText, FollowsTheTable)
{
    TextForm f({"Alpha", "Bravo & Cie", "Charlie", "Delta"});
    const struct {
        const char* what;
        std::function<void(TTable&)> action;
        const char* shown;
    } steps[] = {
        {"open", [](TTable& t) { t.Open(); }, "Alpha"},
        {"next", [](TTable& t) { t.Next(); }, "Bravo & Cie"},
        {"delete", [](TTable& t) { t.Delete(); }, "Charlie"},
        {"last", [](TTable& t) { t.Last(); }, "Delta"},
        {"delete the last", [](TTable& t) { t.Delete(); }, "Charlie"},
        {"prior", [](TTable& t) { t.Prior(); }, "Alpha"},
        {"refresh", [](TTable& t) { t.Refresh(); }, "Alpha"},
        {"close", [](TTable& t) { t.Close(); }, ""},
        {"open again", [](TTable& t) { t.Open(); }, "Alpha"},
        {"first", [](TTable& t) { t.First(); }, "Alpha"},
    };
    // Source and field are already set here, but the closed table has no text to give.
    EXPECT_EQ(f.text->FieldText(), "");
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        // The count is taken anew for each step and compared with "greater than", so a step may
        // ask for several repaints but not for none. For "refresh" and the final "first" the text
        // doesn't change, and the count is the part of the check that shows a reaction.
        const int before = f.text->Invalidations;
        s.action(*f.table);
        EXPECT_EQ(f.text->FieldText(), s.shown);
        EXPECT_GT(f.text->Invalidations, before);
    }
    EXPECT_EQ(f.text->Field(), f.field);
}

TEST(DBText, NothingToShowWithoutSourceOrColumn)
{
    TextForm f({"Alpha"});
    f.table->Open();
    const struct {
        const char* what;
        std::function<void(TDBText&)> change;
    } cases[] = {
        {"column the table lacks", [](TDBText& t) { t.SetDataField("NOM"); }},
        {"no field named", [](TDBText& t) { t.SetDataField(""); }},
        {"no source", [](TDBText& t) { t.SetDataSource(nullptr); }},
    };
    // The previous case has broken the link, so each pass first restores source and field. The
    // ASSERT ends the test if that fails, because an empty text afterwards would prove nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        f.text->SetDataSource(f.source);
        f.text->SetDataField("titre"); // names match whatever their case
        ASSERT_EQ(f.text->FieldText(), "Alpha");
        c.change(*f.text);
        EXPECT_EQ(f.text->Field(), nullptr);
        EXPECT_EQ(f.text->FieldText(), "");
        const QImage image = RenderWidget(*f.text);
        // The empty rectangle excludes no pixel: the control must still fill its whole client area
        // with its background, without a letter on it.
        EXPECT_TRUE(OnlyColourOutside(image, f.text->ClientRect(), TRect{}, TextBack));
    }
}

// The source is destroyed before the control. The control has to drop its pointer by itself, since
// both calls below would otherwise use a dead object.
TEST(DBText, SourceGoneLeavesTheTextEmpty)
{
    TextForm f({"Alpha"});
    f.table->Open();
    delete f.source;
    EXPECT_EQ(f.text->DataSource(), nullptr);
    EXPECT_EQ(f.text->FieldText(), "");
}

TEST(DBText, PaintsOneLineAtTheTopWithinItsLayout)
{
    // Forty characters fill the TITRE column completely. The comparison of widths further down
    // decides which expectations apply.
    const std::string longText(40, 'W');
    const struct {
        const char* name;
        TAlignment alignment;
        bool transparent;
        std::string title;
    } cases[] = {
        {"dbtext_left", taLeftJustify, false, "Bravo & Cie"},
        {"dbtext_centre", taCenter, false, "Bravo & Cie"},
        {"dbtext_right", taRightJustify, false, "Bravo & Cie"},
        {"dbtext_centre_transparent", taCenter, true, "Bravo & Cie"},
        {"dbtext_centre_too_long", taCenter, false, longText},
        {"dbtext_right_too_long", taRightJustify, false, longText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TextForm f({c.title});
        f.table->Open();
        f.text->SetAlignment(c.alignment);
        f.text->SetTransparent(c.transparent);

        // Measured with the control's own font, as widths from another font would not match the
        // painted text.
        TPainterCanvas measure;
        measure.SetFont(f.text->Font());
        const TRect client = f.text->ClientRect();
        const TRect r = DBTextRect(measure, c.title, client, c.alignment);
        const int width = measure.TextWidth(c.title); // "&" counts as a character
        const int line = measure.TextHeight(c.title);
        EXPECT_EQ(r.Top, 0);
        EXPECT_EQ(r.Bottom, std::min(line, client.Bottom));
        if (width <= client.Width()) {
            EXPECT_EQ(r.Width(), width);
            // With a client width of 325 and a text 75 wide, the left edge is 0, 125 or 250 for
            // left, centre and right.
            const int left = c.alignment == taLeftJustify ? 0
                           : c.alignment == taCenter      ? (client.Width() - width) / 2
                                                          : client.Width() - width;
            EXPECT_EQ(r.Left, left);
        } else {
            // A text that is too wide gets the full client width whatever its alignment, so it is
            // cut at the control's edges.
            EXPECT_EQ(r.Left, client.Left);
            EXPECT_EQ(r.Right, client.Right);
        }

        // Rendered with its parent, so that the text's surroundings show too.
        const QImage image = RenderWidget(f.form);
        // The control lies at 16,43 and measures 325 by 17; the saved part adds a margin of 8
        // pixels on each side, hence 341 by 33 from 8,35.
        SaveRendering(image.copy(8, 35, 341, 33), c.name);
        const TRect placed = Offset(r, f.text->Left(), f.text->Top());
        const TRect control = Offset(client, f.text->Left(), f.text->Top());
        // A transparent text leaves the form's colour visible between its letters.
        const TColor back = c.transparent ? FormColor : TextBack;
        EXPECT_TRUE(OnlyColourOutside(image, control, placed, back));
        EXPECT_TRUE(AnyOtherColourInside(image, placed, back));
        // Nothing beyond the control, a cut text included.
        EXPECT_TRUE(OnlyColourOutside(image, Rect(0, 30, 400, 70), control, FormColor));
    }
}
