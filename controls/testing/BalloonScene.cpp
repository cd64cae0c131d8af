/*
 * Shows a control's hint through Application, then composes one picture from three layers: a plain
 * desktop colour, the window's grab and the balloon. Positions start out global and become picture
 * coordinates by subtracting the top left of all.
 */
#include "BalloonScene.h"

#include "Application.h"

#include <QCursor>
#include <QPainter>

TBalloonScene ShowBalloonOver(QWidget& window, TControl& control, int x, int y)
{
    TBalloonScene scene;
    const QPoint p = control.mapToGlobal(QPoint(x, y));
    QCursor::setPos(p);
    Application->ActivateHint(Point(p.x(), p.y()));
    scene.Balloon = dynamic_cast<TBalloonHintWindow*>(Application->HintWindow());
    const QRect client(window.mapToGlobal(QPoint(0, 0)), window.size());
    QRect all = client;
    // A hint window that exists but is hidden counts as no balloon.
    if (scene.Balloon && scene.Balloon->isVisible())
        all = all.united(scene.Balloon->geometry());
    else
        scene.Balloon = nullptr;
    all.adjust(-10, -10, 10, 10);
    scene.Picture = QImage(all.size(), QImage::Format_RGB32);
    scene.Picture.fill(QColor(0, 128, 128)); // the desktop
    {
        QPainter painter(&scene.Picture);
        painter.drawImage(client.topLeft() - all.topLeft(), window.grab().toImage());
    }
    if (!scene.Balloon)
        return scene;
    const QRect b(scene.Balloon->geometry().topLeft() - all.topLeft(), scene.Balloon->size());
    scene.BalloonRect = Rect(b.left(), b.top(), b.left() + b.width(), b.top() + b.height());
    // Copied before the balloon is painted, so the balloon gets the window and desktop as composed
    // so far.
    const QImage beneath = scene.Picture.copy(b);
    scene.Balloon->SetScreenBeneath(beneath);
    // Outside its region the window is not there: the screen shows through.
    QImage balloon = beneath;
    scene.Balloon->render(&balloon);
    QPainter painter(&scene.Picture);
    painter.drawImage(b.topLeft(), balloon);
    return scene;
}
