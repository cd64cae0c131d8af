/*
 * Renders widgets off-screen and reads or saves the pixels.
 */
#include "RenderTest.h"

#include <QDir>
#include <QWidget>

TColor PixelAt(const QImage& image, int x, int y)
{
    // -1 is no $00BBGGRR value, so a point outside the image matches no expected colour.
    if (!image.rect().contains(x, y))
        return -1;
    return FromQColor(QColor(image.pixel(x, y)));
}

void SaveRendering(const QImage& image, const std::string& name)
{
    const QByteArray dir = qgetenv("TEST_OUTPUT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(QString::fromLocal8Bit(dir));
    image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QString::fromStdString(name) + ".png"), "PNG");
}

QImage RenderWidget(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_RGB32);
    // Pixels the widget leaves unpainted stay magenta, which tests can look for.
    image.fill(Qt::magenta);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}
