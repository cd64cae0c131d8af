#pragma once
// A top-level window that acts as a form for the control tests, shown and
// active so that the focus works.
#include "Controls.h"

#include <QApplication>
#include <QTest>

class TTestForm : public TWinControl {
public:
    TTestForm() : TWinControl(nullptr)
    {
        SetBounds(0, 0, 400, 300);
        SetColor(0xF0CAA6);
    }
    bool IsForm() const override { return true; }
    void ShowActive()
    {
        show();
        activateWindow();
        (void)QTest::qWaitForWindowActive(this);
    }
};

// Puts a control on a parent at the given place.
template <class T>
T* Place(TWinControl* parent, int left, int top, int width, int height, TComponent* owner = nullptr)
{
    T* c = new T(owner ? owner : parent);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}
