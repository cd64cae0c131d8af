/*
 * Checks how a bitmap becomes an icon and how the application's icon reaches its windows. Assign
 * takes a picture and a key colour: pixels of that colour turn transparent and the others stay
 * opaque. The first test runs once for each key in the list below. The last one changes the shared
 * Application icon and clears it at the end.
 */
#include "Application.h"
#include "Forms.h"
#include "Icon.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

// A 6 x 4 picture: a key-coloured frame around a red and blue inside.
void Picture(TBitmap& b, TColor key)
{
    b.SetSize(6, 4);
    TCanvas& k = b.Canvas();
    // The frame is x 0 and 5, y 0 and 3. That leaves a 4 x 2 inside, red at x 1 and 2, blue at x 3
    // and 4.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            k.SetPixels(x, y, x == 0 || y == 0 || x == 5 || y == 3 ? ColorToRGB(key) : x < 3 ? clRed : clBlue);
}

// Converts to one fixed format, because QImage comparison also takes the format into account.
QImage Argb(const QIcon& icon, int size)
{
    return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

struct IconKey {
    const char* name;
    // May be a system colour, which has to be resolved to its RGB value before it can match a
    // pixel.
    TColor key;
};

class IconFromBitmap : public ::testing::TestWithParam<IconKey> {};

TEST_P(IconFromBitmap, KeyColouredPixelsBecomeSeeThroughTheOthersKeepTheirColour)
{
    TBitmap b;
    Picture(b, GetParam().key);
    TIcon icon;
    int changes = 0;
    icon.OnChange = [&](TGraphic*) { ++changes; };
    icon.Assign(b, GetParam().key);
    // Size, pixels and transparency change together but are reported once.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(icon.Width(), 6);
    EXPECT_EQ(icon.Height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            const bool inside = x > 0 && y > 0 && x < 5 && y < 3;
            EXPECT_EQ(icon.Opaque(x, y), inside) << x << "," << y;
            if (inside)
                EXPECT_EQ(icon.Image().pixel(x, y), qRgb(x < 3 ? 255 : 0, 0, x < 3 ? 0 : 255)) << x << "," << y;
            else
                EXPECT_EQ(icon.Image().pixel(x, y), 0u) << x << "," << y;
        }
    EXPECT_FALSE(icon.Opaque(6, 1)) << "outside the icon";
    EXPECT_FALSE(icon.Opaque(-1, 1));
    EXPECT_EQ(b.Canvas().Pixels(0, 0), ColorToRGB(GetParam().key)) << "the picture itself is left as it was";
}

INSTANTIATE_TEST_SUITE_P(Icon, IconFromBitmap,
                         ::testing::Values(IconKey{"plain", clFuchsia}, IconKey{"black", clBlack},
                                           IconKey{"system_colour", clBtnFace}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Icon, EmptyPictureOrNoIconEmptiesIt)
{
    TBitmap b;
    Picture(b, clFuchsia);
    TIcon icon, copy;
    icon.Assign(b, clFuchsia);
    copy.Assign(&icon);
    EXPECT_EQ(copy.Image(), icon.Image());
    // Assigning an icon to itself must not empty it before copying.
    copy.Assign(&copy);
    EXPECT_EQ(copy.Width(), 6);
    // The cast gives the null pointer a type, so that the overload for icons is chosen.
    copy.Assign(static_cast<const TIcon*>(nullptr));
    EXPECT_TRUE(copy.Empty());
    TBitmap none;
    icon.Assign(none, clFuchsia);
    EXPECT_TRUE(icon.Empty());
    EXPECT_FALSE(icon.Opaque(0, 0));
}

TEST(Icon, TheApplicationsIconShowsOnEveryWindowWithoutOneOfItsOwn)
{
    // One form is made before the icon is set and one after, to show that existing windows pick it
    // up as well.
    TForm before;
    TBitmap b;
    Picture(b, clFuchsia);
    Application->Icon().Assign(b, clFuchsia);
    TForm after;
    ASSERT_FALSE(QGuiApplication::windowIcon().isNull());
    EXPECT_EQ(Argb(QGuiApplication::windowIcon(), 6), Application->Icon().Image());
    EXPECT_EQ(Argb(before.windowIcon(), 6), Application->Icon().Image()) << "made before the icon was set";
    EXPECT_EQ(Argb(after.windowIcon(), 6), Application->Icon().Image());

    Application->Icon().Assign(static_cast<const TIcon*>(nullptr));
    EXPECT_TRUE(QGuiApplication::windowIcon().isNull());
    EXPECT_TRUE(after.windowIcon().isNull());
}
