/*
 * Exercises the LED radio button and its base class on a live form: mouse, keyboard, focus,
 * grouping, stored properties, and the painted picture pixel by pixel. Add places buttons whose
 * OnClick writes into a shared log. Many keys go to the widget that holds the focus at that
 * moment, so one key's effect decides where the next one lands. Tests that give a button the focus
 * call ShowActive before SetFocus. Expected pixels are worked out with LEDRect, LEDTextRect and
 * ScaleColor, so these must agree with what the control paints.
 */
#include "Toggler.h"

#include "PaintUtil.h"
#include "BalloonHint.h"
#include "RenderTest.h"
#include "StdCtrls.h"
#include "StoredControls.h"
#include "TestForm.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Counts repaint requests and clicks.
class TCountingLED : public TLEDRadioButton {
public:
    using TLEDRadioButton::TLEDRadioButton;
    void Invalidate() override
    {
        ++Invalidations;
        TLEDRadioButton::Invalidate();
    }
    using TLEDRadioButton::IsDown;
    int Invalidations = 0;
};

// Holds one form and what happens on it. leds lists the buttons in the order Add created them, and
// clicks logs the caption a button had at creation. Checking a button from code raises OnClick
// too, so several tests clear the log after their set-up.
struct LEDForm : ::testing::Test {
    TTestForm form;
    std::vector<TCountingLED*> leds;
    std::vector<std::string> clicks;

    TCountingLED* Add(const std::string& caption, int top, TWinControl* parent = nullptr)
    {
        auto* led = Place<TCountingLED>(parent ? parent : &form, 16, top, 129, 17, &form);
        led->SetCaption(caption);
        led->OnClick = [this, caption](TComponent*) { clicks.push_back(caption); };
        leds.push_back(led);
        return led;
    }
    // Asked again for each key, because an arrow, Tab or accelerator may just have moved the focus
    // to another button.
    static QWidget* FocusWidget() { return QApplication::focusWidget(); }
};

void SendKey(QWidget* w, QEvent::Type type, Qt::Key key, bool autoRepeat = false)
{
    // Delivers the event straight to the widget and synchronously, whatever holds the focus, and
    // can mark it as auto-repeat, which the test of a held space bar needs.
    QKeyEvent e(type, key, Qt::NoModifier, key == Qt::Key_Space ? " " : "", autoRepeat);
    QApplication::sendEvent(w, &e);
}

// Every pixel inside r is the background or the text colour, and some are text.
void ExpectOnlyTextColour(const QImage& img, const TRect& r, TColor background, TColor text)
{
    int textPixels = 0;
    // Clips to the image, since a tall caption's rectangle can start above row 0. Any shade other
    // than the two colours fails, so smoothed glyph edges would not pass. The fatal assertion
    // inside leaves only this helper; the calling test carries on.
    for (int y = std::max(0, r.Top); y < std::min(img.height(), r.Bottom); ++y)
        for (int x = std::max(0, r.Left); x < std::min(img.width(), r.Right); ++x) {
            const TColor c = PixelAt(img, x, y);
            if (c == text)
                ++textPixels;
            else
                ASSERT_EQ(c, background) << "at " << x << "," << y;
        }
    EXPECT_GT(textPixels, 0);
}

// Nothing but the background right of the lamp outside the caption's rectangle.
void ExpectNothingOutside(const QImage& img, const TRect& r, TColor background)
{
    // Starts at column 16 because the square lamp reaches column 14 and the caption begins at 18.
    // The rectangle's right and bottom edges count as outside.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 16; x < img.width(); ++x)
            if (!PtInRect(r, Point(x, y))) {
                ASSERT_EQ(PixelAt(img, x, y), background) << "at " << x << "," << y;
            }
}

} // namespace

TEST(LEDRadioButton, CreationDefaults)
{
    TLEDRadioButton led(nullptr);
    EXPECT_EQ(led.Width(), 113);
    EXPECT_EQ(led.Height(), 17);
    EXPECT_TRUE(led.TabStop());
    EXPECT_FALSE(led.Checked());
    EXPECT_EQ(led.GroupIndex(), 0);
    EXPECT_EQ(led.LitColor(), clRed);
    EXPECT_EQ(led.UnlitColor(), clMaroon);
    EXPECT_EQ(led.Shape(), shCircle);
    EXPECT_FALSE(led.IgnoreEnabled());
    EXPECT_FALSE(led.IsDown());
    EXPECT_FALSE(led.EraseBackground());
    EXPECT_EQ(led.Color(), clWindow);
    EXPECT_TRUE(led.ParentColor());
    EXPECT_TRUE(led.ParentFont());
    EXPECT_TRUE(led.ControlStyle() & csOpaque);
    EXPECT_EQ(led.TabOrder(), -1);
}

TEST(LEDRadioButton, GeometryOfTheLampAndTheCaption)
{
    // The lamp's rectangle is 13 pixels square and centred by integer division: for height 17 the
    // top is 17 / 2 - 6 = 2, for height 30 it is 15 - 6 = 9. The horizontal position does not
    // depend on the height.
    EXPECT_EQ(LEDRect(17), Rect(1, 2, 14, 15));
    EXPECT_EQ(LEDRect(30), Rect(1, 9, 14, 22));
    TBitmap b;
    b.SetSize(10, 10);
    b.Canvas().Font().SetName("Arial");
    b.Canvas().Font().SetHeight(-11);
    const int lh = b.Canvas().TextHeight("X");
    // The text starts at 18, right of the lamp, and its measured width leaves out the
    // accelerator's ampersand. Vertically the block is centred on row 17 / 2 = 8, which is also
    // the lamp's middle row.
    const TRect t = LEDTextRect(b.Canvas(), "Les &livres", 129, 17);
    EXPECT_EQ(t.Left, 18);
    EXPECT_EQ(t.Right, 18 + b.Canvas().TextWidth("Les livres"));
    EXPECT_EQ(t.Top, 8 - lh / 2);
    EXPECT_EQ(t.Bottom - t.Top, lh);
    // several lines are centred as one block; a tall block starts above the top
    const TRect two = LEDTextRect(b.Canvas(), "Les documents", 18 + b.Canvas().TextWidth("Les"), 17);
    // Only the width of "Les" is left after the first 18 pixels, so the caption breaks at the
    // space into two lines, and half of 2 * lh above row 8 gives 8 - lh.
    EXPECT_EQ(two.Bottom - two.Top, 2 * lh);
    EXPECT_EQ(two.Top, 8 - lh);
    EXPECT_EQ(two.Right, 18 + b.Canvas().TextWidth("documents")) << "widened for its widest word";
    const TRect many = LEDTextRect(b.Canvas(), "a b c d e f", 19, 17);
    EXPECT_LT(many.Top, 0);
}

struct LEDLook {
    const char* name;
    TLEDShape shape;
    bool checked;
    bool enabled;
    bool ignoreEnabled;
    bool focused;
};

class LEDRendering : public LEDForm, public ::testing::WithParamInterface<LEDLook> {};

TEST_P(LEDRendering, PixelsAtTheGeometry)
{
    const LEDLook& look = GetParam();
    // Gives the form another button for the focus to rest on, so the one under test is focused
    // only where the look asks for it.
    Add("Autre", 10);
    TCountingLED* led = Add("Les &livres", 40);
    led->SetShape(look.shape);
    led->SetLitColor(0x00C000);
    led->SetUnlitColor(0x004000);
    led->Font().SetName("Arial");
    led->Font().SetHeight(-11);
    led->Font().SetColor(0x800000);
    led->SetChecked(look.checked);
    led->SetIgnoreEnabled(look.ignoreEnabled);
    led->SetEnabled(look.enabled);
    form.ShowActive();
    if (look.focused)
        led->SetFocus();
    ASSERT_EQ(led->Focused(), look.focused);
    const QImage img = RenderWidget(*led);
    SaveRendering(img, std::string("led_") + look.name);

    const TColor bg = 0xF0CAA6; // the form's colour, taken through ParentColor
    // The lamp's colour follows Checked alone: a disabled button keeps its lit lamp, and only its
    // caption changes colour.
    const TColor c = look.checked ? 0x00C000 : 0x004000;
    // For the lit colour 0x00C000 these are 0x7FDF7F and 0x006000: halfway to white is 192 + 31 =
    // 223, halfway to black 192 - 96 = 96. Light rims belong at the top and left, dark ones at the
    // bottom and right.
    const TColor light = ScaleColor(c, 50), dark = ScaleColor(c, -50);
    EXPECT_EQ(PixelAt(img, 0, 0), bg);
    EXPECT_EQ(PixelAt(img, 16, 1), bg);
    EXPECT_EQ(PixelAt(img, 7, 8), c) << "lamp centre";
    if (look.shape == shCircle) {
        EXPECT_EQ(PixelAt(img, 7, 2), light) << "top rim";
        EXPECT_EQ(PixelAt(img, 1, 8), light) << "left rim";
        EXPECT_EQ(PixelAt(img, 7, 14), dark) << "bottom rim";
        EXPECT_EQ(PixelAt(img, 13, 8), dark) << "right rim";
        EXPECT_EQ(PixelAt(img, 1, 2), bg) << "outside the circle";
        EXPECT_EQ(PixelAt(img, 14, 15), bg);
    } else {
        // The square covers columns 1 to 14 and rows 2 to 15, one pixel more each way than
        // LEDRect's 13. Where the edges meet, the top-right and bottom-left corners belong to the
        // light side and the bottom-right one to the dark side; the inner ring gives the first two
        // to the light side as well.
        for (int x = 1; x <= 14; ++x)
            EXPECT_EQ(PixelAt(img, x, 2), light) << "outer top " << x;
        for (int y = 3; y <= 15; ++y)
            EXPECT_EQ(PixelAt(img, 1, y), light) << "outer left " << y;
        for (int y = 3; y <= 15; ++y)
            EXPECT_EQ(PixelAt(img, 14, y), dark) << "outer right " << y;
        for (int x = 2; x <= 13; ++x)
            EXPECT_EQ(PixelAt(img, x, 15), dark) << "outer bottom " << x;
        EXPECT_EQ(PixelAt(img, 2, 3), light) << "inner top-left";
        EXPECT_EQ(PixelAt(img, 13, 3), light) << "inner top-right corner";
        EXPECT_EQ(PixelAt(img, 2, 14), light) << "inner bottom-left corner";
        EXPECT_EQ(PixelAt(img, 13, 8), dark) << "inner right";
        EXPECT_EQ(PixelAt(img, 8, 14), dark) << "inner bottom";
        EXPECT_EQ(PixelAt(img, 3, 4), c) << "body";
        EXPECT_EQ(PixelAt(img, 12, 13), c) << "body";
        EXPECT_EQ(PixelAt(img, 15, 8), bg);
        EXPECT_EQ(PixelAt(img, 1, 16), bg);
    }

    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas().SetFont(led->Font());
    const TRect t = LEDTextRect(probe.Canvas(), led->Caption(), led->Width(), led->Height());
    // A disabled button's caption is drawn halfway to white, 0x800000 becoming 0xBF7F7F, unless
    // IgnoreEnabled is set.
    const TColor text = look.enabled || look.ignoreEnabled ? 0x800000 : ScaleColor(0x800000, 50);
    // The focus rectangle's top edge runs along the caption's top row.
    TRect inside = t;
    // The frame's other three edges lie just outside t, one column to either side and one row
    // below, so skipping the top row is enough to keep the inverted dots out of this check.
    if (look.focused)
        ++inside.Top;
    ExpectOnlyTextColour(img, inside, bg, text);
    const TRect focus = Rect(t.Left - 1, t.Top, t.Right + 1, t.Bottom + 1);
    if (look.focused) {
        const TColor inverted = 0xFFFFFF ^ bg;
        EXPECT_EQ(PixelAt(img, focus.Left, focus.Top), inverted) << "focus rectangle corner";
        EXPECT_EQ(PixelAt(img, focus.Left, focus.Top + 1), bg) << "dotted";
        EXPECT_EQ(PixelAt(img, focus.Left, focus.Top + 2), inverted);
        // The dots start at the top-left corner and cover every second pixel, so a row is inverted
        // when its distance from the top is even. h is that distance for the last row, which
        // equals the height of t.
        const int h = focus.Bottom - 1 - focus.Top;
        EXPECT_EQ(PixelAt(img, focus.Left, focus.Bottom - 1), h % 2 == 0 ? inverted : bg) << "bottom-left corner";
        EXPECT_EQ(PixelAt(img, focus.Left - 1, focus.Top), bg) << "nothing left of the frame";
        EXPECT_LT(focus.Left, t.Left);
        EXPECT_GT(focus.Left, 14) << "the lamp stays outside the frame";
    } else {
        ExpectNothingOutside(img, t, bg);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, LEDRendering,
    ::testing::Values(LEDLook{"circle_unchecked", shCircle, false, true, false, false},
                      LEDLook{"circle_checked", shCircle, true, true, false, false},
                      LEDLook{"square_unchecked", shSquare, false, true, false, false},
                      LEDLook{"square_checked", shSquare, true, true, false, false},
                      LEDLook{"circle_focused", shCircle, true, true, false, true},
                      LEDLook{"square_focused", shSquare, false, true, false, true},
                      LEDLook{"disabled", shCircle, true, false, false, false},
                      LEDLook{"disabled_ignored", shSquare, true, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The round lamp's 2-pixel bevel is a solid pen centred on the circle's
// outline: both rims 2 pixels wide, the body meeting them with no gap.
class LEDLamp : public LEDForm, public ::testing::WithParamInterface<int> {};

TEST_P(LEDLamp, RimsAreTwoPixelsWideAndMeetTheBody)
{
    const int h = GetParam();
    TCountingLED* led = Add("", 40);
    led->SetBounds(16, 40, 40, h);
    led->SetLitColor(0x00C000);
    led->SetChecked(true);
    const QImage img = RenderWidget(*led);
    SaveRendering(img, "led_lamp_" + std::to_string(h));
    const TColor bg = 0xF0CAA6, body = 0x00C000;
    const TColor light = ScaleColor(body, 50), dark = ScaleColor(body, -50);
    const TRect l = LEDRect(h); // (1, h div 2 - 6, 14, h div 2 + 7)
    // The pen straddles the outline, so the left rim takes columns 0 and 1, the body runs from 2
    // to 11, and the right rim takes 12 and 13. With height 17, mid is 8 and the rims above and
    // below are rows 1 and 2 and rows 13 and 14.
    const int mid = l.Top + 6;
    struct Probe {
        int x, y;
        TColor colour;
        const char* what;
    };
    const Probe probes[] = {
        {0, mid, light, "outer left rim"},       {1, mid, light, "inner left rim"},
        {2, mid, body, "body after the rim"},    {11, mid, body, "body before the rim"},
        {12, mid, dark, "inner right rim"},      {13, mid, dark, "outer right rim"},
        {14, mid, bg, "right of the lamp"},      {7, l.Top, light, "inner top rim"},
        {7, l.Bottom - 2, dark, "inner bottom rim"}, {7, l.Bottom - 1, dark, "outer bottom rim"},
    };
    for (const Probe& p : probes)
        EXPECT_EQ(PixelAt(img, p.x, p.y), p.colour) << p.what << " at " << p.x << "," << p.y;
    // With height 13 the lamp's top is 13 / 2 - 6 = 0, so the outer rim would be row -1 and is cut
    // off; height 17 leaves room for it.
    if (l.Top > 0) {
        EXPECT_EQ(PixelAt(img, 7, l.Top - 1), light) << "outer top rim";
    }
    if (l.Bottom < h) {
        EXPECT_EQ(PixelAt(img, 7, l.Bottom), bg) << "below the lamp";
    }
    // Where the background showed between the dark rim and the body.
    for (const TPoint gap : {TPoint{11, l.Top + 8}, TPoint{9, l.Top + 10}})
        EXPECT_EQ(PixelAt(img, gap.X, gap.Y), dark) << "lower right at " << gap.X << "," << gap.Y;
    // No background inside the lamp: along every row and column, the lamp's
    // pixels run without a break.
    auto lamp = [&](int x, int y) { return y >= 0 && y < h && PixelAt(img, x, y) != bg; };
    // Goes over the first 16 columns, enough for the lamp's 0 to 13, once by rows and once by
    // columns. Each line is scanned for its first and last lamp pixel and then walked between the
    // two; a line without lamp pixels keeps first at -1 and is skipped.
    for (bool rows : {true, false}) {
        for (int i = 0; i < (rows ? h : 16); ++i) {
            auto at = [&](int j) { return rows ? lamp(j, i) : lamp(i, j); };
            const int n = rows ? 16 : h;
            int first = -1, last = -1;
            for (int j = 0; j < n; ++j) {
                if (at(j)) {
                    if (first < 0)
                        first = j;
                    last = j;
                }
            }
            for (int j = first; first >= 0 && j <= last; ++j)
                EXPECT_TRUE(at(j)) << "hole in " << (rows ? "row " : "column ") << i << " at " << j;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Heights, LEDLamp, ::testing::Values(17, 13),
                         [](const auto& info) { return "height" + std::to_string(info.param); });

TEST_F(LEDForm, WithoutAnOffScreenBitmapTheSamePictureIsDrawnStraightOnTheControl)
{
    TCountingLED* led = Add("Les &documents", 10);
    led->SetChecked(true);
    form.ShowActive();
    led->SetFocus();
    const QImage buffered = RenderWidget(*led);
    const std::uint64_t saved = BitmapPixelLimit();
    // The control needs 129 * 17 = 2193 pixels, well over 100. The limit is not tied to this form,
    // so it is put back right after the rendering, before other code asks for a bitmap.
    SetBitmapPixelLimit(100); // no bitmap of the control's size can be had
    const QImage direct = RenderWidget(*led);
    SetBitmapPixelLimit(saved);
    SaveRendering(direct, "led_direct");
    EXPECT_EQ(buffered, direct);
}

TEST_F(LEDForm, AWrappingCaptionIsMeasuredToItsWidestLineAndFramedWhole)
{
    TCountingLED* led = Add("Les documents", 10);
    led->Font().SetName("Arial");
    led->Font().SetHeight(-11);
    TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas().SetFont(led->Font());
    // Two pixels short of the one-line width, so the caption has to break at its space. The
    // button's font is set before this, because the probe measures with it.
    const int width = 18 + probe.Canvas().TextWidth("Les documents") - 2; // "documents" goes to a second line
    led->SetBounds(16, 10, width, 34);
    const TRect t = LEDTextRect(probe.Canvas(), led->Caption(), led->Width(), led->Height());
    EXPECT_EQ(t.Bottom - t.Top, 2 * probe.Canvas().TextHeight("X"));
    EXPECT_EQ(t.Right, 18 + probe.Canvas().TextWidth("documents"));
    ASSERT_LT(t.Right, width) << "the frame's right edge lies inside the control";

    form.ShowActive();
    led->SetFocus();
    ASSERT_TRUE(led->Focused());
    const QImage img = RenderWidget(*led);
    SaveRendering(img, "led_focused_wrapped");
    const TColor bg = 0xF0CAA6, inverted = 0xFFFFFF ^ bg;
    // The frame (t.Left - 1, t.Top, t.Right + 1, t.Bottom + 1) has its right
    // column at t.Right: every other pixel inverted, nothing right of it.
    int dots = 0;
    for (int y = t.Top; y <= t.Bottom; ++y) {
        if (PixelAt(img, t.Right, y) == inverted)
            ++dots;
        EXPECT_EQ(PixelAt(img, t.Right + 1, y), bg) << "right of the frame at " << y;
    }
    // The loop covers t.Bottom - t.Top + 1 rows, and every second one is a dot whichever row the
    // pattern starts on: 28 text rows give 29 frame rows with at least 14 dots.
    EXPECT_GE(dots, (t.Bottom - t.Top) / 2);
}

TEST_F(LEDForm, SettersStoreOnChangeAndRepaintOnlyWhenItShows)
{
    TCountingLED* led = Add("x", 10);
    struct Step {
        const char* what;
        std::function<void()> act;
        int repaints;
    };
    // The steps build on each other, so their order matters: the lit colour is invisible until the
    // button is checked, and the unlit one from then on. A repaint is expected only if the value
    // changed and takes part in the current picture.
    const Step steps[] = {
        {"lit colour while unchecked", [&] { led->SetLitColor(clBlue); }, 0},
        {"unlit colour while unchecked", [&] { led->SetUnlitColor(clGreen); }, 1},
        {"same unlit colour", [&] { led->SetUnlitColor(clGreen); }, 0},
        {"shape", [&] { led->SetShape(shSquare); }, 1},
        {"same shape", [&] { led->SetShape(shSquare); }, 0},
        {"ignore-enabled while enabled", [&] { led->SetIgnoreEnabled(true); }, 0},
        {"checked", [&] { led->SetChecked(true); }, 1},
        {"same checked", [&] { led->SetChecked(true); }, 0},
        {"unlit colour while checked", [&] { led->SetUnlitColor(clNavy); }, 0},
        {"lit colour while checked", [&] { led->SetLitColor(clLime); }, 1},
        {"same lit colour", [&] { led->SetLitColor(clLime); }, 0},
        {"disabled", [&] { led->SetEnabled(false); }, 1},
        {"ignore-enabled while disabled", [&] { led->SetIgnoreEnabled(false); }, 1},
        {"caption", [&] { led->SetCaption("y"); }, 2}, // inherited repaint, then its own
        {"same caption", [&] { led->SetCaption("y"); }, 0},
        {"group index", [&] { led->SetGroupIndex(3); }, 0},
    };
    for (const Step& s : steps) {
        led->Invalidations = 0;
        s.act();
        EXPECT_EQ(led->Invalidations, s.repaints) << s.what;
    }
    EXPECT_EQ(led->LitColor(), clLime);
    EXPECT_EQ(led->UnlitColor(), clNavy);
    EXPECT_EQ(led->GroupIndex(), 3);
}

TEST_F(LEDForm, ClickReleasedInsideChecksAndRaisesOnClickOnce)
{
    TCountingLED* a = Add("a", 10);
    TCountingLED* b = Add("b", 40);
    a->SetChecked(true);
    // Checking a from code raised OnClick and logged it; clearing leaves only what the mouse does.
    clicks.clear();
    form.ShowActive();
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(b->Focused());
    EXPECT_TRUE(b->IsDown());
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_FALSE(b->IsDown());
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    EXPECT_EQ(clicks, std::vector<std::string>{"b"});
    // a click on the checked button changes nothing
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(LEDForm, PressInsideReleasedOutsideDoesNotToggle)
{
    TCountingLED* led = Add("a", 10);
    int mouseUps = 0;
    // The pressed state has to be over when OnMouseUp runs. Together with the OnClick handler set
    // further down, this fixes the order of a release: capture given up, toggle with OnClick,
    // pressed state cleared, then OnMouseUp.
    led->OnMouseUp = [&](TComponent*, TMouseButton, TShiftState, int, int) {
        ++mouseUps;
        EXPECT_FALSE(led->IsDown());
    };
    form.ShowActive();
    QTest::mousePress(led, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(led->IsDown());
    QTest::mouseMove(led, QPoint(300, 5));
    EXPECT_FALSE(led->IsDown()) << "the pointer left the control";
    QTest::mouseRelease(led, Qt::LeftButton, {}, QPoint(300, 5));
    EXPECT_FALSE(led->Checked());
    EXPECT_TRUE(clicks.empty());
    EXPECT_EQ(mouseUps, 1);
    // out and back in, released inside: one toggle, after the capture is
    // released and before the pressed state ends
    led->OnClick = [&](TComponent*) {
        clicks.push_back("a");
        EXPECT_FALSE(led->MouseCapture());
        EXPECT_TRUE(led->IsDown());
        // Still 1 from the first release: OnClick comes ahead of this release's own OnMouseUp,
        // which would make it 2.
        EXPECT_EQ(mouseUps, 1);
    };
    QTest::mousePress(led, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(led, QPoint(5, 100));
    EXPECT_FALSE(led->IsDown());
    QTest::mouseMove(led, QPoint(20, 8));
    EXPECT_TRUE(led->IsDown());
    QTest::mouseRelease(led, Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_TRUE(led->Checked());
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(LEDForm, SpaceBarPressesAndItsReleaseToggles)
{
    TCountingLED* led = Add("a", 10);
    int keyUps = 0;
    led->OnKeyUp = [&](TComponent*, int&, TShiftState) { ++keyUps; };
    form.ShowActive();
    led->SetFocus();
    ASSERT_TRUE(led->Focused());

    // a release without a press on this control does nothing
    SendKey(led, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_FALSE(led->Checked());

    led->Invalidations = 0;
    SendKey(led, QEvent::KeyPress, Qt::Key_Space);
    SendKey(led, QEvent::KeyPress, Qt::Key_Space, true);
    SendKey(led, QEvent::KeyPress, Qt::Key_Space, true);
    EXPECT_TRUE(led->IsDown());
    EXPECT_EQ(led->Invalidations, 1) << "held down: one repaint";
    EXPECT_FALSE(led->Checked());
    SendKey(led, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_FALSE(led->IsDown());
    EXPECT_TRUE(led->Checked());
    EXPECT_EQ(clicks.size(), 1u);

    // another key in between cancels the press
    led->SetChecked(false);
    SendKey(led, QEvent::KeyPress, Qt::Key_Space);
    SendKey(led, QEvent::KeyPress, Qt::Key_X);
    EXPECT_FALSE(led->IsDown());
    SendKey(led, QEvent::KeyRelease, Qt::Key_X);
    SendKey(led, QEvent::KeyRelease, Qt::Key_Space);
    EXPECT_FALSE(led->Checked());
    // By now four releases have reached the control, among them one that toggled it and one of
    // another key.
    EXPECT_EQ(keyUps, 0) << "OnKeyUp is never raised";
}

TEST_F(LEDForm, AnyOtherKeyGoingDownEndsTheSpaceBarPress)
{
    TCountingLED* a = Add("a", 10);
    Add("b", 40);
    auto* ok = Place<TButton>(&form, 200, 10, 80, 25);
    ok->SetDefault(true);
    int oks = 0;
    ok->OnClick = [&](TComponent*) { ++oks; };
    form.ShowActive();
    struct Case {
        const char* name;
        Qt::Key key;
    };
    // the dialog keys too: those that move the focus and the one that clicks the default button
    for (const Case& c : {Case{"letter", Qt::Key_X}, Case{"tab", Qt::Key_Tab}, Case{"arrow", Qt::Key_Down},
                          Case{"return", Qt::Key_Return}}) {
        // Needed in each round because Tab and the arrow move the focus away. No arrow key is down
        // at this moment, so a gets the focus without being checked.
        a->SetFocus();
        ASSERT_TRUE(a->Focused()) << c.name;
        SendKey(a, QEvent::KeyPress, Qt::Key_Space);
        ASSERT_TRUE(a->IsDown()) << c.name;
        QTest::keyPress(a, c.key);
        EXPECT_FALSE(a->IsDown()) << c.name;
        // The key may have moved the focus, so its release goes to whichever widget holds it now,
        // while the space bar's release is still sent to a, where the press began.
        QTest::keyRelease(FocusWidget(), c.key);
        SendKey(a, QEvent::KeyRelease, Qt::Key_Space);
        EXPECT_FALSE(a->Checked()) << c.name << ": the release toggles nothing";
    }
    EXPECT_EQ(oks, 1);
}

TEST_F(LEDForm, AcceleratorTogglesThenFocusesInEitherCase)
{
    TCountingLED* a = Add("&Automatique", 10);
    TCountingLED* b = Add("Les &livres", 40);
    TCountingLED* c = Add("Fin&", 70);     // "&" last: no accelerator
    TCountingLED* d = Add("Documents", 100); // no "&"
    form.ShowActive();
    a->SetFocus();
    // With a button focused the letter works on its own; Alt, used further down, is not required.
    QTest::keyClick(FocusWidget(), Qt::Key_L);
    EXPECT_TRUE(b->Checked());
    EXPECT_TRUE(b->Focused());
    b->SetChecked(false);
    QTest::keyClick(FocusWidget(), Qt::Key_L, Qt::ShiftModifier);
    EXPECT_TRUE(b->Checked());
    QTest::keyClick(FocusWidget(), Qt::Key_A, Qt::AltModifier);
    EXPECT_TRUE(a->Checked());
    EXPECT_TRUE(a->Focused());
    // D starts the caption without an ampersand and N is the letter before the trailing one, so
    // neither may act as an accelerator.
    QTest::keyClick(FocusWidget(), Qt::Key_D);
    QTest::keyClick(FocusWidget(), Qt::Key_N);
    EXPECT_FALSE(c->Checked());
    EXPECT_FALSE(d->Checked());
    EXPECT_TRUE(IsAccel('l', "Les &Livres"));
    EXPECT_TRUE(IsAccel(U'é', "Les &Élèves"));
    // The character after the ampersand is what counts: "Fin&" has none, while the second
    // ampersand of "A&&B" is one itself. The line above shows that case is ignored for accented
    // letters too.
    EXPECT_FALSE(IsAccel('&', "Fin&"));
    EXPECT_TRUE(IsAccel('&', "A&&B"));
}

TEST_F(LEDForm, GroupsByParentAndGroupIndexDoNotInterfere)
{
    TTestForm other;
    TCountingLED* a = Add("a", 10);
    TCountingLED* b = Add("b", 40);
    TCountingLED* c = Add("c", 70);
    TCountingLED* g1 = Add("g1", 100);
    g1->SetGroupIndex(1);
    TCountingLED* elsewhere = Add("elsewhere", 10, &other);
    // These three are in separate groups, since a group is the parent together with the group
    // number, so all of them can be checked at once.
    for (TCountingLED* l : {a, g1, elsewhere})
        l->SetChecked(true);
    clicks.clear();
    b->SetChecked(true);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(c->Checked());
    EXPECT_TRUE(g1->Checked()) << "another group number";
    EXPECT_TRUE(elsewhere->Checked()) << "another parent";
    EXPECT_EQ(clicks, std::vector<std::string>{"b"});

    // unchecking leaves the group without a checked button, silently
    b->SetChecked(false);
    EXPECT_FALSE(a->Checked() || b->Checked() || c->Checked());
    EXPECT_EQ(clicks.size(), 1u);

    // a checked button moved to another group unchecks that group's button
    c->SetChecked(true);
    clicks.clear();
    c->SetGroupIndex(1);
    EXPECT_TRUE(c->Checked());
    EXPECT_FALSE(g1->Checked());
    EXPECT_TRUE(clicks.empty());
    // the same change on an unchecked button touches nobody
    g1->SetChecked(true);
    // c belongs to group 1 by now, so checking g1 takes its check away. That leaves group 0
    // without a check, and a can be checked while g1 stays.
    EXPECT_FALSE(c->Checked());
    a->SetChecked(true);
    b->SetGroupIndex(1);
    EXPECT_TRUE(g1->Checked());
    EXPECT_TRUE(a->Checked());
}

TEST_F(LEDForm, ArrowKeysMoveFocusAndCheckWithinTheParent)
{
    TCountingLED* a = Add("a", 10);
    TCountingLED* b = Add("b", 40);
    TCountingLED* c = Add("c", 70);
    a->SetChecked(true);
    clicks.clear();
    form.ShowActive();
    a->SetFocus();
    ASSERT_TRUE(a->Focused());
    EXPECT_TRUE(a->TabStop() && b->TabStop() && c->TabStop());

    QTest::keyClick(FocusWidget(), Qt::Key_Right);
    EXPECT_TRUE(b->Focused());
    EXPECT_TRUE(b->Checked());
    EXPECT_FALSE(a->Checked());
    // Losing the check removes a from the Tab sequence, but not from the arrow keys' round: two
    // steps later the focus comes back to it from c.
    EXPECT_FALSE(a->TabStop()) << "checked, then unchecked";
    QTest::keyClick(FocusWidget(), Qt::Key_Down);
    EXPECT_TRUE(c->Focused());
    EXPECT_TRUE(c->Checked());
    QTest::keyClick(FocusWidget(), Qt::Key_Right); // wraps round, tab stop or not
    EXPECT_TRUE(a->Focused());
    EXPECT_TRUE(a->Checked());
    QTest::keyClick(FocusWidget(), Qt::Key_Up);
    EXPECT_TRUE(c->Focused());
    QTest::keyClick(FocusWidget(), Qt::Key_Left);
    EXPECT_TRUE(b->Focused());
    EXPECT_TRUE(b->Checked());
    EXPECT_EQ(clicks, (std::vector<std::string>{"b", "c", "a", "c", "b"}));
}

TEST_F(LEDForm, TabReachesOnlyTabStopsAndLeavesTheCheck)
{
    TCountingLED* a = Add("a", 10);
    TCountingLED* b = Add("b", 40);
    TCountingLED* c = Add("c", 70);
    TCountingLED* d = Add("d", 100);
    a->SetChecked(true);
    b->SetChecked(true); // a: no longer a tab stop
    form.ShowActive();
    d->SetFocus();
    clicks.clear();
    QTest::keyClick(FocusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(b->Focused()) << "a is skipped";
    QTest::keyClick(FocusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(c->Focused());
    EXPECT_FALSE(c->Checked()) << "no arrow key down";
    QTest::keyClick(FocusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(b->Focused());
    EXPECT_TRUE(clicks.empty());
    // the focus arriving with two arrow keys down toggles once
    QWidget elsewhere;
    // The key state is shared between windows, so a press sent to an unrelated widget that is not
    // even shown counts as an arrow held down when the focus moves. Two arrows down must still
    // give a single entry in the log.
    QTest::keyPress(&elsewhere, Qt::Key_Up); // held down, typed into another window
    QTest::keyPress(FocusWidget(), Qt::Key_Right);
    EXPECT_TRUE(c->Focused());
    EXPECT_TRUE(c->Checked());
    EXPECT_EQ(clicks, std::vector<std::string>{"c"});
    // Each press gets its release, or the keys would stay down in the shared state and a later
    // focus change could check a button. The state read below confirms that both are up.
    QTest::keyRelease(FocusWidget(), Qt::Key_Right);
    QTest::keyRelease(&elsewhere, Qt::Key_Up);
    std::uint8_t state[256];
    GetKeyboardState(state);
    EXPECT_FALSE(KeyIsPressed(state, VK_UP));
    EXPECT_FALSE(KeyIsPressed(state, VK_RIGHT));
}

TEST_F(LEDForm, FocusMovesRaiseOnEnterAndOnExit)
{
    TCountingLED* a = Add("a", 10);
    TCountingLED* b = Add("b", 40);
    std::vector<std::string> log;
    for (TCountingLED* l : {a, b}) {
        l->OnEnter = [&log, l](TComponent*) { log.push_back("enter " + l->Caption()); };
        l->OnExit = [&log, l](TComponent*) { log.push_back("exit " + l->Caption()); };
    }
    form.ShowActive();
    a->SetFocus();
    QTest::keyClick(FocusWidget(), Qt::Key_Down);
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    // One button is left before the other is entered, for the arrow key and the mouse alike: each
    // exit stands in the log ahead of the next enter.
    EXPECT_EQ(log, (std::vector<std::string>{"enter a", "exit a", "enter b", "exit b", "enter a"}));
}

TEST_F(LEDForm, TabOrderDecidesTheArrowOrder)
{
    TCountingLED* a = Add("a", 10);
    TCountingLED* b = Add("b", 40);
    TCountingLED* c = Add("c", 70);
    c->SetTabOrder(0);
    EXPECT_EQ(c->TabOrder(), 0);
    EXPECT_EQ(a->TabOrder(), 1);
    EXPECT_EQ(b->TabOrder(), 2);
    form.ShowActive();
    c->SetFocus();
    QTest::keyClick(FocusWidget(), Qt::Key_Down);
    EXPECT_TRUE(a->Focused());
}

TEST_F(LEDForm, DisabledControlTakesNoInputButRepaints)
{
    TCountingLED* led = Add("&a", 10);
    TCountingLED* other = Add("b", 40);
    form.ShowActive();
    led->Invalidations = 0;
    led->SetEnabled(false);
    EXPECT_EQ(led->Invalidations, 1);
    QTest::mouseClick(led, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(led->Checked());
    EXPECT_FALSE(led->IsDown());
    other->SetFocus();
    // The key goes in through the enabled button, so the accelerator is looked up among the form's
    // controls and must still pass led by.
    QTest::keyClick(FocusWidget(), Qt::Key_A);
    EXPECT_FALSE(led->Checked()) << "a disabled control cannot take the focus";
    EXPECT_FALSE(led->CanFocus());
}

TEST(LEDRadioButtonAlone, WithoutAFormAClickNeitherFocusesNorPressesButToggles)
{
    TCountingLED led(nullptr);
    led.show();
    (void)QTest::qWaitForWindowExposed(&led);
    EXPECT_FALSE(led.CanFocus());
    QTest::mousePress(&led, Qt::LeftButton, {}, QPoint(5, 5));
    // Without a form the button cannot get the focus and does not count as pressed, yet the
    // release inside it still checks it. The toggle therefore does not depend on the pressed state
    // here.
    EXPECT_FALSE(led.IsDown());
    EXPECT_FALSE(led.Focused());
    QTest::mouseRelease(&led, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(led.Checked());
}

TEST_F(LEDForm, StoredFormKeepsEveryButtonATabStop)
{
    // Properties applied in published order: Caption, Checked, ..., GroupIndex, ..., TabOrder.
    form.BeginLoading();
    struct Stored {
        const char* caption;
        bool checked;
        int tabOrder;
    };
    for (const Stored& s : {Stored{"Les élèves", true, 1}, Stored{"Les livres", false, 2}, Stored{"Les documents", false, 3}}) {
        auto* led = Place<TCountingLED>(&form, 16, 10 + 30 * static_cast<int>(leds.size()), 129, 17);
        led->SetCaption(s.caption);
        led->SetChecked(s.checked);
        led->SetGroupIndex(0);
        led->SetTabOrder(s.tabOrder);
        leds.push_back(led);
    }
    form.EndLoading();
    // One button is stored as checked and the others as unchecked, so none goes from checked to
    // unchecked during loading, and that change is what would cost a button its tab stop.
    for (TCountingLED* l : leds)
        EXPECT_TRUE(l->TabStop()) << l->Caption();
    EXPECT_TRUE(leds[0]->Checked());
    leds[1]->SetChecked(true);
    EXPECT_FALSE(leds[0]->TabStop());
    EXPECT_TRUE(leds[2]->TabStop()) << "never checked";
}

TEST_F(LEDForm, StoredCheckedUnchecksEarlierButtonsOfGroupZero)
{
    TCountingLED* a = Add("a", 10);
    a->SetChecked(true);
    TCountingLED* b = Add("b", 40);
    b->SetChecked(true);   // stored True: group 0 at this moment
    // The properties are applied one after the other, so Checked acts while b is still in group 0.
    // Moving b to group 2 afterwards does not give a its check back.
    b->SetGroupIndex(2);   // stored GroupIndex afterwards
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
}

namespace {
class TPlainRadio : public TRadioButtonBase {
public:
    using TRadioButtonBase::TRadioButtonBase;
};
} // namespace

TEST_F(LEDForm, TheBaseDrawsOnlyThroughOnPaintAtRunTimeAndAnOutlineInTheDesigner)
{
    auto* r = Place<TPlainRadio>(&form, 10, 10, 60, 17);
    r->SetCaption("x");
    QImage img = RenderWidget(*r);
    // 0xFF00FF is what the rendered image shows where the control has painted nothing.
    EXPECT_EQ(PixelAt(img, 30, 8), 0xFF00FF) << "nothing drawn, nothing erased";
    // -1 stands for a handler that has not run, as no expected brush colour has that value; it is
    // set again before the designer rendering.
    TColor brush = -1;
    r->OnPaint = [&](TComponent* sender) {
        brush = static_cast<TPlainRadio*>(sender)->Canvas().Brush().Color();
    };
    img = RenderWidget(*r);
    EXPECT_EQ(brush, 0xF0CAA6);
    r->SetDesigning(true);
    brush = -1;
    img = RenderWidget(*r);
    SaveRendering(img, "toggler_designer");
    EXPECT_EQ(brush, -1) << "OnPaint is not called in the designer";
    EXPECT_EQ(PixelAt(img, 0, 0), clBlack) << "dashed outline";
    EXPECT_EQ(PixelAt(img, 30, 10), 0xF0CAA6);
}

TEST_F(LEDForm, InTheDesignerTheLEDDrawsTheSamePicture)
{
    TCountingLED* led = Add("Les &livres", 10);
    led->SetChecked(true);
    const QImage runTime = RenderWidget(*led);
    // The base class switches to an outline in this mode; the LED must not, and both images have
    // to match to the pixel.
    led->SetDesigning(true);
    const QImage designer = RenderWidget(*led);
    EXPECT_EQ(runTime, designer);
}

namespace {
class TPanelLike : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
};
} // namespace

TEST_F(LEDForm, ArrowKeysStayWithinTheFocusedButtonsParent)
{
    auto* left = Place<TPanelLike>(&form, 0, 0, 180, 120);
    auto* right = Place<TPanelLike>(&form, 200, 0, 180, 120);
    TCountingLED* a = Add("a", 10, left);
    TCountingLED* b = Add("b", 40, left);
    TCountingLED* c = Add("c", 10, right);
    TCountingLED* d = Add("d", 40, right);
    // Logs c as the first entry and gives the right panel a checked button that the arrow keys on
    // the left must not disturb.
    c->SetChecked(true);
    form.ShowActive();
    a->SetFocus();
    QTest::keyClick(FocusWidget(), Qt::Key_Down);
    EXPECT_TRUE(b->Focused());
    QTest::keyClick(FocusWidget(), Qt::Key_Down);
    EXPECT_TRUE(a->Focused()) << "round within the left parent";
    EXPECT_TRUE(a->Checked());
    EXPECT_TRUE(c->Checked()) << "the other parent's group keeps its check";
    EXPECT_FALSE(d->Checked());
    EXPECT_EQ(clicks, (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(LEDForm, StoredCheckedGoesThroughTheSetter)
{
    using storedform::Prop;
    TCountingLED* eleves = Add("Les élèves", 10);
    TCountingLED* livres = Add("Les livres", 40);
    // The result tells whether the property belongs to the control set and was applied; the
    // setter's effect then shows in the other button of the group.
    EXPECT_TRUE(ApplyControlSetProperty(eleves, Prop{"Checked", true}));
    EXPECT_TRUE(ApplyControlSetProperty(livres, Prop{"Checked", true}));
    // The setter's own rule: checking one unchecks the others of its group.
    EXPECT_FALSE(eleves->Checked());
    EXPECT_TRUE(livres->Checked());
    // What the common properties cover, and other classes' Checked, are not the control set's.
    EXPECT_FALSE(ApplyControlSetProperty(eleves, Prop{"Caption", std::string("x")}));
    TButton button(&form);
    EXPECT_FALSE(ApplyControlSetProperty(&button, Prop{"Checked", true}));
    // A balloon hint's settings are.
    TBalloonHint hint(nullptr);
    EXPECT_TRUE(ApplyControlSetProperty(&hint, Prop{"ShadowDepth", 8}));
    EXPECT_EQ(hint.ShadowDepth(), 8);
    // The refused Caption must have left the button untouched, not just returned false.
    EXPECT_EQ(eleves->Caption(), "Les élèves");
}
