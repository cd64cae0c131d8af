/*
 * Keeps the application-wide cursor and reports the screen's size, taken from the primary screen
 * unless a fixed size is set.
 */
#include "Screen.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

namespace {
TScreen theScreen;
}

TScreen* Screen = &theScreen;

void TScreen::SetCursor(TCursor value)
{
    if (value == FCursor)
        return;
    const bool hadOverride = FCursor != crDefault;
    FCursor = value;
    // Without a GUI application the value is only remembered, since there is no cursor to change.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Qt stacks override cursors, so the old one must come off first or it would show again later.
    if (hadOverride)
        QGuiApplication::restoreOverrideCursor();
    if (value == crHourGlass)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (value != crDefault)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
}

namespace {
QSize PrimarySize()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return {};
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}
} // namespace

int TScreen::Width() const
{
    return FFixedWidth > 0 ? FFixedWidth : PrimarySize().width();
}

int TScreen::Height() const
{
    return FFixedHeight > 0 ? FFixedHeight : PrimarySize().height();
}

void TScreen::SetFixedSize(int width, int height)
{
    // Both sides must be positive: 800 x 0 clears the fixed size altogether.
    FFixedWidth = width > 0 && height > 0 ? width : 0;
    FFixedHeight = width > 0 && height > 0 ? height : 0;
}
