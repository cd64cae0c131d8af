// TDBNavigator on a real table: the buttons' places, what each press does,
// when the buttons are enabled, the question before a delete, the faces.
#include "DBNavigator.h"

#include "DatabaseError.h"
#include "Dialogs.h"
#include "OneColumnForm.h"
#include "RenderTest.h"

#include <gtest/gtest.h>

#include <QTest>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

using namespace dbase;

namespace {

// In enum order, which States() and the tables indexed by button rely on.
constexpr TNavigateBtn kAll[] = {nbFirst, nbPrior, nbNext, nbLast, nbDelete};

struct NavigatorForm : ::testing::Test, TOneColumnForm {
    TDialogScript script;
    TDialogScript* previous = SetDialogScript(&script);
    TDBNavigator* nav = nullptr;

    // The earlier script goes back while `script` still exists, so the dialogs are never left
    // pointing at a dead object.
    ~NavigatorForm() override { SetDialogScript(previous); }

    void Make(const std::vector<std::string>& names, int width = 321)
    {
        MakeTable("eleves.dbf", "NOM", 20, names);
        nav = Place<TDBNavigator>(&form, 16, 8, width, 25);
        // Attached before the table opens, so the first enabling of the buttons has to come
        // through the data link.
        nav->SetDataSource(source);
        table->Open();
        form.ShowActive();
    }

    std::string Current() const { return table->IsEmpty() ? "(none)" : field->AsString(); }

    std::vector<std::string> Records() const
    {
        std::vector<std::string> out;
        // The scan moves the real table, and the bookmark brings back the record but not
        // necessarily Bof and Eof. Check States() before calling this.
        TBookmark b = table->GetBookmark();
        for (table->First(); !table->Eof(); table->Next())
            out.push_back(field->AsString());
        if (b) {
            table->GotoBookmark(b);
            table->FreeBookmark(b);
        }
        return out;
    }

    // Enabled state of the five buttons as "FPNLD", "-" for a disabled one.
    std::string States() const
    {
        std::string s;
        // The enum value picks the letter: nbNext is 2 and gives "N".
        for (TNavigateBtn b : kAll)
            s += nav->Buttons(b)->Enabled() ? "FPNLD"[b] : '-';
        return s;
    }

    // A mouse click at the middle of the button, found by where it lies.
    void Press(TNavigateBtn b)
    {
        TNavButton* button = nav->Buttons(b);
        const QPoint centre(button->Left() + button->Width() / 2, button->Top() + button->Height() / 2);
        // Looking the widget up by position also proves that the button is visible and not covered
        // by another.
        QWidget* hit = nav->childAt(centre);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(hit, button);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(nav, centre));
    }
};

// Heights of the glyph's columns of `colour` pixels, left to right, within the rectangle.
std::vector<int> ColumnHeights(const QImage& image, const TRect& r, TColor colour)
{
    std::vector<int> out;
    for (int x = r.Left; x < r.Right; ++x) {
        // Counts matching pixels, whether or not they touch, so a column without any gives 0, as
        // the gap beside a bar does.
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            n += PixelAt(image, x, y) == colour;
        out.push_back(n);
    }
    return out;
}

// The smallest rectangle holding every pixel of that colour within the area.
TRect BoundsOf(const QImage& image, const TRect& area, TColor colour)
{
    // Starts inside out, so that the first match sets all four sides. With no match it is returned
    // that way, which the test of the faces uses to prove a colour absent.
    TRect b{area.Right, area.Bottom, area.Left, area.Top};
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x)
            if (PixelAt(image, x, y) == colour) {
                b.Left = std::min(b.Left, x);
                b.Top = std::min(b.Top, y);
                // Right and bottom lie one past the last pixel, as in the other rectangles.
                b.Right = std::max(b.Right, x + 1);
                b.Bottom = std::max(b.Bottom, y + 1);
            }
    return b;
}

} // namespace

TEST(NavigatorLayout, EqualWidthsWithTheRemainderSpread)
{
    // In 321 / 5 the one spare pixel falls to the middle button, from (642 + 2) / 5 = 128 to (963
    // + 2) / 5 = 193. In 243 / 5 the three spare ones go to the first, third and fifth.
    const struct {
        int width, count;
        std::vector<int> lefts, widths;
    } cases[] = {
        {321, 5, {0, 64, 128, 193, 257}, {64, 64, 65, 64, 64}},
        {336, 5, {0, 67, 134, 202, 269}, {67, 67, 68, 67, 67}},
        {243, 5, {0, 49, 97, 146, 194}, {49, 48, 49, 48, 49}},
        {100, 3, {0, 33, 67}, {33, 34, 33}},
        {60, 1, {0}, {60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const std::vector<TRect> r = NavigatorButtonRects(c.width, 25, c.count);
        ASSERT_EQ(r.size(), c.lefts.size());
        for (std::size_t i = 0; i < r.size(); ++i) {
            EXPECT_EQ(r[i].Left, c.lefts[i]);
            EXPECT_EQ(r[i].Width(), c.widths[i]);
            EXPECT_EQ(r[i].Top, 0);
            EXPECT_EQ(r[i].Bottom, 25);
        }
    }
    EXPECT_TRUE(NavigatorButtonRects(321, 25, 0).empty());
    // Any row: the buttons touch, fill it, and differ by one pixel at most.
    for (int count = 1; count <= 5; ++count)
        for (int width = 0; width <= 400; ++width) {
            const std::vector<TRect> r = NavigatorButtonRects(width, 25, count);
            // The two extremes start at the opposite ends of the possible range, so the first
            // button replaces both.
            int x = 0, least = width, most = 0;
            for (const TRect& b : r) {
                // Each button must start where the one before ended; with the check of x after the
                // loop this proves that the row is filled without gaps.
                ASSERT_EQ(b.Left, x);
                x = b.Right;
                least = std::min(least, b.Width());
                most = std::max(most, b.Width());
            }
            ASSERT_EQ(x, width);
            ASSERT_LE(most - least, 1) << width << " / " << count;
        }
}

TEST_F(NavigatorForm, ButtonsOfTheTwoWindowWidths)
{
    Make({"A"});
    // Each list has a sixth entry, the right end of the row, so that lefts[b + 1] - lefts[b] gives
    // a width for the last button too.
    const struct {
        int width;
        std::vector<int> lefts;
    } cases[] = {{321, {0, 64, 128, 193, 257, 321}}, {336, {0, 67, 134, 202, 269, 336}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        nav->SetBounds(8, 4, c.width, 25);
        for (TNavigateBtn b : kAll) {
            TNavButton* button = nav->Buttons(b);
            EXPECT_EQ(button->Index(), b);
            EXPECT_TRUE(button->isVisible());
            EXPECT_EQ(button->Left(), c.lefts[b]);
            EXPECT_EQ(button->Width(), c.lefts[b + 1] - c.lefts[b]);
            EXPECT_EQ(button->Top(), 0);
            EXPECT_EQ(button->Height(), 25);
        }
    }
}

TEST_F(NavigatorForm, HiddenButtonsLeaveTheRowToTheOthers)
{
    Make({"A"});
    // Three buttons share 321 pixels evenly, 107 each, so the expected places are 0, 107 and 214.
    nav->SetVisibleButtons({nbPrior, nbNext, nbDelete});
    EXPECT_FALSE(nav->Buttons(nbFirst)->isVisible());
    EXPECT_FALSE(nav->Buttons(nbLast)->isVisible());
    EXPECT_EQ(nav->Buttons(nbPrior)->Left(), 0);
    EXPECT_EQ(nav->Buttons(nbNext)->Left(), 107);
    EXPECT_EQ(nav->Buttons(nbDelete)->Left(), 214);
    EXPECT_EQ(nav->Buttons(nbDelete)->Width(), 107);
    nav->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbDelete});
    EXPECT_TRUE(nav->Buttons(nbFirst)->isVisible());
    EXPECT_EQ(nav->Buttons(nbDelete)->Left(), 257);
}

TEST_F(NavigatorForm, Hints)
{
    Make({"A"});
    nav->SetShowHint(true);
    EXPECT_TRUE(nav->ShowHint());
    const char* hints[] = {"Premier enregistrement", "Enregistrement précédent", "Enregistrement suivant",
                           "Dernier enregistrement", "Supprimer l'enregistrement"};
    for (TNavigateBtn b : kAll) {
        EXPECT_EQ(nav->Buttons(b)->Hint(), hints[b]);
        EXPECT_TRUE(nav->Buttons(b)->ParentShowHint()); // the navigator's ShowHint decides
    }
}

TEST_F(NavigatorForm, EachButtonMovesTheTable)
{
    Make({"A", "B", "C", "D"});
    // The steps form one walk: each starts where the one before left the table, so they cannot be
    // reordered.
    const struct {
        TNavigateBtn button;
        const char* current;
        const char* states;
    } steps[] = {
        {nbNext, "B", "FPNLD"},  {nbNext, "C", "FPNLD"}, {nbLast, "D", "FP--D"}, {nbPrior, "C", "FPNLD"},
        {nbFirst, "A", "--NLD"}, {nbNext, "B", "FPNLD"}, {nbPrior, "A", "FPNLD"},
        // The table finds its start only when asked to go further back.
        {nbPrior, "A", "--NLD"}, {nbLast, "D", "FP--D"}, {nbFirst, "A", "--NLD"},
    };
    ASSERT_EQ(Current(), "A");
    // A freshly opened table already knows that it is at its start, so the two back buttons begin
    // disabled.
    ASSERT_EQ(States(), "--NLD");
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string("FPNLD").substr(s.button, 1) + " to " + s.current);
        Press(s.button);
        EXPECT_EQ(Current(), s.current);
        EXPECT_EQ(States(), s.states);
    }
    // Moves never ask anything.
    EXPECT_TRUE(script.Boxes.empty());
}

TEST_F(NavigatorForm, ButtonsEnabledOnlyWhereTheyCanAct)
{
    Make({"A", "B", "C"});
    // Each setup starts from B, the second of three records. The plain Next therefore lands on C,
    // the last one, and the forward buttons still stay enabled, because the table has not yet
    // tried to go past it.
    const struct {
        const char* what;
        std::function<void(NavigatorForm&)> setup;
        const char* states;
    } cases[] = {
        {"at the first record", [](NavigatorForm& f) { f.table->First(); }, "--NLD"},
        {"in the middle", [](NavigatorForm& f) { f.table->Next(); }, "FPNLD"},
        {"at the end", [](NavigatorForm& f) { f.table->Last(); }, "FP--D"},
        {"a scan to the end",
         [](NavigatorForm& f) {
             for (f.table->First(); !f.table->Eof(); f.table->Next()) {
             }
         },
         "FP--D"},
        {"back past the start",
         [](NavigatorForm& f) {
             f.table->Prior();
             f.table->Prior();
         },
         "--NLD"},
        {"table closed", [](NavigatorForm& f) { f.table->Close(); }, "-----"},
        {"no source", [](NavigatorForm& f) { f.nav->SetDataSource(nullptr); }, "-----"},
        {"source without table", [](NavigatorForm& f) { f.source->SetDataSet(nullptr); }, "-----"},
        {"navigator disabled", [](NavigatorForm& f) { f.nav->SetEnabled(false); }, "-----"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Earlier cases detach the source or the table, close it or disable the navigator, so all
        // of it is put back before each case.
        source->SetDataSet(table);
        nav->SetDataSource(source);
        nav->SetEnabled(true);
        table->Open();
        table->First();
        table->Next();
        // With all five enabled beforehand, any dash seen afterwards comes from the setup.
        ASSERT_EQ(States(), "FPNLD");
        c.setup(*this);
        EXPECT_EQ(States(), c.states);
    }
    // Enabled again, the navigator looks at the table once more.
    nav->SetEnabled(true);
    // The last case left the navigator disabled with the table on B, so enabling it is the only
    // change here.
    EXPECT_EQ(States(), "FPNLD");
}

TEST_F(NavigatorForm, EmptyTableDisablesEverything)
{
    Make({});
    EXPECT_TRUE(table->Active());
    EXPECT_EQ(States(), "-----");
    // Called in code because the buttons are disabled; this reaches the check for an empty table
    // inside BtnClick.
    nav->BtnClick(nbDelete); // nothing to ask about
    nav->BtnClick(nbNext);
    EXPECT_TRUE(script.Boxes.empty());
}

TEST_F(NavigatorForm, DisabledButtonsAndAClosedTableDoNothing)
{
    Make({"A", "B", "C"});
    table->Next();
    nav->SetEnabled(false);
    // Sent straight to the widget, at a point well inside a button 64 pixels wide, so only the
    // disabled state can stop it.
    QTest::mouseClick(nav->Buttons(nbFirst), Qt::LeftButton, {}, QPoint(30, 12));
    QTest::mouseClick(nav->Buttons(nbDelete), Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_EQ(Current(), "B");
    nav->SetEnabled(true);
    table->Close();
    // BtnClick must return before it touches the table: no exception, no question, and the table
    // stays closed.
    for (TNavigateBtn b : kAll)
        nav->BtnClick(b);
    EXPECT_FALSE(table->Active());
    EXPECT_TRUE(script.Boxes.empty());
}

TEST_F(NavigatorForm, DeleteAsksFirst)
{
    Make({"A", "B", "C"});
    // The cases share one table and use it up: A B C survives the "no", then A, C and B are
    // deleted in turn. Each list of expected records is the starting point of the next case.
    const struct {
        const char* what;
        std::function<void(TTable&)> go;
        TModalResult answer;
        std::vector<std::string> left;
        const char* current;
        const char* states;
    } cases[] = {
        {"no keeps it", [](TTable& t) { t.Next(); }, mrNo, {"A", "B", "C"}, "B", "FPNLD"},
        {"yes deletes it, the next becomes current", [](TTable& t) { t.First(); }, mrYes, {"B", "C"}, "B",
         "FPNLD"},
        {"the last: the one before becomes current", [](TTable& t) { t.Last(); }, mrYes, {"B"}, "B", "FPNLD"},
        {"the only record: nothing left", [](TTable& t) { t.First(); }, mrYes, {}, "(none)", "-----"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.go(*table);
        script.Boxes.clear();
        // Exactly one answer is supplied; the list being empty afterwards shows that the question
        // took it.
        script.Buttons = {c.answer};
        Press(nbDelete);
        ASSERT_EQ(script.Boxes.size(), 1u);
        const TShownBox& box = script.Boxes[0];
        EXPECT_EQ(box.Title, "Confirmation");
        EXPECT_EQ(box.Text, "Supprimer l'enregistrement ?");
        EXPECT_EQ(box.Buttons, (std::vector<std::string>{"&Oui", "&Non"}));
        EXPECT_EQ(box.Type, mtConfirmation);
        EXPECT_FALSE(box.Plain);
        EXPECT_TRUE(script.Buttons.empty());
        EXPECT_EQ(Current(), c.current);
        // Must come before Records(), whose scan moves the table.
        EXPECT_EQ(States(), c.states);
        EXPECT_EQ(Records(), c.left);
    }
    // Written to the file: a fresh open sees the same.
    table->Close();
    table->Open();
    EXPECT_EQ(States(), "-----");
}

TEST_F(NavigatorForm, AFailingMoveIsShownNotThrownAtTheUser)
{
    Make({"A", "B", "C"});
    // The file loses its last records behind the table's back.
    const std::string path = dir.File("eleves.dbf");
    // A record takes 21 bytes, the deletion flag and 20 characters. Cutting two of them and the
    // end-of-file byte, 43 bytes in all, leaves only A in the file while the open table still
    // counts three.
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(ReadFileBytes(path).size() - 2 * 21 - 1)), 0);
    Press(nbLast);
    ASSERT_EQ(script.Boxes.size(), 1u);
    EXPECT_EQ(script.Boxes[0].Title, "Erreur");
    EXPECT_EQ(script.Boxes[0].Text, "Cannot read a record of table: " + path + " (Input/output error)");
    EXPECT_EQ(script.Boxes[0].Buttons, (std::vector<std::string>{"&OK"}));
    // The failed move must not lose the record that was current before it.
    EXPECT_EQ(Current(), "A");
    // Called by a program, the same error reaches it.
    EXPECT_THROW(nav->BtnClick(nbLast), EDatabaseError);
}

TEST_F(NavigatorForm, ProgramsPressButtonsInCode)
{
    Make({"A", "B", "C"});
    nav->BtnClick(nbLast);
    EXPECT_EQ(Current(), "C");
    nav->BtnClick(nbPrior);
    EXPECT_EQ(Current(), "B");
    script.Buttons = {mrYes};
    nav->BtnClick(nbDelete);
    // With B deleted from the middle, the record after it becomes current.
    EXPECT_EQ(Current(), "C");
    EXPECT_EQ(Records(), (std::vector<std::string>{"A", "C"}));
    nav->BtnClick(nbFirst);
    EXPECT_EQ(Current(), "A");
}

TEST_F(NavigatorForm, FacesAndGlyphs)
{
    Make({"A", "B"}, 321);
    // The system colours are turned into plain RGB values, so that they can be compared with
    // pixels of the image.
    const TColor text = ColorToRGB(clBtnText), shadow = ColorToRGB(clBtnShadow),
                 light = ColorToRGB(clBtnHighlight), face = ColorToRGB(clBtnFace), frame = ColorToRGB(clWindowFrame);
    // Column heights for each button in enum order. The first button reads 9, 9 for the bar, 0 for
    // the gap, then the triangle growing from its tip.
    const std::vector<int> columns[] = {
        {9, 9, 0, 1, 3, 5, 7, 9}, {1, 3, 5, 7, 9}, {9, 7, 5, 3, 1}, {9, 7, 5, 3, 1, 0, 9, 9}, {2, 2, 2, 2, 2, 2, 2, 2, 2}};
    // At the first record: first and prior disabled.
    QImage image = RenderWidget(*nav);
    SaveRendering(image, "dbnavigator_321_first");
    for (TNavigateBtn b : kAll) {
        SCOPED_TRACE(b);
        TNavButton* button = nav->Buttons(b);
        const TRect r = Rect(button->Left(), 0, button->Left() + button->Width(), 25);
        const TRect glyph = NavigatorGlyphRect(b, r);
        // The table stands at its start here, so exactly these two are disabled.
        const bool enabled = b != nbFirst && b != nbPrior;
        EXPECT_EQ(button->Enabled(), enabled);
        // Raised: light at the top left, the frame at the bottom right, shadow inside it.
        EXPECT_EQ(PixelAt(image, r.Left, 0), light);
        // Row 23 is the last one of the light left edge; row 24 belongs to the frame.
        EXPECT_EQ(PixelAt(image, r.Left, 23), light);
        EXPECT_EQ(PixelAt(image, r.Right - 1, 24), frame);
        EXPECT_EQ(PixelAt(image, r.Right - 2, 12), shadow);
        EXPECT_EQ(PixelAt(image, r.Left + 3, 3), face);
        const TColor ink = enabled ? text : shadow;
        // The search leaves out the borders, above all the shadow lines at Right - 2 and row 23: a
        // disabled glyph has that same colour, and they would stretch its bounds.
        EXPECT_EQ(BoundsOf(image, Rect(r.Left + 1, 1, r.Right - 2, 23), ink), glyph);
        EXPECT_EQ(ColumnHeights(image, glyph, ink), columns[b]);
        if (!enabled) {
            // The inside-out rectangle means that no pixel of the normal text colour was found.
            EXPECT_EQ(BoundsOf(image, Rect(r.Left + 1, 1, r.Right - 2, 23), text), (TRect{r.Right - 2, 23, r.Left + 1, 1}));
            // One column right of the glyph only the shifted light copy shows. Its tallest column
            // covers rows Top + 1 to Top + 9, so Top + 5 is its middle.
            EXPECT_EQ(PixelAt(image, glyph.Right, glyph.Top + 5), light); // the embossed copy
        }
    }

    // Held down: sunken, the glyph one pixel down and right; up again, a click.
    TNavButton* next = nav->Buttons(nbNext);
    QTest::mousePress(next, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_TRUE(next->Down());
    // Only the button is rendered, so pixel positions now count from its own corner and not from
    // the navigator's.
    image = RenderWidget(*next);
    SaveRendering(image, "dbnavigator_next_down");
    EXPECT_EQ(PixelAt(image, 0, 0), shadow);
    EXPECT_EQ(PixelAt(image, next->Width() - 1, 24), light);
    // The same shifted area that Paint uses for a pressed button.
    const TRect moved = NavigatorGlyphRect(nbNext, Rect(1, 1, next->Width() + 1, 26));
    EXPECT_EQ(BoundsOf(image, Rect(1, 1, next->Width() - 1, 24), text), moved);
    // Dragged off the button it comes up; back over it, down again.
    QTest::mouseMove(next, QPoint(30, 40));
    EXPECT_FALSE(next->Down());
    QTest::mouseMove(next, QPoint(30, 12));
    EXPECT_TRUE(next->Down());
    QTest::mouseRelease(next, Qt::LeftButton, {}, QPoint(30, 12));
    EXPECT_FALSE(next->Down());
    // The release came over the button, so the whole press counts as one click and moves from A to
    // B.
    EXPECT_EQ(Current(), "B");

    nav->SetBounds(8, 4, 336, 25);
    // Saved as a picture only; nothing is compared at this width.
    SaveRendering(RenderWidget(*nav), "dbnavigator_336_second");
}
