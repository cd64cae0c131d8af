/*
 * Implements a top-level window whose stored bounds include the frame, while the Qt widget covers
 * the client area alone. Going from hidden to shown centres the window if asked, shows it, then
 * gives a control the focus. Event handlers run through Application->Dispatch, and painting lends
 * the canvas a painter just for the length of OnPaint.
 */
#include "Forms.h"

#include "Application.h"
#include "Screen.h"

#include <QCloseEvent>
#include <QPainter>
#include <QString>

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner)
{
    SetParentColor(false);
    SetColor(clBtnFace);
    SetParentFont(false);
}

void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    move(ALeft, ATop);
    // Bounds of 408 by 327 give a client area of 400 by 300; a size smaller than the frame stops
    // at 0.
    resize(std::max(0, AWidth - FrameWidth), std::max(0, AHeight - FrameHeight));
    Realign();
}

TWinControl* TForm::ActiveControl() const
{
    auto* focused = dynamic_cast<TWinControl*>(focusWidget());
    if (focused && focused != this)
        return focused;
    return FActiveControl;
}

void TForm::SetActiveControl(TWinControl* value)
{
    FActiveControl = value;
    if (value && isVisible() && value->CanFocus())
        value->SetFocus();
}

void TForm::setVisible(bool visible)
{
    // Read before the base call changes isVisible; a window already up is neither moved nor
    // refocused.
    const bool showing = visible && !isVisible();
    if (showing)
        ApplyPosition();
    TWinControl::setVisible(visible);
    if (showing)
        FocusFirstControl();
}

void TForm::ApplyPosition()
{
    if (FPosition != poScreenCenter || Screen->Width() <= 0)
        return;
    // Width and Height add the frame that SetBounds takes off again, so the client size stays as
    // it was.
    SetBounds((Screen->Width() - Width()) / 2, (Screen->Height() - Height()) / 2, Width(), Height());
}

void TForm::FocusFirstControl()
{
    // A window shown again keeps the control that had the focus.
    if (QWidget* w = focusWidget(); w && w != this)
        return;
    TWinControl* target = FActiveControl;
    if (!target || target->ParentForm() != this || !target->CanFocus())
        target = FindNextControl(nullptr, true, true);
    if (target)
        target->SetFocus();
}

void TForm::DoCreate()
{
    if (OnCreate)
        Application->Dispatch([this] { OnCreate(this); });
}

void TForm::CMTextChanged(TMessage& Message)
{
    TWinControl::CMTextChanged(Message);
    setWindowTitle(QString::fromStdString(Caption()));
}

void TForm::paintEvent(QPaintEvent* event)
{
    TWinControl::paintEvent(event);
    if (!OnPaint)
        return;
    QPainter painter(this);
    FCanvas.Bind(&painter);
    Application->Dispatch([this] { OnPaint(this); });
    // The painter ends with this method, so the canvas must let go of it.
    FCanvas.Bind(nullptr);
}

void TForm::closeEvent(QCloseEvent* event)
{
    // A handler that leaves canClose alone lets the window close.
    bool canClose = true;
    if (OnCloseQuery)
        Application->Dispatch([this, &canClose] { OnCloseQuery(this, canClose); });
    if (canClose)
        event->accept();
    else
        event->ignore();
}
