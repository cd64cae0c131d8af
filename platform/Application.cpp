#include "Application.h"

#include <QCoreApplication>

namespace {
TApplication theApplication;
}

TApplication* Application = &theApplication;

void TApplication::ProcessMessages()
{
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

int TApplication::Run()
{
    if (!QCoreApplication::instance())
        return 0;
    return QCoreApplication::exec();
}
