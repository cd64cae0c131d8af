// The application's message pump: pending messages run once; presses the
// user made while the program was busy can be thrown away.
#include "Application.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A click of the left button at a point of the widget, queued as the window
// system would queue it while the program does not listen.
void QueueClick(QWidget* w, QPoint at)
{
    const QPointF local(at), global(w->mapToGlobal(at));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, local, global, Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

void QueueKey(QWidget* w, int key)
{
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, " "));
    QCoreApplication::postEvent(w, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, " "));
}

struct Window {
    TForm form;
    TButton* button = new TButton(&form);
    int clicks = 0;
    Window()
    {
        button->SetParent(&form);
        button->OnClick = [this](TComponent*) { ++clicks; };
        form.SetBounds(0, 0, 200, 100);
        button->SetBounds(10, 10, 80, 30);
        form.show();
        form.activateWindow();
        (void)QTest::qWaitForWindowActive(&form);
        button->setFocus();
        QCoreApplication::processEvents();
    }
};

} // namespace

TEST(Application, QueuedPressesActWhenMessagesRun)
{
    Window w;
    QueueClick(w.button, QPoint(10, 10));
    QueueKey(w.button, Qt::Key_Space);
    Application->DiscardInput(); // what came before is gone
    EXPECT_EQ(w.clicks, 0);
    QueueClick(w.button, QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.clicks, 1);
}

TEST(Application, DiscardInputRunsEverythingButThePresses)
{
    Window w;
    bool ran = false;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { ran = true; }, Qt::QueuedConnection);
    QueueClick(w.button, QPoint(10, 10));
    QueueKey(w.button, Qt::Key_Space);
    Application->DiscardInput();
    EXPECT_TRUE(ran);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.clicks, 0);
    // The button is not left pressed: the next click counts once.
    QueueClick(w.button, QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.clicks, 1);
}
