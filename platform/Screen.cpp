#include "Screen.h"

#include <QCursor>
#include <QGuiApplication>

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
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    if (hadOverride)
        QGuiApplication::restoreOverrideCursor();
    if (value == crHourGlass)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (value != crDefault)
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
}
