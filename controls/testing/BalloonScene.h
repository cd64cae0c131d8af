#pragma once
// A program's window with the balloon of one of its controls shown, as one
// picture: the window, the desktop around it, and the balloon painted over
// what lies beneath it.
#include "BalloonHintWindow.h"

#include <QImage>

struct TBalloonScene {
    QImage Picture;
    TBalloonHintWindow* Balloon = nullptr; // nullptr when no balloon showed
    TRect BalloonRect;                     // in the picture
};

// Puts the pointer on the control at the point (in the control's
// coordinates), shows its hint as the hint timer would, and renders the scene.
TBalloonScene ShowBalloonOver(QWidget& window, TControl& control, int x, int y);
