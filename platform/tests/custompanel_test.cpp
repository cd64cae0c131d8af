/*
 * Paints a panel into an image, with no window on screen, and checks its colour, the place of its
 * caption and its visibility flag.
 */
#include "CustomPanel.h"
#include "Graphics.h"

#include <QDir>
#include <QImage>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

QImage Render(TCustomPanel& p)
{
    // A fixed format without transparency, so that pixels can be compared directly with qRgb
    // values.
    QImage img = p.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QString out = qEnvironmentVariable("TEST_OUTPUT_DIR");
    if (!out.isEmpty()) {
        QDir().mkpath(out);
        img.save(out + "/custompanel_" + QString::fromStdString(p.Caption().empty() ? "blank" : "caption") + ".png");
    }
    return img;
}

TEST(CustomPanel, PaintsItsColourAndCentresItsCaption)
{
    TCustomPanel p;
    p.resize(200, 40);
    p.SetColor(0x00FF0000);       // $00BBGGRR: blue
    p.Font().SetColor(0x000000FF); // red
    QImage blank = Render(p);
    EXPECT_EQ(blank.pixel(100, 20), qRgb(0, 0, 255));
    EXPECT_EQ(blank.pixel(0, 0), qRgb(0, 0, 255));

    p.SetCaption("WWWWWW");
    QImage img = Render(p);
    // Text pixels fall only in the middle band, none near the edges.
    int reddish = 0, left = 200, right = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const QRgb c = img.pixel(x, y);
            // Blended edge pixels count as text once red outweighs blue.
            if (qRed(c) > qBlue(c)) {
                ++reddish;
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    ASSERT_GT(reddish, 0);
    // Compares the middle of the text with the middle of the 200 pixels; the 4 pixels of slack
    // allow for uneven space around the letters.
    EXPECT_NEAR((left + right) / 2.0, 100.0, 4.0);
    EXPECT_EQ(img.pixel(2, 2), qRgb(0, 0, 255));
}

TEST(CustomPanel, VisibleIsTheControlsOwnFlag)
{
    TCustomPanel p;
    EXPECT_TRUE(p.Visible());
    EXPECT_FALSE(p.isVisible());   // no window shows without a parent
    p.SetVisible(false);
    EXPECT_FALSE(p.Visible());
    p.Update();                    // nothing to repaint, no harm
}

} // namespace
