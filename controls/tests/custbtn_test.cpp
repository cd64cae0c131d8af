/*
 * Checks the shadow button in three ways: as plain geometry, as rendered pixels and as a control
 * that takes mouse and keys. The layout function is first held against fixed numbers, and the
 * pixel tests then use it to find where border, focus rectangle and caption have to be. ButtonForm
 * puts counting buttons on a test form and gathers their clicks, while the buttons record repaints
 * and the pressed state they had in each paint. The key tests also drive an LED radio button,
 * which has to treat a held space bar in the same way.
 */
#include "Custbtn.h"

#include "PaintUtil.h"
#include "RenderTest.h"
#include "TestForm.h"
#include "Toggler.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

namespace {

// Records each Invalidate call and the value of IsDown at the start of each Paint, then lets the
// real button do its work. Tests reset the records themselves, because creating and showing a
// button can already add to them.
class TCountingButton : public TShadowButton {
public:
    using TShadowButton::TShadowButton;
    void Invalidate() override
    {
        ++Invalidations;
        TShadowButton::Invalidate();
    }
    void Paint() override
    {
        DownInPaint.push_back(IsDown());
        TShadowButton::Paint();
    }
    int Invalidations = 0;
    std::vector<bool> DownInPaint;
};

constexpr TColor FormColor = 0xF0CAA6;

struct ButtonForm : ::testing::Test {
    TTestForm form;
    int clicks = 0;
    // The buttons share one click counter; a test that has to tell them apart replaces OnClick.
    TCountingButton* Add(const std::string& caption, int left, int top, int width = 109, int height = 33)
    {
        auto* b = Place<TCountingButton>(&form, left, top, width, height);
        b->SetCaption(caption);
        b->Font().SetName("Arial");
        b->Font().SetHeight(-11);
        b->OnClick = [this](TComponent*) { ++clicks; };
        return b;
    }
};

void SendKey(QWidget* w, QEvent::Type type, Qt::Key key)
{
    QKeyEvent e(type, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "");
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(ShadowButton, CreationDefaults)
{
    TShadowButton b(nullptr);
    EXPECT_EQ(b.Width(), 89);
    EXPECT_EQ(b.Height(), 33);
    EXPECT_TRUE(b.TabStop());
    EXPECT_EQ(b.BorderColor(), 0);
    EXPECT_EQ(b.FaceColor(), 0xFFFFFF);
    // The same value as clBtnShadow: the setter test below assigns that name and gets no repaint.
    EXPECT_EQ(b.ShadowColor(), -17);
    EXPECT_EQ(b.ShadowOffset(), 4);
    EXPECT_EQ(b.TextAlignment(), taCenter);
    EXPECT_TRUE(b.Bitmap().Empty());
    EXPECT_FALSE(b.EraseBackground());
    EXPECT_FALSE(b.IsDown());
    EXPECT_FALSE(b.Default());
    EXPECT_TRUE(b.ParentColor());
    EXPECT_EQ(b.WindowStyle() & BS_TYPEMASK, BS_OWNERDRAW);
}

TEST(ShadowButton, LayoutOfA109By33Button)
{
    // The offset of 4 is taken off the face, 109 - 4 = 105 by 33 - 4 = 29, and the shadow has the
    // same size but starts at (4, 4). Picture, focus rectangle and caption lie 1, 3 and 5 pixels
    // inside the face on each side.
    TShadowButtonLayout l = ShadowButtonLayout(109, 33, 4, false, false, true);
    EXPECT_EQ(l.Shadow, Rect(4, 4, 109, 33));
    EXPECT_EQ(l.Face, Rect(0, 0, 105, 29));
    EXPECT_EQ(l.Picture, Rect(1, 1, 104, 28));
    EXPECT_EQ(l.Focus, Rect(3, 3, 102, 26));
    EXPECT_EQ(l.Caption, Rect(5, 5, 100, 24));
    // Pressed, the face moves by the offset onto the place of the shadow, and everything inside
    // goes with it; the shadow is empty.
    l = ShadowButtonLayout(109, 33, 4, true, false, true);
    EXPECT_TRUE(IsRectEmpty(l.Shadow));
    EXPECT_EQ(l.Face, Rect(4, 4, 109, 33));
    EXPECT_EQ(l.Picture, Rect(5, 5, 108, 32));
    EXPECT_EQ(l.Focus, Rect(7, 7, 106, 30));
    EXPECT_EQ(l.Caption, Rect(9, 9, 104, 28));
    // a default button has a second border: everything inside moves in by one
    l = ShadowButtonLayout(109, 33, 4, false, true, false);
    EXPECT_EQ(l.Picture, Rect(2, 2, 103, 27));
    EXPECT_EQ(l.Caption, Rect(6, 6, 99, 23));
    // without the focus the caption area is the same as with it
    l = ShadowButtonLayout(109, 33, 4, false, false, false);
    EXPECT_EQ(l.Caption, Rect(5, 5, 100, 24));
    l = ShadowButtonLayout(109, 33, 0, false, false, false);
    EXPECT_EQ(l.Face, Rect(0, 0, 109, 33));
}

TEST(ShadowButton, CaptionIsCentredOnItsAreaOrDrawnFromItsTopWhenTooTall)
{
    TBitmap b;
    b.SetSize(1, 1);
    b.Canvas().Font().SetName("Arial");
    b.Canvas().Font().SetHeight(-11);
    const int lh = b.Canvas().TextHeight("X");
    const TRect area = Rect(5, 5, 100, 24);
    TRect t = ShadowButtonCaptionRect(b.Canvas(), "&Sauvegarde", area, taCenter);
    EXPECT_EQ(t.Left, 5);
    EXPECT_EQ(t.Right, 100);
    // Half the area's height minus half the line's: the area is 24 - 5 = 19 high, so a line of 14
    // would start at 5 + 9 - 7 = 7.
    EXPECT_EQ(t.Top, 5 + 19 / 2 - lh / 2);
    EXPECT_EQ(t.Bottom - t.Top, lh);
    // In 35 pixels this text wraps to more lines than 19 pixels hold. It then starts at the top of
    // the area and is cut at its bottom, so the beginning stays readable.
    t = ShadowButtonCaptionRect(b.Canvas(), "un deux trois quatre cinq six sept huit", Rect(5, 5, 40, 24), taLeftJustify);
    EXPECT_EQ(t.Top, 5);
    EXPECT_EQ(t.Bottom, 24);
}

// One state of the button to render. The name goes into the image file and the test's own name, so
// it must be unique and made of letters, digits and underscores.
struct ButtonLook {
    const char* name;
    bool enabled;
    bool focused;
    bool pressed;
    bool isDefault;
    int offset;
};

class ShadowButtonRendering : public ButtonForm, public ::testing::WithParamInterface<ButtonLook> {};

TEST_P(ShadowButtonRendering, PixelsAtTheGeometry)
{
    const ButtonLook& look = GetParam();
    // Another control to hold the focus, so that the button under test has it only when the look
    // asks for it.
    Add("Autre", 150, 10);
    TCountingButton* b = Add("&Sauvegarde", 10, 10);
    b->SetShadowOffset(static_cast<std::int16_t>(look.offset));
    b->SetFaceColor(0xE0FFFF);
    b->SetBorderColor(0x400000);
    b->SetShadowColor(0x606060);
    b->Font().SetColor(0x000080);
    b->SetDefault(look.isDefault);
    b->SetEnabled(look.enabled);
    form.ShowActive();
    if (look.focused)
        b->SetFocus();
    ASSERT_EQ(b->Focused(), look.focused);
    if (look.pressed) {
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 10));
        ASSERT_TRUE(b->Selected());
    }
    const QImage img = RenderWidget(*b);
    SaveRendering(img, std::string("shadowbutton_") + look.name);
    if (look.pressed)
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(20, 10));

    const int w = 109, h = 33, o = look.offset;
    // A disabled button draws border, face and caption halfway to white. The shadow keeps its
    // colour.
    const TColor border = look.enabled ? 0x400000 : ScaleColor(0x400000, 50);
    const TColor face = look.enabled ? 0xE0FFFF : ScaleColor(0xE0FFFF, 50);
    const TColor text = look.enabled ? 0x000080 : ScaleColor(0x000080, 50);
    const TShadowButtonLayout l = ShadowButtonLayout(w, h, o, look.pressed, look.isDefault, look.focused);
    if (o > 0) {
        // Column 108 is beside the released face, which ends at 104, and in row 0 it is above the
        // pressed one, which starts at row 4.
        EXPECT_EQ(PixelAt(img, w - 1, 0), FormColor) << "background beside the face";
        if (look.pressed) {
            EXPECT_EQ(PixelAt(img, 0, 0), FormColor) << "the face moved onto the shadow";
            EXPECT_EQ(PixelAt(img, w - 1, h - 1), border);
        } else {
            EXPECT_EQ(PixelAt(img, w - 1, h - 1), 0x606060) << "shadow";
            // The shadow starts at column 4, so in the bottom row column 3 still shows the form.
            EXPECT_EQ(PixelAt(img, o, h - 1), 0x606060);
            EXPECT_EQ(PixelAt(img, o - 1, h - 1), FormColor);
        }
    }
    EXPECT_EQ(PixelAt(img, l.Face.Left, l.Face.Top), border);
    EXPECT_EQ(PixelAt(img, l.Face.Right - 1, l.Face.Bottom - 1), border);
    EXPECT_EQ(PixelAt(img, l.Face.Left + 1, l.Face.Top + 1), look.isDefault ? border : face) << "second border";
    EXPECT_EQ(PixelAt(img, l.Face.Left + 2, l.Face.Top + 2), face);
    EXPECT_EQ(PixelAt(img, l.Face.Right - 3, (l.Face.Top + l.Face.Bottom) / 2), face);
    if (look.focused) {
        // The focus rectangle is dotted and inverts what is under it: its first pixel is the face
        // colour XOR white, the next one is untouched.
        EXPECT_EQ(PixelAt(img, l.Focus.Left, l.Focus.Top), 0xFFFFFF ^ face) << "focus rectangle";
        EXPECT_EQ(PixelAt(img, l.Focus.Left + 1, l.Focus.Top), face);
    }

    // The caption only inside its computed rectangle, in the (scaled) font colour.
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas().SetFont(b->Font());
    const TRect t = ShadowButtonCaptionRect(probe.Canvas(), b->Caption(), l.Caption, taCenter);
    int textPixels = 0;
    // The focus rectangle lies outside this area, so only text and face may appear. Any third
    // colour fails, which rules out smoothed letter edges as well.
    for (int y = l.Caption.Top; y < l.Caption.Bottom; ++y)
        for (int x = l.Caption.Left; x < l.Caption.Right; ++x) {
            const TColor c = PixelAt(img, x, y);
            if (c == text && PtInRect(t, Point(x, y)))
                ++textPixels;
            else
                ASSERT_EQ(c, face) << x << "," << y;
        }
    // Without this a missing caption would pass, since each pixel would be face.
    EXPECT_GT(textPixels, 0);
}

// Each pressed look is focused too, because pressing gives the button the focus and the expected
// layout has to include its rectangle.
INSTANTIATE_TEST_SUITE_P(Looks, ShadowButtonRendering,
                         ::testing::Values(ButtonLook{"normal", true, false, false, false, 4},
                                           ButtonLook{"focused", true, true, false, false, 4},
                                           ButtonLook{"pressed", true, true, true, false, 4},
                                           ButtonLook{"default", true, false, false, true, 4},
                                           ButtonLook{"disabled", false, false, false, false, 4},
                                           ButtonLook{"offset0", true, false, false, false, 0},
                                           ButtonLook{"offset0_pressed", true, true, true, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonForm, DisabledWithTheDefaultsKeepsAWhiteFaceAndTheShadow)
{
    TCountingButton* b = Add("Quitter", 10, 10);
    b->Font().SetColor(clBlack);
    b->SetEnabled(false);
    const QImage img = RenderWidget(*b);
    SaveRendering(img, "shadowbutton_disabled_defaults");
    // Black goes halfway to white, white stays as it is, and the shadow keeps its full colour.
    EXPECT_EQ(PixelAt(img, 0, 0), 0x7F7F7F);
    EXPECT_EQ(PixelAt(img, 10, 10), 0xFFFFFF);
    EXPECT_EQ(PixelAt(img, 108, 32), 0x808080);
    // a black caption turns $7F7F7F; nothing else is drawn on the face
    const TRect area = ShadowButtonLayout(109, 33, 4, false, false, false).Caption;
    int textPixels = 0;
    for (int y = area.Top; y < area.Bottom; ++y)
        for (int x = area.Left; x < area.Right; ++x) {
            const TColor c = PixelAt(img, x, y);
            if (c == 0x7F7F7F)
                ++textPixels;
            else
                ASSERT_EQ(c, 0xFFFFFF) << x << "," << y;
        }
    EXPECT_GT(textPixels, 0);
}

TEST_F(ButtonForm, PictureIsTiledOverTheFaceAndCutAtItsInnerEdge)
{
    TBitmap picture;
    // The picture area is 103 by 27, so with 10 by 6 the last tiles are cut to 3 columns and 3
    // rows, which tests the clipping. The pixels all have different colours, so a shifted tile
    // cannot pass.
    picture.SetSize(10, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 10; ++x)
            picture.Canvas().SetPixels(x, y, (x * 25) | ((y * 40) << 8) | 0x100000);
    TCountingButton* b = Add("", 10, 10);
    b->Invalidations = 0;
    b->SetBitmap(&picture);
    EXPECT_EQ(b->Invalidations, 1) << "repainted through the picture's change event";
    b->SetBitmap(&picture);
    EXPECT_EQ(b->Invalidations, 2) << "copied again without comparing";
    picture.Canvas().SetPixels(0, 0, clRed);
    EXPECT_EQ(b->Bitmap().Canvas().Pixels(0, 0), 0x100000) << "the button keeps its own copy";
    const QImage img = RenderWidget(*b);
    SaveRendering(img, "shadowbutton_picture");
    const TRect r = Rect(1, 1, 104, 28);
    // Tiling starts at the picture area's corner (1, 1) and not at the button's, hence the minus
    // one.
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
            ASSERT_EQ(PixelAt(img, x, y), b->Bitmap().Canvas().Pixels((x - 1) % 10, (y - 1) % 6)) << x << "," << y;
    EXPECT_EQ(PixelAt(img, 104, 10), clBlack) << "border";
    EXPECT_EQ(PixelAt(img, 10, 28), clBlack);
}

TEST_F(ButtonForm, WithoutAnOffScreenBitmapTheSameDrawingGoesStraightToTheButton)
{
    TCountingButton* b = Add("&Récupération", 10, 10);
    form.ShowActive();
    b->SetFocus();
    const QImage buffered = RenderWidget(*b);
    const std::uint64_t saved = BitmapPixelLimit();
    // The button has 109 x 33 = 3597 pixels, so a limit of 100 makes the off-screen bitmap fail.
    // The limit is global and has to be restored before anything else makes a bitmap.
    SetBitmapPixelLimit(100);
    const QImage direct = RenderWidget(*b);
    SetBitmapPixelLimit(saved);
    SaveRendering(direct, "shadowbutton_direct");
    EXPECT_EQ(buffered, direct);
}

TEST_F(ButtonForm, SettersRepaintOnlyOnAChange)
{
    TCountingButton* b = Add("x", 10, 10);
    struct Step {
        const char* what;
        std::function<void()> act;
        int repaints;
    };
    // The steps build on one another: each starts from the values the earlier ones left. A
    // negative offset is stored as 0, so -3 after 6 is a change, and -1 after that is not.
    const Step steps[] = {
        {"same face", [&] { b->SetFaceColor(clWhite); }, 0},
        {"face", [&] { b->SetFaceColor(clYellow); }, 1},
        {"same border", [&] { b->SetBorderColor(clBlack); }, 0},
        {"border", [&] { b->SetBorderColor(clNavy); }, 1},
        {"same shadow", [&] { b->SetShadowColor(clBtnShadow); }, 0},
        {"shadow", [&] { b->SetShadowColor(clGray); }, 1},
        {"same offset", [&] { b->SetShadowOffset(4); }, 0},
        {"offset", [&] { b->SetShadowOffset(6); }, 1},
        {"negative offset", [&] { b->SetShadowOffset(-3); }, 1},
        {"negative offset again", [&] { b->SetShadowOffset(-1); }, 0},
        {"same alignment", [&] { b->SetTextAlignment(taCenter); }, 0},
        {"alignment", [&] { b->SetTextAlignment(taLeftJustify); }, 1},
        {"default", [&] { b->SetDefault(true); }, 1},
        {"font colour", [&] { b->Font().SetColor(clRed); }, 1},
    };
    for (const Step& s : steps) {
        b->Invalidations = 0;
        s.act();
        EXPECT_EQ(b->Invalidations, s.repaints) << s.what;
    }
    EXPECT_EQ(b->ShadowOffset(), 0);
    EXPECT_EQ(b->WindowStyle() & BS_TYPEMASK, BS_OWNERDRAW) << "still owner-drawn as the default button";
}

TEST_F(ButtonForm, OffsetZeroLooksTheSamePressedAndReleased)
{
    TCountingButton* b = Add("x", 10, 10);
    b->SetShadowOffset(0);
    form.ShowActive();
    // Focused before the first picture, because the press would give the focus anyway and its
    // rectangle would make the two differ.
    b->SetFocus();
    const QImage up = RenderWidget(*b);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 10));
    const QImage down = RenderWidget(*b);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(up, down);
}

TEST_F(ButtonForm, MouseClickStartingInsideAndEndingOutsideDoesNotClick)
{
    TCountingButton* b = Add("x", 10, 10);
    form.ShowActive();
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(b->Focused());
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_TRUE(b->Selected());
    // The button is 109 wide, so 200 is outside. The pressed look follows the pointer out and back
    // in for as long as the mouse button is held, and a release outside gives no click.
    QTest::mouseMove(b, QPoint(200, 10));
    EXPECT_FALSE(b->Selected());
    QTest::mouseMove(b, QPoint(30, 10));
    EXPECT_TRUE(b->Selected());
    QTest::mouseMove(b, QPoint(30, 100));
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(30, 100));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(b->Selected());
}

TEST_F(ButtonForm, DoubleClickGivesTwoClicks)
{
    TCountingButton* b = Add("x", 10, 10);
    form.ShowActive();
    // What the window system sends for a double click: press, release, double click, release.
    const QPoint at(20, 10);
    QTest::mousePress(b, Qt::LeftButton, {}, at);
    QTest::mouseRelease(b, Qt::LeftButton, {}, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(at), b->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    // The double click has to act as a second press. If it were ignored, the release after it
    // would have nothing to finish and there would be one click.
    QApplication::sendEvent(b, &dbl);
    EXPECT_TRUE(b->Selected()) << "pressed a second time";
    QTest::mouseRelease(b, Qt::LeftButton, {}, at);
    EXPECT_EQ(clicks, 2);
}

TEST_F(ButtonForm, IsDownDuringPaintOnlyWhilePressed)
{
    TCountingButton* b = Add("x", 10, 10);
    form.ShowActive();
    b->SetFocus();
    b->DownInPaint.clear();
    RenderWidget(*b);
    SendKey(b, QEvent::KeyPress, Qt::Key_Space);
    RenderWidget(*b);
    SendKey(b, QEvent::KeyRelease, Qt::Key_Space);
    RenderWidget(*b);
    EXPECT_EQ(b->DownInPaint, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(clicks, 1) << "the space bar's release clicks";
}

// Space held down under X: auto-repeat arrives as release/press pairs with
// one timestamp, not always flagged as repeat.
TEST_F(ButtonForm, SpaceHeldDownClicksOnceOnTheRealRelease)
{
    TCountingButton* button = Add("Sauvegarde", 10, 10);
    auto* led = Place<TLEDRadioButton>(&form, 10, 60, 120, 17);
    led->SetCaption("Les livres");
    int ledClicks = 0;
    led->OnClick = [&](TComponent*) { ++ledClicks; };
    form.ShowActive();
    // Takes the time as an argument because it is what tells an auto-repeat pair from a real
    // release.
    auto send = [](QWidget* w, QEvent::Type type, unsigned long time, bool repeat = false) {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, " ", repeat);
        e.setTimestamp(time);
        QApplication::sendEvent(w, &e);
    };
    // A held release reaches the control after a short wait; this one is
    // more than twice as long.
    auto settle = [] { QTest::qWait(60); };
    const struct {
        const char* what;
        TWinControl* control;
        std::function<int()> clicks;
        std::function<bool()> down;
    } cases[] = {
        {"shadow button", button, [&] { return clicks; }, [&] { return button->Selected(); }},
        {"LED radio button", led, [&] { return ledClicks; }, [&] { return led->IsDown(); }},
    };
    for (const auto& c : cases) {
        c.control->SetFocus();
        ASSERT_TRUE(c.control->Focused()) << c.what;
        send(c.control, QEvent::KeyPress, 1000);
        EXPECT_TRUE(c.down()) << c.what;
        // Seven pairs, 1500 to 1698 in steps of 33. Release and press of a pair have one
        // timestamp, so the release is held back and the press discards it: no click, and the
        // button stays down.
        for (unsigned long t = 1500; t < 1700; t += 33) {
            send(c.control, QEvent::KeyRelease, t);
            send(c.control, QEvent::KeyPress, t);
            EXPECT_EQ(c.clicks(), 0) << c.what << ": repeat pair at " << t;
            EXPECT_TRUE(c.down()) << c.what;
        }
        send(c.control, QEvent::KeyRelease, 1750, true); // a flagged repeat pair
        send(c.control, QEvent::KeyPress, 1750, true);
        // Gives a release that was wrongly kept pending the time to arrive and show up as a click.
        settle();
        EXPECT_EQ(c.clicks(), 0) << c.what << ": still held down";
        EXPECT_TRUE(c.down()) << c.what;
        send(c.control, QEvent::KeyRelease, 2000);
        settle();
        EXPECT_EQ(c.clicks(), 1) << c.what << ": one click, on the real release";
        EXPECT_FALSE(c.down()) << c.what;
    }
    // A release followed by a press at another time is a release: it is
    // delivered before the press.
    button->SetFocus();
    send(button, QEvent::KeyPress, 3000);
    send(button, QEvent::KeyRelease, 3100);
    send(button, QEvent::KeyPress, 3140);
    // One click from the table and one from the release at 3100, which the press at 3140 pushed
    // out without waiting.
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(button->Selected());
    send(button, QEvent::KeyRelease, 3300);
    settle();
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(led->Checked());
    EXPECT_EQ(ledClicks, 1);
}

TEST_F(ButtonForm, ReturnEscapeAndAcceleratorClickTheirButtons)
{
    TCountingButton* save = Add("&Sauvegarde", 10, 10);
    TCountingButton* quit = Add("Quitter", 150, 10);
    auto* led = Place<TLEDRadioButton>(&form, 10, 60, 120, 17);
    int saves = 0, quits = 0;
    save->OnClick = [&](TComponent*) { ++saves; };
    quit->OnClick = [&](TComponent*) { ++quits; };
    save->SetDefault(true);
    quit->SetCancel(true);
    form.ShowActive();
    led->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(saves, 1) << "no button has the focus: the default one";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_EQ(quits, 1);
    quit->SetFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(quits, 2) << "the focused button";
    EXPECT_EQ(saves, 1);
    led->SetFocus();
    // The ampersand in the caption makes S the accelerator, which works without the button having
    // the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(saves, 2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Either button will do, so the test does not depend on whether the accelerator moved the
    // focus.
    EXPECT_TRUE(save->Focused() || quit->Focused());
}
