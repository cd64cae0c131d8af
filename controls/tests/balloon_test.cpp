/*
 * Paints real balloon windows into images and compares the pixels with what the window's own
 * regions predict. Rendered sets up one window from a RenderCase and keeps its image, body region,
 * shadow region, text rectangle and tail for the tests to use. Further tests cover the shade
 * bitmap, a window with nothing handed to it as background, hiding, and a window without settings.
 * StartUnits has to run before a balloon is made.
 */
#include "Balloon.h"
#include "BalloonWindow.h"
#include "Modules.h"
#include "RenderTest.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include <string>

namespace {

// The static flag makes the start-up run once per process, so each test can call this and still
// run alone or in another order.
void StartUnits()
{
    static bool started = false;
    if (!started) {
        started = true;
        BindOptionalApis();
        InitializeBalloon();
    }
}

// A balloon window with its settings and colours set as the hint window
// would set them.
class TTestBalloon : public TBalloonWindow {
public:
    // Keeps a pointer to props, so the settings and their font must outlive the window.
    TTestBalloon(TBalloonProps& props, TBalloonPosition position) : TBalloonWindow(nullptr)
    {
        FProps = &props;
        FBalloonPosition = position;
        FBackColor = props.Color;
        FBorderColor = props.BorderColor;
        Canvas().SetFont(*props.Font);
    }
};

// In $00BBGGRR order: a light yellow fill, a blue frame and red text. They must differ from each
// other, as the pixel checks tell the parts apart by colour alone.
constexpr TColor Fill = 0x80FFFF;
constexpr TColor Frame = 0xFF0000;
constexpr TColor Ink = 0x0000FF;

// What lies beneath: no pixel of it is black or one of the balloon's colours.
TColor BeneathAt(int x, int y)
{
    // Red grows with x and green with y, so a shifted background is noticed; (10, 20) gives
    // 0x40641E. Blue is fixed at 0x40, which black, Fill, Frame and Ink do not have.
    return ((x * 3) & 0xFF) | (((y * 5) & 0xFF) << 8) | (0x40 << 16);
}

QImage Beneath(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, ToQColor(BeneathAt(x, y)));
    return image;
}

struct RenderCase {
    TBalloonPosition position;
    TBalloonShape shape;
    TBalloonShadowStyle style;
    int shadowDepth;
    std::string Name() const
    {
        // Indexed by the position's value, so the order must match the enum. The name serves both
        // the test and its PNG, as in balloon_above_left_round_shaded_sd8.
        static const char* positions[] = {"above_left", "above_right", "below_left", "below_right"};
        return std::string("balloon_") + positions[position] + (shape == bsRoundRect ? "_round" : "_rect") +
               (style == ssShaded ? "_shaded" : "_solid") + "_sd" + std::to_string(shadowDepth);
    }
};

// The window is declared after font and props, so it is destroyed before the settings it points
// to.
struct Rendered {
    TFont font;
    TBalloonProps props;
    std::unique_ptr<TTestBalloon> balloon;
    QImage image;
    QRegion body, shadow;
    TRect text;
    TPoint tail[3];

    explicit Rendered(const RenderCase& c, bool handBeneath = true)
    {
        StartUnits();
        font.SetName("Arial");
        font.SetHeight(-13);
        font.SetColor(Ink);
        props.Font = &font;
        props.Color = Fill;
        props.BorderColor = Frame;
        props.MaxWidth = 400;
        props.MaxWidthPixels = 400;
        props.ShadowDepth = static_cast<TShadowDepth>(c.shadowDepth);
        props.ShadowStyle = c.style;
        props.Shape = c.shape;
        props.Style = hsCustom;
        balloon = std::make_unique<TTestBalloon>(props, c.position);
        balloon->SetCaption("Supprimer les fiches\r\ndes livres");
        // Read only after the caption is set, since the caption determines the window's size and
        // the picture beneath must match it.
        const int w = balloon->Width(), h = balloon->Height();
        if (handBeneath)
            balloon->SetScreenBeneath(Beneath(w, h));
        image = RenderWidget(*balloon);
        TRect b;
        balloon->CalcDrawMetrics(text, b, tail);
        // The same outline is built twice, at offset 0 for the body and moved by the shadow depth
        // for the shadow. Each handle is deleted once it is converted. At depth 0 the second would
        // repeat the body, so the shadow is left empty.
        HRGN r = balloon->CreateBalloonRegion(b, tail, 0);
        body = RegionOf(r);
        DeleteObject(r);
        r = balloon->CreateBalloonRegion(b, tail, c.shadowDepth);
        shadow = c.shadowDepth > 0 ? RegionOf(r) : QRegion();
        DeleteObject(r);
    }
    bool InBody(int x, int y) const { return body.contains(QPoint(x, y)); }
};

} // namespace

TEST(Balloon, ShadeBitmapIsABlackAndWhiteChecker)
{
    StartUnits();
    ASSERT_NE(ShadeBitmap, nullptr);
    EXPECT_EQ(ShadeBitmap->Width(), 8);
    EXPECT_EQ(ShadeBitmap->Height(), 8);
    TCanvas& c = ShadeBitmap->Canvas();
    EXPECT_EQ(c.Pixels(0, 0), clBlack);
    EXPECT_EQ(c.Pixels(1, 0), clWhite);
    EXPECT_EQ(c.Pixels(0, 1), clWhite);
    EXPECT_EQ(c.Pixels(7, 7), clBlack);
    int black = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            black += c.Pixels(x, y) == clBlack;
            EXPECT_EQ(c.Pixels(x, y), (x + y) % 2 == 0 ? clBlack : clWhite) << x << "," << y;
        }
    EXPECT_EQ(black, 32);
}

class BalloonRendering : public ::testing::TestWithParam<RenderCase> {};

// Sorts each pixel into one of three places: outside both regions, where the background must be
// untouched; in the shadow but not the body; or in the body, where it must be frame, text or fill.
// The body is tested first because it covers the shadow.
TEST_P(BalloonRendering, PaintsShadowBalloonAndTextOverTheScreenBeneath)
{
    const RenderCase& c = GetParam();
    Rendered r(c);
    SaveRendering(r.image, c.Name());
    const int w = r.image.width(), h = r.image.height();
    ASSERT_EQ(w, r.balloon->Width());
    int ink = 0, shadowPixels = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const TColor got = PixelAt(r.image, x, y);
            const bool inBody = r.InBody(x, y);
            const bool inShadow = r.shadow.contains(QPoint(x, y));
            if (!inBody && !inShadow) {
                ASSERT_EQ(got, BeneathAt(x, y)) << x << "," << y;
            } else if (!inBody) {
                ++shadowPixels;
                // The checker darkens the pixels where x + y is even.
                const TColor expected = c.style == ssSolid || (x + y) % 2 == 0 ? clBlack : BeneathAt(x, y);
                ASSERT_EQ(got, expected) << x << "," << y;
            } else {
                // A body pixel is an edge if one of its four direct neighbours is outside. InBody
                // is false beyond the image too, so the body's pixels along the window's border
                // count as edges.
                const bool edge = !r.InBody(x - 1, y) || !r.InBody(x + 1, y) || !r.InBody(x, y - 1) || !r.InBody(x, y + 1);
                if (edge) {
                    ASSERT_EQ(got, Frame) << x << "," << y;
                } else if (got == Ink) {
                    ++ink;
                    // Text only inside the text rectangle.
                    ASSERT_TRUE(PtInRect(r.text, Point(x, y))) << x << "," << y;
                } else {
                    ASSERT_EQ(got, Fill) << x << "," << y;
                }
            }
        }
    // Without this, a balloon that painted no text at all would pass the loop.
    EXPECT_GT(ink, 20);
    EXPECT_EQ(shadowPixels > 0, c.shadowDepth > 0);
    // The tail's tip: the last pixel of the tail next to point 0 is framed.
    const TPoint tip = r.tail[0];
    // The tip point itself can lie just outside the region, whose right and bottom edges are
    // exclusive, so a 7 x 7 square around it is searched for a framed pixel.
    bool framedNearTip = false;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            framedNearTip = framedNearTip || (r.InBody(tip.X + dx, tip.Y + dy) && PixelAt(r.image, tip.X + dx, tip.Y + dy) == Frame);
    EXPECT_TRUE(framedNearTip);
    // The body's corner: cut round, or square.
    const TRect body = BalloonDrawMetrics(c.position, w, h, c.shadowDepth).Body;
    EXPECT_EQ(r.InBody(body.Left, body.Top), c.shape == bsRectangle);
}

INSTANTIATE_TEST_SUITE_P(
    Balloon, BalloonRendering,
    ::testing::Values(RenderCase{bpAboveLeft, bsRoundRect, ssShaded, 8}, RenderCase{bpAboveRight, bsRoundRect, ssShaded, 8},
                      RenderCase{bpBelowLeft, bsRoundRect, ssShaded, 8}, RenderCase{bpBelowRight, bsRoundRect, ssShaded, 8},
                      RenderCase{bpAboveLeft, bsRectangle, ssShaded, 8}, RenderCase{bpAboveRight, bsRectangle, ssSolid, 8},
                      RenderCase{bpBelowLeft, bsRectangle, ssSolid, 5}, RenderCase{bpBelowRight, bsRectangle, ssShaded, 16},
                      RenderCase{bpAboveRight, bsRoundRect, ssSolid, 8}, RenderCase{bpBelowRight, bsRoundRect, ssShaded, 0},
                      RenderCase{bpAboveLeft, bsRectangle, ssSolid, 0}, RenderCase{bpBelowLeft, bsRoundRect, ssShaded, 3}),
    [](const ::testing::TestParamInfo<RenderCase>& info) { return info.param.Name(); });

TEST(Balloon, AboveRightTheRegionsMeetAtTheBodysLastRow)
{
    // Column 30 lies between the tail's base points, so going down it passes from the body
    // straight into the tail.
    Rendered r(RenderCase{bpAboveRight, bsRoundRect, ssShaded, 8});
    const int h = r.balloon->Height();
    const TRect body = BalloonDrawMetrics(bpAboveRight, r.balloon->Width(), h, 8).Body;
    // The round body stops a row short of its bottom; the tail starts there.
    EXPECT_TRUE(r.InBody(30, body.Bottom - 2));
    EXPECT_TRUE(r.InBody(30, body.Bottom - 1));
    // The tail's top row there lies inside the joined shape: filled, not framed.
    EXPECT_EQ(PixelAt(r.image, 30, body.Bottom - 1), Fill);
    // Between the tail's base points the frame is open: no frame row across it.
    EXPECT_EQ(PixelAt(r.image, 30, body.Bottom - 2), Fill);
    // The tip, 20 rows below the base, is the tail's last row.
    EXPECT_TRUE(r.InBody(2, h - 8 - 1));
    EXPECT_FALSE(r.InBody(0, h - 8));
}

TEST(Balloon, WithoutAPictureBeneathTheWindowLeavesItsSurroundingsTransparent)
{
    Rendered r(RenderCase{bpBelowRight, bsRoundRect, ssShaded, 8}, false);
    SaveRendering(r.image, "balloon_translucent_below_right");
    // RenderWidget fills with magenta: what the window leaves unpainted shows it.
    EXPECT_EQ(PixelAt(r.image, r.image.width() - 1, 0), 0xFF00FF);
    // Below right the tail points to the top left and the shadow falls to the bottom right, so the
    // other two corners belong to neither.
    EXPECT_EQ(PixelAt(r.image, 0, r.image.height() - 1), 0xFF00FF);
    int checked = 0;
    for (int y = 0; y < r.image.height(); ++y)
        for (int x = 0; x < r.image.width(); ++x)
            if (!r.InBody(x, y) && r.shadow.contains(QPoint(x, y))) {
                // Only the checker's black pixels are painted; the ones between them must still
                // show the magenta.
                ASSERT_EQ(PixelAt(r.image, x, y), (x + y) % 2 == 0 ? clBlack : 0xFF00FF) << x << "," << y;
                ++checked;
            }
    EXPECT_GT(checked, 100);
    EXPECT_EQ(PixelAt(r.image, 40, 40), Fill);
}

TEST(Balloon, HidingWithoutAHookOnlyClearsTheHandle)
{
    StartUnits();
    TFont font;
    TBalloonProps props;
    props.Font = &font;
    TTestBalloon balloon(props, bpAboveRight);
    balloon.SetCaption("x");
    balloon.show();
    // The handle is set by hand and no hook is installed: hiding has to clear the handle and leave
    // the hook handle at 0.
    BalloonHintHandle = &balloon;
    ASSERT_EQ(BalloonHookHandle, 0u);
    balloon.hide();
    EXPECT_EQ(BalloonHintHandle, nullptr);
    EXPECT_EQ(BalloonHookHandle, 0u);
}

TEST(Balloon, AWindowWithoutSettingsUsesAFreshComponentsValues)
{
    StartUnits();
    class TBare : public TBalloonWindow {
    public:
        using TBalloonWindow::TBalloonWindow;
        // Makes the settings in use readable from the test. FProps is not set here, so Props has
        // to supply values of its own, and painting must work with them as well.
        const TBalloonProps& Used() const { return Props(); }
    } bare(nullptr);
    bare.SetCaption("Sans réglages");
    EXPECT_EQ(bare.Used().ShadowDepth, 8);
    EXPECT_EQ(bare.Used().Position, bpAboveRight);
    EXPECT_GE(bare.Width(), BalloonMinWidth);
    const QImage image = RenderWidget(bare);
    EXPECT_FALSE(image.isNull());
}
