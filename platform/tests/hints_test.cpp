/*
 * Checks how a hint is found, shown and taken away. ActivateHint is given a screen point, finds
 * the control there, takes the hint from it or from a parent, and shows the short part in the
 * application's one hint window; CancelHint, a press or a move to another control hides it. The
 * window exists only while hints are switched on. Application, Screen and HintWindowClass are
 * shared by all tests, so each change to them has to be undone.
 */
#include "Application.h"
#include "Forms.h"
#include "Hints.h"
#include "Panel.h"
#include "Screen.h"

#include <QDir>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A hint window of another class, to see which class the application makes.
class TOtherHintWindow : public THintWindow {
public:
    using THintWindow::THintWindow;
};

struct HintForm : ::testing::Test {
    TForm form;
    TPanel* bar = nullptr;     // ShowHint, with a hint of two parts
    TPanel* inside = nullptr;  // on bar, no hint of its own, takes bar's ShowHint
    TPanel* silent = nullptr;  // a hint but ShowHint False
    // Switches hints on first, so that the hint window exists whatever an earlier test left
    // behind. The form must be exposed before the tests send it mouse events or convert points
    // through its geometry.
    void SetUp() override
    {
        Application->SetShowHint(true);
        form.SetBounds(40, 30, 308, 227); // client at (40, 30), 300 x 200
        bar = Place(10, 10, 120, 60, &form);
        bar->SetHint("Quitter le programme|Ferme la fen\u00eatre");
        bar->SetShowHint(true);
        inside = Place(5, 5, 20, 20, bar);
        silent = Place(150, 10, 60, 60, &form);
        silent->SetHint("Jamais");
        form.move(40, 30);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // The application outlives the form, so a hint still showing for one of its controls is
    // cancelled before the form goes.
    void TearDown() override { Application->CancelHint(); }
    // The form owns each panel whatever the parent, so the parent argument decides only the
    // nesting and what the coordinates are relative to.
    TPanel* Place(int l, int t, int w, int h, TWinControl* parent)
    {
        auto* p = new TPanel(&form);
        p->SetParent(parent);
        p->SetBounds(l, t, w, h);
        return p;
    }
    // A point of the form's client area on the screen.
    TPoint OnScreen(int x, int y) const { return Point(form.geometry().left() + x, form.geometry().top() + y); }
};

} // namespace

TEST(Hints, ShortAndLongPartsAreSplitAtTheFirstBar)
{
    // Without a bar the whole text serves as both parts. Only the first bar splits, so "a|b|c"
    // keeps "b|c" as its long part.
    const struct {
        const char* hint;
        const char* shortPart;
        const char* longPart;
    } cases[] = {
        {"Quitter", "Quitter", "Quitter"},
        {"Court|Long", "Court", "Long"},
        {"a|b|c", "a", "b|c"},
        {"|Long", "", "Long"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetShortHint(c.hint), c.shortPart) << c.hint;
        EXPECT_EQ(GetLongHint(c.hint), c.longPart) << c.hint;
    }
}

TEST_F(HintForm, ShowHintAndTheHintComeFromTheParentsWhereTheControlHasNone)
{
    EXPECT_TRUE(ShowsHint(*bar));
    EXPECT_TRUE(ShowsHint(*inside));
    EXPECT_FALSE(ShowsHint(*silent));
    EXPECT_FALSE(ShowsHint(form));
    // The search through the parents returns the hint whole, with both parts; splitting it is a
    // separate step.
    EXPECT_EQ(GetHint(inside), bar->Hint());
    EXPECT_EQ(GetHint(&form), "");
    // An explicit value cuts the panel off from its parent's setting, and SetParentShowHint(true)
    // ties it back to bar, which shows hints.
    inside->SetShowHint(false);
    EXPECT_FALSE(ShowsHint(*inside));
    inside->SetParentShowHint(true);
    EXPECT_TRUE(ShowsHint(*inside));
}

TEST_F(HintForm, TheHintShowsAtThePointerWithItsShortPartAndTheHintColour)
{
    Application->SetHintColor(0x80FFFF);
    // bar starts at (10, 10) and inside at (5, 5) within it, so inside covers 15 to 34 in both
    // directions of the client area. The point lies on inside, but the text comes from bar.
    const TPoint p = OnScreen(20, 20);
    EXPECT_EQ(FindControlAt(p), inside);
    Application->ActivateHint(p);
    THintWindow* w = Application->HintWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(Application->HintActive());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Caption(), "Quitter le programme");
    EXPECT_EQ(w->Color(), 0x80FFFF);
    EXPECT_EQ(w->Left(), p.X);
    // The window opens 20 pixels below the pointer, with its left edge at the pointer.
    EXPECT_EQ(w->Top(), p.Y + 20);
    // DT_CALCRECT draws nothing: it fits the rectangle to the text, starting from the screen width
    // as the limit for wrapping. The window is then 6 pixels wider and 2 higher than the text.
    TRect measured = Rect(0, 0, Screen->Width(), 0);
    DrawText(w->Canvas(), "Quitter le programme", -1, measured, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    EXPECT_EQ(w->Height(), measured.Bottom + 2);
    EXPECT_EQ(w->Width(), measured.Right + 6);

    // The plain window: its colour inside a 1-pixel frame.
    QImage image(w->size(), QImage::Format_RGB32);
    // Magenta occurs nowhere in the window, so a pixel that was not painted would fail the colour
    // checks.
    image.fill(Qt::magenta);
    w->render(&image);
    EXPECT_EQ(FromQColor(image.pixelColor(0, 0)), clBlack);
    EXPECT_EQ(FromQColor(image.pixelColor(w->Width() - 1, w->Height() - 1)), clBlack);
    EXPECT_EQ(FromQColor(image.pixelColor(1, w->Height() - 2)), 0x80FFFF);
    // The picture is saved only when the variable names a directory; the checks do not depend on
    // it.
    const QByteArray dir = qgetenv("TEST_OUTPUT_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        image.save(QString::fromLocal8Bit(dir) + "/hints_plain_window.png");
    }

    Application->CancelHint();
    // Cancelling hides the window but does not free it, so w stays valid here.
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(Application->HintActive());
}

TEST_F(HintForm, NoHintWithoutShowHintOrWithoutAHint)
{
    // silent covers x from 150 to 209 and y from 10 to 69, so the point is on a control that has a
    // hint, and only its ShowHint setting holds it back.
    Application->ActivateHint(OnScreen(160, 20)); // silent: ShowHint False
    EXPECT_FALSE(Application->HintActive());
    Application->ActivateHint(OnScreen(250, 150)); // the form: no hint
    EXPECT_FALSE(Application->HintActive());
    Application->ActivateHint(OnScreen(-500, -500)); // off the windows
    EXPECT_FALSE(Application->HintActive());
    EXPECT_EQ(FindControlAt(OnScreen(-500, -500)), nullptr);
}

TEST_F(HintForm, APressOrAMoveOntoAnotherControlHidesTheHint)
{
    Application->ActivateHint(OnScreen(20, 20));
    THintWindow* w = Application->HintWindow();
    ASSERT_TRUE(w->isVisible());
    // The events go to the native window and not to a panel, so they pass through Qt's normal
    // delivery, where the application can see them.
    QTest::mousePress(form.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    QTest::mouseRelease(form.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(Application->HintActive());

    Application->ActivateHint(OnScreen(20, 20));
    ASSERT_TRUE(w->isVisible());
    // (22, 21) is still within inside, which ends at 34; (160, 30) is on silent.
    QTest::mouseMove(form.windowHandle(), QPoint(22, 21)); // the same control: stays
    EXPECT_TRUE(w->isVisible());
    QTest::mouseMove(form.windowHandle(), QPoint(160, 30)); // another control
    EXPECT_FALSE(w->isVisible());
}

TEST_F(HintForm, SwitchingHintsOffFreesTheWindowAndOnMakesOneOfTheCurrentClass)
{
    // A QPointer turns null when its object is deleted, which lets the test see that the window
    // was really freed.
    QPointer<THintWindow> old = Application->HintWindow();
    ASSERT_TRUE(old);
    Application->SetShowHint(true); // the value it has: nothing happens
    EXPECT_EQ(Application->HintWindow(), old.data());

    Application->SetShowHint(false);
    EXPECT_FALSE(old);
    EXPECT_EQ(Application->HintWindow(), nullptr);
    Application->ActivateHint(OnScreen(20, 20));
    EXPECT_FALSE(Application->HintActive());
    Application->CancelHint(); // does nothing while hints are off

    // The class and the colour are both set while no window exists. They are picked up when
    // SetShowHint(true) makes the next one.
    HintWindowClass = &HintWindowOf<TOtherHintWindow>;
    Application->SetHintColor(0x00FF00);
    Application->SetShowHint(true);
    THintWindow* made = Application->HintWindow();
    EXPECT_NE(dynamic_cast<TOtherHintWindow*>(made), nullptr);
    EXPECT_EQ(made->Color(), 0x00FF00);

    // Putting the class back is not enough: the window of the other class stays until hints are
    // switched off and on again.
    HintWindowClass = &HintWindowOf<THintWindow>;
    Application->SetShowHint(false);
    Application->SetShowHint(true);
    EXPECT_EQ(dynamic_cast<TOtherHintWindow*>(Application->HintWindow()), nullptr);
    Application->SetHintColor(0x80FFFF);
}

TEST(Hints, AFixedScreenSizeStandsInForTheRealOne)
{
    const int realWidth = Screen->Width();
    Screen->SetFixedSize(640, 480);
    EXPECT_EQ(Screen->Width(), 640);
    EXPECT_EQ(Screen->Height(), 480);
    // A size of zero ends the fixed size and brings the real screen back for the tests that
    // follow.
    Screen->SetFixedSize(0, 0);
    EXPECT_EQ(Screen->Width(), realWidth);
    EXPECT_GT(realWidth, 0);
}
